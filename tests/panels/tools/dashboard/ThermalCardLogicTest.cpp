// The thermal card's texts, flags and blocks over plain snapshots of the monitor.
#include "panels/tools/dashboard/ThermalCardLogic.h"
#include "support/ScopedLocale.h"
#include "ui/DateTexts.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

using namespace ThermalCardLogic;

namespace {
// Expected bodies for raw states 0, 1 and the pair 2 and 3, written out in full so that comparing
// whole verdicts also pins the wording.
const QString kFullSpeed = QStringLiteral("macOS reports nominal thermal pressure — the CPU's full speed "
                                          "range is available. Cores idling below their "
                                          "maximum is normal; they clock down when there's nothing to do.");
const QString kSlightly = QStringLiteral("Thermal pressure is elevated. macOS has begun trimming peak "
                                         "performance slightly — usually after a sustained "
                                         "burst. It should recover on its own once things cool.");
const QString kThrottled = QStringLiteral("macOS is actively reducing performance to shed heat, so sustained "
                                          "work will run slower. Close or deprioritise "
                                          "whatever is pegging the CPU, and check for blocked vents.");

// What the monitor's level index reads for a raw state.
int levelIndexOf(int raw) {
    // Folds every raw value outside 1 to 3 to 0. Raw 4 and -1 therefore land on the same step as
    // nominal, while verdict() still gets the raw value and can answer Unknown.
    return raw >= 1 && raw <= 3 ? raw : 0;
}
} // namespace

// Each raw state takes two routes: straight into verdict(), and through levelIndexOf() into
// scaleIndex(). States 2 and 3 share title and body, so only the level name and the step tell them
// apart.
TEST(ThermalCardLogic, tierByRawState) {
    const struct {
        int raw;
        Verdict verdict;
        int scale;
    } cases[] = {
        {0, {"checkmark.seal.fill", true, "Running at full speed", kFullSpeed, "Nominal", false}, 0},
        {1, {"thermometer.medium", true, "Slightly limited", kSlightly, "Fair", false}, 1},
        {2, {"thermometer.high", false, "Thermally throttled", kThrottled, "Serious", true}, 2},
        {3, {"thermometer.high", false, "Thermally throttled", kThrottled, "Critical", true}, 3},
        {4,
         {"questionmark.circle", true, "Unknown", "Couldn't read the thermal pressure level.", "Unknown",
          false},
         0},
        {-1,
         {"questionmark.circle", true, "Unknown", "Couldn't read the thermal pressure level.", "Unknown",
          false},
         0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(verdict(c.raw), c.verdict) << c.raw;
        EXPECT_EQ(scaleIndex(levelIndexOf(c.raw)), c.scale) << c.raw;
    }
    // The cap belongs to scaleIndex() itself: 7 comes back as 3, the last step, without
    // levelIndexOf() in front of it.
    EXPECT_EQ(scaleIndex(7), 3);
    EXPECT_EQ(scaleAccessibleValue(0),
              QStringLiteral("Nominal. No heat limiting at all. Full speed is available."));
    EXPECT_EQ(litColour(0), Theme::gpuAccent());
    // Steps 1 and 2 share one colour and differ in alpha. The tolerance leaves room for alpha kept
    // as a byte: 128/255 is 0.50196, less than 0.002 away from 0.5.
    EXPECT_NEAR(litColour(1).alphaF(), 0.5, 0.002);
    // rgb() leaves the alpha out, so this compares red, green and blue alone; a plain comparison
    // of the two colours would fail on the half alpha.
    EXPECT_EQ(litColour(1).rgb(), Theme::accent().rgb());
    EXPECT_EQ(litColour(2), Theme::accent());
    EXPECT_EQ(litColour(3), Theme::accentDeep());
}

// Sampling wins over everything and gives the spinner. Without it, live gives nothing, and only
// when both are off does the sample button appear, with or without clusters.
TEST(ThermalCardLogic, trailingControlAndLiveButton) {
    const ClusterSpeed e{QStringLiteral("E-Cluster"), 1000, 2064};
    const struct {
        bool sampling, live, clusters;
        Trailing trailing;
    } cases[] = {
        {true, true, true, Trailing::spinner},        {true, false, false, Trailing::spinner},
        {false, true, true, Trailing::none},          {false, false, false, Trailing::sampleButton},
        {false, false, true, Trailing::sampleButton},
    };
    for (const auto& c : cases) {
        Snapshot s;
        s.sampling = c.sampling;
        s.live = c.live;
        // The speeds inside the cluster play no part in this table; the rows only vary whether the
        // list is empty.
        if (c.clusters) s.clusters = {e};
        EXPECT_EQ(trailing(s), c.trailing) << c.sampling << c.live << c.clusters;
    }
    EXPECT_EQ(sampleButtonLabel(false), QStringLiteral("Check speed"));
    EXPECT_EQ(sampleButtonLabel(true), QStringLiteral("Re-check"));

    const LiveButton stop{"Stop live", "stop.circle", "Stop the continuous powermetrics sampler", true};
    const LiveButton go{
        "Go live", "dot.radiowaves.left.and.right",
        "Keep powermetrics running so the cluster speeds refresh every second (needs Admin Access "
        "unlocked)",
        true};
    // The first flag picks the stop or go wording. The second disables the button in either state,
    // so even a running live mode can't be stopped while it is set.
    EXPECT_EQ(liveButton(true, false), stop);
    EXPECT_EQ(liveButton(false, false), go);
    EXPECT_FALSE(liveButton(true, true).enabled);
    EXPECT_FALSE(liveButton(false, true).enabled);
}

// The expected flags follow the inputs in order. A trend shows from 2 points, not from 1; clusters
// show when there are some; an error shows only while there are no clusters, so "Cancelled."
// disappears once speeds are known.
TEST(ThermalCardLogic, blocksThatShow) {
    const ClusterSpeed p{QStringLiteral("P0-Cluster"), 702, 3504};
    const struct {
        qsizetype trend;
        bool clusters;
        std::optional<QString> error;
        std::optional<QString> blocked;
        bool fanless;
        Blocks expected;
    } cases[] = {
        {0, false, std::nullopt, std::nullopt, false, {false, false, false, false, false}},
        {1, false, std::nullopt, std::nullopt, false, {false, false, false, false, false}},
        {2, false, std::nullopt, std::nullopt, false, {true, false, false, false, false}},
        {2, false, "Cancelled.", std::nullopt, false, {true, false, true, false, false}},
        {2, true, "Cancelled.", std::nullopt, false, {true, true, false, false, false}},
        {0,
         false,
         std::nullopt,
         "Live speeds need Admin Access unlocked.",
         true,
         {false, false, false, true, true}},
    };
    for (const auto& c : cases) {
        // A new snapshot for each row keeps an error or cluster of one row from reaching the next.
        Snapshot s;
        if (c.clusters) s.clusters = {p};
        s.sampleError = c.error;
        s.liveBlocked = c.blocked;
        s.passivelyCooled = c.fanless;
        // The trend's length is passed beside the snapshot, which is why it isn't set on s above.
        EXPECT_EQ(blocks(s, c.trend), c.expected) << c.trend << c.clusters << c.error.has_value();
    }
}

// A row's fraction is speed over maximum, capped at 1 but not raised to 0: 3600 of 3504 reads
// 100%, while -30 of 3000 reads -1%. A digit in the cluster's name moves to the end of the label,
// and an unknown name such as X-Cluster is shown unchanged.
TEST(ThermalCardLogic, clusterRows) {
    const struct {
        ClusterSpeed cluster;
        QString name;
        QString speed;
        // Absent when the maximum is 0, since there is nothing to divide by.
        std::optional<QString> percent;
        // Width of the filled part when the whole bar is 300. It comes from the unrounded
        // fraction: 15 of 1000 reads 2% but fills 0.015 × 300 = 4.5. Widths below 2 are raised to
        // 2, so 1 of 3000, which would be 0.1, still shows.
        qreal barIn300;
    } cases[] = {
        {{"E-Cluster", 1180, 0}, "Efficiency cores", "1180 / 0 MHz", std::nullopt, 0},
        {{"P-Cluster", 3600, 3504}, "Performance cores", "3600 / 3504 MHz", "100%", 300},
        {{"P0-Cluster", 1, 3000}, "Performance cores 0", "1 / 3000 MHz", "0%", 2},
        {{"P1-Cluster", 1500, 3000}, "Performance cores 1", "1500 / 3000 MHz", "50%", 150},
        {{"P-Cluster", -30, 3000}, "Performance cores", "-30 / 3000 MHz", "-1%", 2},
        {{"P-Cluster", 15, 1000}, "Performance cores", "15 / 1000 MHz", "2%", 4.5},
        {{"X-Cluster", 5, 1}, "X-Cluster", "5 / 1 MHz", "100%", 300},
    };
    for (const auto& c : cases) {
        const ClusterRow row = clusterRow(c.cluster);
        EXPECT_EQ(row.name, c.name);
        EXPECT_EQ(row.speed, c.speed);
        EXPECT_EQ(row.percent, c.percent) << c.speed.toStdString();
        // Without a percentage the bar isn't checked, so the 0 in the first row is only a filler.
        if (c.percent) {
            EXPECT_DOUBLE_EQ(barWidth(row.fraction, 300), c.barIn300) << c.speed.toStdString();
        }
    }
    // The spoken form replaces the slash with "of" and writes the unit out.
    EXPECT_EQ(clusterRow({QStringLiteral("P-Cluster"), 702, 3000}).accessibleValue,
              QStringLiteral("702 of 3000 megahertz"));
}

TEST(ThermalCardLogic, liveRowAndFootnote) {
    // A fixed locale and UTC keep the expected clock text independent of the machine; the words
    // around it stay English even with German dates.
    const DateTexts dates(QLocale(QLocale::German, QLocale::Germany), QTimeZone::utc());
    const QDateTime at(QDate(2026, 3, 5), QTime(10, 0, 7), QTimeZone::utc());
    // While live, the sample's time is ignored although it is given. Once live is off the time
    // decides: with one the row says when, without one it is the empty default row.
    EXPECT_EQ(liveRowLeft(true, at, dates), (LiveRowLeft{true, "Live · refreshing every second"}));
    EXPECT_EQ(liveRowLeft(false, at, dates), (LiveRowLeft{false, "Sampled 10:00:07"}));
    EXPECT_EQ(liveRowLeft(false, std::nullopt, dates), (LiveRowLeft{}));
    const QString body =
        QStringLiteral("Cores sit well below maximum whenever the Mac is idle — that's normal, not "
                       "throttling. Only the pressure "
                       "level above tells you whether the ceiling has actually been lowered.");
    EXPECT_EQ(footnote(true), body);
    // The one-off sentence goes in front of the same body, so the two footnotes can't drift apart
    // in the shared part.
    EXPECT_EQ(footnote(false), QStringLiteral("This is a one-off sample. ") + body);
}
