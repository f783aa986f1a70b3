/*
 * Builds small thermal_zone folders in a temporary tree and checks the state number, 0 to 3, that
 * the Linux source derives from them. A table of cases pins down the mapping, and each case is
 * read both through the static readState() and through a newly built source. The other tests
 * follow that state over time: it changes only when a poll runs, and a change is announced once,
 * on the thread that owns the source. The last test covers the replaceable current source with a
 * fake.
 */
#include "FixtureTree.h"
#include "platform/ThermalStateSourceFake.h"
#include "platform/ThermalStateSourceLinux.h"

#include "support/TestSupport.h"

#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>

namespace {

// One zone: its temp and its trips as {type, millidegrees}; an empty temp writes none.
void writeZone(FixtureTree& tree, int zone, const QByteArray& temp,
               std::initializer_list<std::pair<QByteArray, int>> trips) {
    const QString dir = QStringLiteral("sys/class/thermal/thermal_zone%1/").arg(zone);
    // Tests for null, not for emptiness: QByteArray() writes no file at all, while "" still
    // creates an empty one. The "missing temp" and "empty temp" cases depend on that difference.
    if (!temp.isNull()) tree.write(dir + QStringLiteral("temp"), temp);
    // Trips are numbered from 0 in list order, and the type and temp files of one trip share the
    // number.
    int k = 0;
    for (const auto& [type, milli] : trips) {
        tree.write(dir + QStringLiteral("trip_point_%1_type").arg(k), type + '\n');
        tree.write(dir + QStringLiteral("trip_point_%1_temp").arg(k), QByteArray::number(milli) + '\n');
        ++k;
    }
    // Gives the zone its folder even when there was neither a temp nor a trip to write.
    tree.mkdir(dir);
}

struct ZoneCase {
    const char* name;
    std::function<void(FixtureTree&)> build;
    int expected;
};

TEST(ThermalStateSourceLinux, ZonesAgainstTheirTrips) {
    const std::vector<ZoneCase> cases = {
        {"no thermal folder", [](FixtureTree&) {}, 0},
        {"no zones", [](FixtureTree& t) { t.mkdir(QStringLiteral("sys/class/thermal/cooling_device0")); }, 0},
        {"zone without trips", [](FixtureTree& t) { writeZone(t, 0, "90000\n", {}); }, 0},
        {"below every trip",
         [](FixtureTree& t) {
             // 40000 is under the lowest trip, 50000, so the zone stays at 0.
             writeZone(t, 0, "40000\n", {{"active", 50000}, {"passive", 80000}, {"critical", 100000}});
         },
         0},
        {"at an active trip",
         [](FixtureTree& t) {
             // Reaching a trip counts as passing it: 50000 against 50000 gives 1.
             writeZone(t, 0, "50000\n", {{"active", 50000}, {"passive", 80000}});
         },
         1},
        {"above a passive trip",
         [](FixtureTree& t) {
             // 85000 is past the active trip (1) and the passive one (2) but short of critical at
             // 100000, so the result is 2.
             writeZone(t, 0, "85000\n", {{"active", 50000}, {"passive", 80000}, {"critical", 100000}});
         },
         2},
        {"above a hot trip",
         [](FixtureTree& t) {
             writeZone(t, 0, "95000\n", {{"hot", 90000}});
         },
         3},
        {"above a critical trip",
         [](FixtureTree& t) {
             writeZone(t, 0, "105000\n", {{"critical", 100000}});
         },
         3},
        {"trip order does not matter",
         [](FixtureTree& t) {
             // Both trips are passed and the milder one comes last, so a reader that kept the last
             // match would answer 1.
             writeZone(t, 0, "85000\n", {{"passive", 80000}, {"active", 50000}});
         },
         2},
        {"two zones, the highest wins",
         [](FixtureTree& t) {
             // Zone 0 alone would give 1 and zone 1 gives 2; the result is the larger, not the
             // first.
             writeZone(t, 0, "55000\n", {{"active", 50000}, {"passive", 80000}});
             writeZone(t, 1, "85000\n", {{"passive", 80000}});
         },
         2},
        {"garbage temp is nominal, another zone still counts",
         [](FixtureTree& t) {
             // The critical trip sits at one degree, so a plausible number read from this zone
             // would give 3. The expected 1 can come only from zone 1.
             writeZone(t, 0, "hot!\n", {{"critical", 1000}});
             writeZone(t, 1, "55000\n", {{"active", 50000}});
         },
         1},
        {"empty temp",
         [](FixtureTree& t) {
             writeZone(t, 0, "", {{"critical", 1000}});
         },
         0},
        {"missing temp",
         [](FixtureTree& t) {
             writeZone(t, 0, QByteArray(), {{"critical", 1000}});
         },
         0},
        {"garbage trip temp is skipped",
         [](FixtureTree& t) {
             writeZone(t, 0, "60000\n", {{"active", 50000}});
             // Written by hand because writeZone takes trip temperatures as integers. If "x" were
             // read as 0, the critical trip would be passed and the state would be 3 instead of 1.
             t.write(QStringLiteral("sys/class/thermal/thermal_zone0/trip_point_1_type"), "critical\n");
             t.write(QStringLiteral("sys/class/thermal/thermal_zone0/trip_point_1_temp"), "x\n");
         },
         1},
        {"unknown trip type counts for nothing",
         [](FixtureTree& t) {
             writeZone(t, 0, "60000\n", {{"bogus", 50000}});
         },
         0},
    };
    for (const ZoneCase& c : cases) {
        // A new tree for each case, so that no zone is left over from the one before.
        FixtureTree tree;
        c.build(tree);
        EXPECT_EQ(ThermalStateSourceLinux::readState(tree.root()), c.expected) << c.name;
        // No poll() follows: the constructor itself must have taken the first reading.
        ThermalStateSourceLinux source(ThermalStateSourceLinux::Options{.root = tree.root()});
        EXPECT_EQ(source.state(), c.expected) << c.name << " (at construction)";
    }
}

TEST(ThermalStateSourceLinux, PollNotifiesOncePerChange) {
    FixtureTree tree;
    writeZone(tree, 0, "40000\n", {{"active", 50000}, {"passive", 80000}});
    ThermalStateSourceLinux source(ThermalStateSourceLinux::Options{.root = tree.root()});
    QSignalSpy spy(&source, &ThermalStateSource::changed);
    EXPECT_EQ(source.state(), 0);

    source.poll();
    EXPECT_EQ(spy.count(), 0) << "no change, no notice";

    tree.write(QStringLiteral("sys/class/thermal/thermal_zone0/temp"), "85000\n");
    EXPECT_EQ(source.state(), 0) << "answers from the last poll, not the file";
    source.poll();
    EXPECT_EQ(source.state(), 2);
    EXPECT_EQ(spy.count(), 1);
    // The temperature is still 85000, so a second poll has nothing new to tell.
    source.poll();
    EXPECT_EQ(spy.count(), 1);

    // Cooling down is a change as well: from 2 back to 0 brings the second notice.
    tree.write(QStringLiteral("sys/class/thermal/thermal_zone0/temp"), "10000\n");
    source.poll();
    EXPECT_EQ(source.state(), 0);
    EXPECT_EQ(spy.count(), 2);
}

TEST(ThermalStateSourceLinux, PollingThreadNotifiesOnTheMainThread) {
    FixtureTree tree;
    writeZone(tree, 0, "40000\n", {{"active", 50000}});
    ThermalStateSourceLinux source(ThermalStateSourceLinux::Options{
        .root = tree.root(), .poll = true, .interval = std::chrono::milliseconds(20)});
    Qt::HANDLE notifiedOn = nullptr;
    // A lambda connected without a context object runs directly on the emitting thread, so the
    // recorded id shows where the signal was emitted.
    QObject::connect(&source, &ThermalStateSource::changed, [&] { notifiedOn = QThread::currentThreadId(); });
    // Written after the connection is made, so the change from 0 to 1 cannot happen before there
    // is a listener.
    tree.write(QStringLiteral("sys/class/thermal/thermal_zone0/temp"), "60000\n");
    ASSERT_TRUE(awaitCondition([&] { return notifiedOn != nullptr; }));
    EXPECT_EQ(notifiedOn, QThread::currentThreadId());
    EXPECT_EQ(source.state(), 1);
}

TEST(ThermalStateSource, CurrentIsTheInstalledOne) {
    ThermalStateSourceFake fake(ThermalStateSource::Serious);
    ThermalStateSource::setCurrent(&fake);
    EXPECT_EQ(&ThermalStateSource::current(), &fake);
    EXPECT_EQ(ThermalStateSource::current().state(), 2);
    QSignalSpy spy(&fake, &ThermalStateSource::changed);
    fake.setState(2);
    EXPECT_EQ(spy.count(), 1) << "the fake notifies on every set";
    // The fake is a local, so it is uninstalled before it goes out of scope.
    ThermalStateSource::setCurrent(nullptr);
    EXPECT_NE(&ThermalStateSource::current(), &fake);
}

} // namespace
