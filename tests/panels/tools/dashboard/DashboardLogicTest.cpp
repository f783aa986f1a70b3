// The dashboard's, the live metrics card's and the watchdog card's texts and flags, as plain values.
#include "panels/tools/dashboard/DashboardLogic.h"
#include "monitoring/CoreAudioWatchdog.h"
#include "panels/tools/dashboard/AudioWatchdogCard.h"
#include "panels/tools/dashboard/LiveMetrics.h"
#include "support/ScopedLocale.h"

#include <gtest/gtest.h>

using namespace DashboardLogic;

namespace {
// Checks the pure functions behind the dashboard's texts, tiles and button flags, with no widget
// or event loop. One helper holds the number texts, and two tests run it under different locales,
// so the same strings must come out of both. The other tests compare results with fixed rows of
// inputs and expected values.
constexpr quint64 GiB = 1024ull * 1024 * 1024;

// Every text that prints a number, in one table, so it can run again under another locale.
void expectNumberTexts() {
    EXPECT_EQ(titleLine(QStringLiteral("Apple M2"), 16 * GiB), QStringLiteral("Apple M2 · 16 GB RAM"));
    // The unit is picked from the unrounded rate: 1023.6 is below 1024, so it stays in KB/s and
    // prints as 1024, while 1024 itself becomes 1.0 MB/s. 0.5 prints as 0, not 1.
    const struct {
        double kbps;
        const char* text;
    } rates[] = {{0, "0 KB/s"},      {1023.4, "1023 KB/s"}, {1023.6, "1024 KB/s"},
                 {1024, "1.0 MB/s"}, {1536, "1.5 MB/s"},    {0.5, "0 KB/s"}};
    for (const auto& r : rates)
        EXPECT_EQ(LiveMetrics::formatRate(r.kbps), QString::fromUtf8(r.text)) << r.kbps;
    EXPECT_EQ(cpuDetail(8), QStringLiteral("8 cores"));
    EXPECT_EQ(cpuDetail(1), QStringLiteral("1 cores"));
    EXPECT_EQ(gpuDetail(1536ull * 1024 * 1024), QStringLiteral("1.5 GB in use"));
    // Zero has its own wording: it prints as bytes, not as 0 GB.
    EXPECT_EQ(gpuDetail(0), QStringLiteral("0 bytes in use"));
    EXPECT_EQ(memoryDetail(11 * GiB + GiB / 2, 16 * GiB), QStringLiteral("11.5 GB of 16 GB"));
    // The percentage is cut, not rounded: 55.9 reads 55%.
    EXPECT_EQ(AudioWatchdogCard::statusLine(true, 55.9, std::nullopt, true),
              QStringLiteral("Watching coreaudiod (now 55%). Restarts it automatically if it stays hot."));
}
} // namespace

TEST(DashboardLogic, numberTextsUnderEnglish) {
    ScopedLocale locale("C");
    expectNumberTexts();
}

TEST(DashboardLogic, numberTextsUnderGerman) {
    // German writes a decimal comma, so a formatter that followed the default locale would give
    // "1,5 MB/s" here and fail the shared table.
    ZENLAR_UNDER_GERMAN_LOCALE(locale);
    expectNumberTexts();
}

// The last flag is true only for a count above zero. An unknown SIP state keeps its title but
// leaves value and symbol empty.
TEST(DashboardLogic, statTiles) {
    const struct {
        Tile tile;
        Tile expected;
    } cases[] = {
        {appliedTile(0), {"Tweaks Applied", "0", "checkmark.seal", false}},
        {appliedTile(1), {"Tweaks Applied", "1", "checkmark.seal", true}},
        {macOSTile("15.3.0"), {"macOS", "15.3.0", "apple.logo", false}},
        {sipTile(true), {"SIP", "Enabled", "lock", false}},
        {sipTile(false), {"SIP", "Disabled", "lock.open", false}},
        {sipTile(std::nullopt), {"SIP", "", "", false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.tile, c.expected)
            << c.expected.title.toStdString() << " " << c.expected.value.toStdString();
}

TEST(DashboardLogic, adminCardInBothStates) {
    EXPECT_EQ(adminCard(false),
              (AdminCard{"lock.fill", false,
                         "Locked — you'll be asked for your password once to enable passwordless tweaks.",
                         "Unlock", true}));
    EXPECT_EQ(adminCard(true),
              (AdminCard{"lock.open.fill", true,
                         "Unlocked — admin tweaks apply without asking for your password.", "Lock", false}));
}

TEST(DashboardLogic, batchButtonsFollowTheBatch) {
    EXPECT_EQ(batchButton(false), (BatchButton{true, false}));
    EXPECT_EQ(batchButton(true), (BatchButton{false, true}));
}

TEST(DashboardLogic, trendsTakeOneFieldOldestFirst) {
    QList<MetricPoint> history;
    // Each field gets its own rising series, so a trend that read the wrong field or ran newest
    // first could not match.
    for (int i = 0; i < 3; ++i) {
        MetricPoint p;
        p.id = i;
        p.cpu = 10 * i;
        p.thermal = i;
        history << p;
    }
    EXPECT_EQ(trend(history, &MetricPoint::cpu), (QList<double>{0, 10, 20}));
    EXPECT_EQ(trend(history, &MetricPoint::thermal), (QList<double>{0, 1, 2}));
    EXPECT_TRUE(trend({}, &MetricPoint::mem).isEmpty());
}

// The rules rank in this order: switched off beats everything, then the last action, then the
// locked hint, and only then the live percentage. So 95% with a past action still gives the off
// text when disabled.
TEST(AudioWatchdogCard, statusLineFirstRuleThatHolds) {
    const QString action = QStringLiteral("Restarted coreaudiod (it was using 98% CPU).");
    const QString locked = QStringLiteral(
        "Watching… unlock Admin Access above so it can restart silently, without a password prompt.");
    const QString off = QStringLiteral("Auto-restarts coreaudiod if a stuck audio stream pegs it above 70% — "
                                       "so you don't have to kill it by hand.");
    const struct {
        bool enabled;
        double cpu;
        std::optional<QString> lastAction;
        bool unlocked;
        QString expected;
    } cases[] = {
        {true, 12, action, false, action},
        {true, 12, action, true, action},
        {true, 88.4, std::nullopt, false, locked},
        {true, 0, std::nullopt, true,
         QStringLiteral("Watching coreaudiod (now 0%). Restarts it automatically if it stays hot.")},
        {true, 99.99, std::nullopt, true,
         QStringLiteral("Watching coreaudiod (now 99%). Restarts it automatically if it stays hot.")},
        {false, 95, action, true, off},
        {false, 0, std::nullopt, false, off},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AudioWatchdogCard::statusLine(c.enabled, c.cpu, c.lastAction, c.unlocked), c.expected)
            << c.enabled << " " << c.cpu << " " << c.unlocked;
    // The off text spells out 70% by hand, so this catches a changed threshold whose sentence was
    // left behind.
    EXPECT_EQ(CoreAudioWatchdog::thresholdPercent, 70);
}
