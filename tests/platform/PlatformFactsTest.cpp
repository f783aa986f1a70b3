/*
 * Checks how Linux system facts are read, first by feeding fixed text to the two static parsers,
 * then by asking the running machine. The live values are compared with the same kernel files read
 * directly, so the test holds on any hardware.
 */
#include "platform/PlatformFactsLinux.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(PlatformFactsLinux, VersionFromOsRelease) {
    struct Case {
        const char* text;
        PlatformFacts::Version version;
    };
    // Missing or unreadable parts count as zero: "4.x.5" stops at the x and gives 4.0.0. A line
    // with a leading space is passed over, and so is "sid", after which the next VERSION_ID still
    // counts.
    const Case cases[] = {
        {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n",
         {12, 0, 0}},
        {"VERSION_ID=\"15.3\"\n", {15, 3, 0}},
        {"NAME=x\nVERSION_ID=15.3.1\nID=macsim\n", {15, 3, 1}},
        {"NAME=rolling\n", {0, 0, 0}},
        {"VERSION_ID=\"sid\"\nVERSION_ID=7.\n", {7, 0, 0}},
        {" VERSION_ID=3\nVERSION_ID=\"4.x.5\"", {4, 0, 0}},
        {"", {0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlatformFactsLinux::parseVersion(QString::fromUtf8(c.text)), c.version) << c.text;
}

TEST(PlatformFactsLinux, CpuModelName) {
    const QByteArray cpuinfo = "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel\t\t: 85\n"
                               "model name\t: Intel(R) Xeon(R) Gold 6148 CPU @ 2.40GHz\nflags\t\t: fpu\n\n"
                               "processor\t: 1\nmodel name\t: second\n";
    // The first processor's name wins, and the plain "model" line before it must not match.
    EXPECT_EQ(PlatformFactsLinux::cpuModelName(cpuinfo),
              QByteArray("Intel(R) Xeon(R) Gold 6148 CPU @ 2.40GHz"));
    EXPECT_EQ(PlatformFactsLinux::cpuModelName("processor\t: 0\nBogoMIPS\t: 50.00\n"), std::nullopt);
}

TEST(PlatformFactsLinux, ThisMachine) {
    const PlatformFactsLinux facts;
    EXPECT_GT(facts.physicalMemory(), 0u);
    EXPECT_GE(facts.processorCount(), 1);
    EXPECT_GE(facts.activeProcessorCount(), 1);
    EXPECT_LE(facts.activeProcessorCount(), facts.processorCount());
    EXPECT_EQ(facts.sysctl(QStringLiteral("kern.unknown.name")), std::nullopt);

    QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
    ASSERT_TRUE(cpuinfo.open(QIODevice::ReadOnly));
    EXPECT_EQ(facts.sysctl(QStringLiteral("machdep.cpu.brand_string")),
              PlatformFactsLinux::cpuModelName(cpuinfo.readAll()));

    QFile product(QStringLiteral("/sys/class/dmi/id/product_name"));
    // Not every machine offers this file; without it the model must be absent, not empty.
    if (product.open(QIODevice::ReadOnly)) {
        const auto model = facts.sysctl(QStringLiteral("hw.model"));
        ASSERT_TRUE(model.has_value());
        // The kernel ends the value with a newline, which must be stripped.
        EXPECT_EQ(*model, product.readAll().trimmed());
        EXPECT_FALSE(model->endsWith('\n'));
    } else {
        EXPECT_EQ(facts.sysctl(QStringLiteral("hw.model")), std::nullopt);
    }
}

} // namespace
