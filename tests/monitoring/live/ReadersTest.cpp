/*
 * Runs the Linux readers for CPU ticks, memory, network counters and GPU figures against a made-up
 * root folder instead of the real /proc and /sys. Each case builds its own tree, hands its root to
 * a fresh reader and compares one answer, so cases cannot affect each other. The tables tell a
 * missing answer from an empty one and check that damaged input gives no figure rather than a
 * wrong one.
 */
#include "FixtureTree.h"
#include "platform/GpuStatsLinux.h"
#include "platform/HostStatsLinux.h"
#include "platform/NetCountersLinux.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using Ticks = HostStats::CpuTicks;

struct StatCase {
    const char* name;
    std::optional<QByteArray> stat; // nothing: no file
    std::optional<Ticks> expected;
};

TEST(HostStatsLinux, ProcStat) {
    // Expected are user, then system with irq, softirq and steal (30 + 6 + 7 + 8 = 51), then idle
    // with iowait (450), then nice. The guest numbers are not added, because the kernel already
    // counts them in user and nice. Four fields are enough and later ones default to 0; fewer, or
    // one that is no unsigned 64-bit number, void the whole reading.
    const std::vector<StatCase> cases = {
        // user nice system idle iowait irq softirq steal guest guest_nice
        {"normal", "cpu  100 20 30 400 50 6 7 8 9 10\ncpu0 1 2 3 4 5 6 7 8 9 10\nintr 1\n",
         Ticks{100, 30 + 6 + 7 + 8, 400 + 50, 20}},
        {"an older kernel's four fields", "cpu 1 2 3 4\n", Ticks{1, 3, 4, 2}},
        {"no summary line", "cpu0 1 2 3 4 5 6 7 8\nintr 1\n", std::nullopt},
        {"summary line not first", "intr 1\ncpu  1 2 3 4\n", std::nullopt},
        {"cut off inside the line", "cpu  100 20 3", std::nullopt},
        {"cut off after two numbers", "cpu  100 20\n", std::nullopt},
        {"garbage", "cpu  100 twenty 30 400\n", std::nullopt},
        {"negative", "cpu  100 -20 30 400\n", std::nullopt},
        {"beyond 64 bits", "cpu  100000000000000000000 1 1 1\n", std::nullopt},
        {"binary garbage", QByteArray("\x00\xff\x01cpu", 6), std::nullopt},
        {"empty", "", std::nullopt},
        {"missing", std::nullopt, std::nullopt},
    };
    for (const StatCase& c : cases) {
        FixtureTree tree;
        if (c.stat) tree.write(QStringLiteral("proc/stat"), *c.stat);
        EXPECT_EQ(HostStatsLinux(tree.root()).cpuTicks(), c.expected) << c.name;
    }
}

struct MemCase {
    const char* name;
    std::optional<QByteArray> meminfo;
    std::optional<quint64> expected;
};

TEST(HostStatsLinux, ProcMeminfo) {
    // Used memory is total minus available, in bytes: (16000000 - 6000000) * 1024. MemFree does
    // not stand in for a missing MemAvailable, and an available figure above the total gives
    // nothing, as the unsigned difference would wrap.
    const std::vector<MemCase> cases = {
        {"normal",
         "MemTotal:       16000000 kB\nMemFree:  1000 kB\nMemAvailable:    6000000 kB\nBuffers: 1 kB\n",
         quint64(10000000) * 1024},
        {"no MemAvailable", "MemTotal:       16000000 kB\nMemFree:  1000 kB\n", std::nullopt},
        {"cut off inside a line", "MemTotal:       16000000 kB\nMemAvailable:    600", std::nullopt},
        {"garbage", "MemTotal: lots kB\nMemAvailable: 1 kB\n", std::nullopt},
        {"available above total", "MemTotal: 1 kB\nMemAvailable: 2 kB\n", std::nullopt},
        {"empty", "", std::nullopt},
        {"missing", std::nullopt, std::nullopt},
    };
    for (const MemCase& c : cases) {
        FixtureTree tree;
        if (c.meminfo) tree.write(QStringLiteral("proc/meminfo"), *c.meminfo);
        EXPECT_EQ(HostStatsLinux(tree.root()).usedMemory(), c.expected) << c.name;
    }
}

// One interface of /sys/class/net; `device` gives it a device link (a physical port).
void writePort(FixtureTree& tree, const QString& name, bool device, const QByteArray& rx,
               const QByteArray& tx) {
    const QString dir = QStringLiteral("sys/class/net/") + name;
    tree.mkdir(dir);
    // The link's target is never created: a port counts as physical by having the link, not by
    // where it leads.
    if (device)
        tree.link(QStringLiteral("../../../devices/pci0000:00/") + name, dir + QStringLiteral("/device"));
    // Null means no file, while an empty array that is not null writes an empty file; eth2 and
    // eth3 below use one each.
    if (!rx.isNull()) tree.write(dir + QStringLiteral("/statistics/rx_bytes"), rx);
    if (!tx.isNull()) tree.write(dir + QStringLiteral("/statistics/tx_bytes"), tx);
}

struct NetCase {
    const char* name;
    std::function<void(FixtureTree&)> build;
    std::optional<NetCounters::Ports> expected;
};

TEST(NetCountersLinux, PhysicalPortsOnly) {
    const auto stock = [](FixtureTree& t) {
        writePort(t, QStringLiteral("eth0"), true, "1000\n", "200\n");
        writePort(t, QStringLiteral("wlan0"), true, "30\n", "4\n");
        writePort(t, QStringLiteral("lo"), false, "999999\n", "999999\n");
        writePort(t, QStringLiteral("br0"), false, "777777\n", "777777\n");
    };
    const NetCounters::Ports physical = {{QStringLiteral("eth0"), {1000, 200}},
                                         {QStringLiteral("wlan0"), {30, 4}}};
    // Ports eth1 to eth3 each lack one usable counter and are left out whole, the good half
    // included. A list without a physical port gives an empty set, a missing list gives nothing.
    const std::vector<NetCase> cases = {
        {"a wired and a wireless port, not lo or a bridge", stock, physical},
        {"a counter that does not read leaves its port out",
         [&](FixtureTree& t) {
             stock(t);
             writePort(t, QStringLiteral("eth1"), true, "garbage\n", "5\n");
             writePort(t, QStringLiteral("eth2"), true, "7\n", QByteArray());
             writePort(t, QStringLiteral("eth3"), true, "", "9\n");
         },
         physical},
        {"no physical port", [](FixtureTree& t) { writePort(t, QStringLiteral("lo"), false, "5\n", "5\n"); },
         NetCounters::Ports{}},
        {"no interface list", [](FixtureTree&) {}, std::nullopt},
    };
    for (const NetCase& c : cases) {
        FixtureTree tree;
        c.build(tree);
        EXPECT_EQ(NetCountersLinux(tree.root()).counters(), c.expected) << c.name;
    }
}

// One card of /sys/class/drm with its driver and the files the reader takes.
void writeCard(FixtureTree& tree, const QString& card, const QString& driver, const QByteArray& status,
               const QByteArray& busy, const QByteArray& gtt) {
    const QString dev = QStringLiteral("sys/class/drm/") + card + QStringLiteral("/device");
    tree.mkdir(dev);
    tree.mkdir(QStringLiteral("sys/bus/pci/drivers/") + driver);
    // This link is the tree's only sign of which driver owns the card, so its target must end in
    // the driver's name.
    tree.link(tree.root() + QStringLiteral("/sys/bus/pci/drivers/") + driver,
              dev + QStringLiteral("/driver"));
    if (!status.isNull()) tree.write(dev + QStringLiteral("/power/runtime_status"), status);
    if (!busy.isNull()) tree.write(dev + QStringLiteral("/gpu_busy_percent"), busy);
    if (!gtt.isNull()) tree.write(dev + QStringLiteral("/mem_info_gtt_used"), gtt);
}

struct GpuCase {
    const char* name;
    std::function<void(FixtureTree&)> build;
    // One entry per reported card: a map without keys is a card whose files did not read, while an
    // empty list means no card.
    QList<std::optional<QVariantMap>> expected;
};

TEST(GpuStatsLinux, AmdgpuCards) {
    const QString util = QStringLiteral("Device Utilization %");
    const QString mem = QStringLiteral("In use system memory");
    // The suspended card has readable files, yet is skipped on its status alone. A card without a
    // status file still counts, and a bad or absent figure drops only its own key.
    const std::vector<GpuCase> cases = {
        {"an amdgpu card",
         [](FixtureTree& t) {
             writeCard(t, QStringLiteral("card0"), QStringLiteral("amdgpu"), "active\n", "37\n", "4096\n");
         },
         {QVariantMap{{util, 37ULL}, {mem, 4096ULL}}}},
        {"a suspended card is not woken",
         [](FixtureTree& t) {
             writeCard(t, QStringLiteral("card0"), QStringLiteral("amdgpu"), "suspended\n", "37\n", "4096\n");
             writeCard(t, QStringLiteral("card1"), QStringLiteral("amdgpu"), "active\n", "5\n", "6\n");
         },
         {QVariantMap{{util, 5ULL}, {mem, 6ULL}}}},
        {"another driver's card and a connector",
         [](FixtureTree& t) {
             writeCard(t, QStringLiteral("card0"), QStringLiteral("i915"), "active\n", "37\n", "4096\n");
             t.mkdir(QStringLiteral("sys/class/drm/card0-HDMI-A-1"));
         },
         {}},
        {"unreadable files leave their keys out",
         [](FixtureTree& t) {
             writeCard(t, QStringLiteral("card0"), QStringLiteral("amdgpu"), QByteArray(), "x\n",
                       QByteArray());
         },
         {QVariantMap{}}},
        {"no card", [](FixtureTree&) {}, {}},
    };
    for (const GpuCase& c : cases) {
        FixtureTree tree;
        c.build(tree);
        const auto cards = GpuStatsLinux(tree.root()).accelerators();
        // Unlike the network reader, this one answers a missing class folder with an empty list.
        // The ASSERT guards the dereference below.
        ASSERT_TRUE(cards.has_value()) << c.name;
        EXPECT_EQ(*cards, c.expected) << c.name;
    }
}

} // namespace
