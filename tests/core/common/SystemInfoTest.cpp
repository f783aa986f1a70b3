/*
 * Checks how SystemInfo turns raw system text into facts, and where Brand puts its folders. Most
 * tests hand sample text straight to static readers and need no particular machine. One test goes
 * through PlatformFacts with a fake in place, and it depends on order: the fake must be set before
 * the first fact is read, because the values are then kept.
 */
#include "core/SystemInfo.h"
#include "core/Brand.h"
#include "platform/PlatformFactsFake.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

TEST(SystemInfo, SipReading) {
    struct Case {
        const char* output;
        bool enabled;
    };
    // The custom configuration row has "disabled" in its later lines and still counts as enabled,
    // so a search of the whole output for that word would be wrong. Letter case does not matter,
    // and empty output means off.
    const Case cases[] = {
        {"System Integrity Protection status: enabled.", true},
        {"System Integrity Protection status: disabled.", false},
        {"System Integrity Protection status: enabled (Custom Configuration).\n\nConfiguration:\n"
         "\tApple Internal: disabled\n\tKext Signing: disabled",
         true},
        {"System Integrity Protection status: ENABLED.", true},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemInfo::sipFromStatusOutput(QString::fromUtf8(c.output)), c.enabled) << c.output;
}

TEST(SystemInfo, FanlessRule) {
    struct Case {
        const char* model;
        bool fanless;
    };
    // The last rows are near misses: "Mac14,20" begins with the fanless "Mac14,2", and a trailing
    // space or lower-case letters also make a different model.
    const Case cases[] = {
        {"MacBookAir10,1", true},
        {"MacBookAir15,13", true},
        {"Mac14,2", true},
        {"MacBook10,1", true},
        {"Mac14,15", true},
        {"Mac15,12", true},
        {"Mac15,13", true},
        {"Mac16,12", true},
        {"Mac16,13", true},
        {"MacBookPro18,3", false},
        {"Mac14,7", false},
        {"Mac15,3", false},
        {"", false},
        {"macbookair10,1", false},
        {"Mac14,2 ", false},
        {"Mac14,20", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemInfo::fanlessModel(QString::fromLatin1(c.model)), c.fanless) << c.model;
}

TEST(SystemInfo, TouchBarAndBatteryReadings) {
    for (const char* model : {"MacBookPro17,1", "Mac14,7"})
        EXPECT_TRUE(SystemInfo::touchBarModel(QString::fromLatin1(model))) << model;
    // "Mac14,70" and "mac14,7" are here because a prefix or case-blind comparison with "Mac14,7"
    // would accept them.
    for (const char* model : {"Mac14,13", "MacBookAir10,1", "MacBookPro18,3", "Mac14,70", "mac14,7", ""})
        EXPECT_FALSE(SystemInfo::touchBarModel(QString::fromLatin1(model))) << model;

    const QString laptop =
        QStringLiteral("Now drawing from 'AC Power'\n -InternalBattery-0 (id=4653155)\t100%; "
                       "charged; 0:00 remaining present: true");
    EXPECT_TRUE(SystemInfo::batteryFromPmsetOutput(laptop));
    // A desktop lists its power source and no battery; an external UPS is no internal battery.
    EXPECT_FALSE(SystemInfo::batteryFromPmsetOutput(QStringLiteral("Now drawing from 'AC Power'")));
    // This entry has the same shape as the laptop's, with an id and a charge, so only the name can
    // tell them apart.
    EXPECT_FALSE(SystemInfo::batteryFromPmsetOutput(
        QStringLiteral("Now drawing from 'AC Power'\n -Back-UPS 700 (id=123)\t100%; charging")));
    EXPECT_FALSE(SystemInfo::batteryFromPmsetOutput(QString()));
}

TEST(SystemInfo, VersionTextAlwaysHasThreeNumbers) {
    EXPECT_EQ(SystemInfo::versionText(15, 0, 0), QStringLiteral("15.0.0"));
    EXPECT_EQ(SystemInfo::versionText(15, 3, 0), QStringLiteral("15.3.0"));
    EXPECT_EQ(SystemInfo::versionText(26, 10, 2), QStringLiteral("26.10.2"));
}

TEST(SystemInfo, ControlValueText) {
    const QString fallback = QStringLiteral("Apple Silicon");
    EXPECT_EQ(SystemInfo::sysctlText(std::nullopt, fallback), fallback);
    // No value and a value without bytes both give the fallback.
    EXPECT_EQ(SystemInfo::sysctlText(QByteArray(), fallback), fallback);
    // The explicit length of 14 keeps both closing zero bytes after the 12 characters of text; the
    // reading ends at the first zero.
    EXPECT_EQ(SystemInfo::sysctlText(QByteArray("Apple M2 Pro\0\0", 14), fallback),
              QStringLiteral("Apple M2 Pro"));
    EXPECT_EQ(SystemInfo::sysctlText(QByteArray("Mac14,2"), fallback), QStringLiteral("Mac14,2"));
    // A value that starts with a zero byte is present but reads as empty text, so the fallback is
    // not used. The byte 0xFF in the next check is not valid UTF-8 and becomes the replacement
    // character.
    EXPECT_EQ(SystemInfo::sysctlText(QByteArray("\0rest", 5), fallback), QString());
    EXPECT_EQ(SystemInfo::sysctlText(QByteArray("M\xff"), fallback), QStringLiteral("M\uFFFD"));
}

// The only test of this executable that reads the facts themselves: they are read once.
TEST(SystemInfo, FactsComeFromThePlatformOnceWithTheirFallbacks) {
    PlatformFactsFake facts;
    facts.version = {15, 0, 0};
    facts.memory = 24ull << 30;
    facts.processors = 10;
    // Length 8 is seven characters and the closing zero, which must not reach the model name or
    // the fanless lookup would miss.
    facts.sysctlValues.insert(QStringLiteral("hw.model"), QByteArray("Mac14,2\0", 8));
    PlatformFacts::setCurrent(&facts);

    EXPECT_EQ(SystemInfo::osShortVersion(), QStringLiteral("15.0.0"));
    EXPECT_EQ(SystemInfo::physicalMemory(), 24ull << 30);
    EXPECT_EQ(SystemInfo::coreCount(), 10);
    // The fake has no processor name yet, so the fallback is read, and kept.
    EXPECT_EQ(SystemInfo::chip(), QStringLiteral("Apple Silicon"));
    EXPECT_EQ(SystemInfo::modelIdentifier(), QStringLiteral("Mac14,2"));
    EXPECT_TRUE(SystemInfo::isFanless());
    // No csrutil on this machine: the run fails and the flag is off.
    EXPECT_FALSE(SystemInfo::sipEnabled());

    // Both values change behind facts already read. The old version and even the fallback chip
    // name must stay, which shows that a fallback is kept like a real value.
    facts.version = {16, 1, 0};
    facts.sysctlValues.insert(QStringLiteral("machdep.cpu.brand_string"), QByteArray("Apple M4"));
    EXPECT_EQ(SystemInfo::osShortVersion(), QStringLiteral("15.0.0"));
    EXPECT_EQ(SystemInfo::chip(), QStringLiteral("Apple Silicon"));
    // The fake is a local object, so the pointer to it is cleared before it goes out of scope.
    PlatformFacts::setCurrent(nullptr);
}

TEST(Brand, FoldersUnderTheHomeFolder) {
    TemporaryHome home;
    EXPECT_EQ(Brand::supportDir(), home.path() + QStringLiteral("/Library/Application Support/zenlar"));
    EXPECT_EQ(Brand::legacySupportDir(),
              home.path() + QStringLiteral("/Library/Application Support/Corvanel"));
    // Asking for the path must not create the folder.
    EXPECT_FALSE(QFileInfo::exists(Brand::supportDir()));
    // The path is built from HOME at each call and not kept, unlike the facts above.
    qputenv("HOME", "/Users/alex");
    EXPECT_EQ(Brand::supportDir(), QStringLiteral("/Users/alex/Library/Application Support/zenlar"));
}

} // namespace
