/*
 * Checks the figures and the drawing of the meter and the stat tile. Static helpers are called
 * directly with edge values. The other tests pass a widget through renderWidget, which lays it out
 * at a fixed size and shows it off screen, and then look at its children or count inked pixels in
 * the image. Tests that read pixels pin the light appearance first, so their colour thresholds
 * meet the same theme on each run.
 */
#include "Render.h"
#include "ui/MetricMeter.h"
#include "ui/Spinner.h"
#include "ui/StatTile.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QLayout>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

TEST(MetricMeter, wholePercentage) {
    // Halves round up, so 42.5 gives 43 where rounding to even would give 42. Finite values are
    // held to 0 to 100, but infinity counts as no number and gives 0, not 100.
    const QList<std::pair<double, qint64>> cases{
        {99.5, 100}, {100.4, 100}, {0.4, 0},    {-3, 0}, {std::nan(""), 0},
        {250, 100},  {42.5, 43},   {42.49, 42}, {0, 0},  {std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto& [value, shown] : cases)
        EXPECT_EQ(MetricMeter::percent(value), shown) << value;
    EXPECT_EQ(MetricMeter::accessibleValue(42.2), QStringLiteral("42 percent"));
    EXPECT_EQ(MetricMeter::accessibleLabel(QStringLiteral("CPU"), QStringLiteral("8 cores")),
              QStringLiteral("CPU, 8 cores"));
}

TEST(MetricMeter, trendNeedsTwoValues) {
    for (const auto& [trend, shown] :
         QList<std::pair<QList<double>, bool>>{{{}, false}, {{5}, false}, {{5, 6}, true}}) {
        MetricMeter meter(10, QStringLiteral("CPU"), QStringLiteral("detail"), Theme::accent(), trend);
        EXPECT_EQ(meter.showsTrend(), shown);
        // Must come before the visibility check: a child reports itself visible only once its
        // parents are shown.
        renderWidget(meter, QSize(300, 100));
        auto* sparkline = meter.findChild<Sparkline*>();
        ASSERT_NE(sparkline, nullptr);
        EXPECT_EQ(sparkline->isVisible(), shown);
    }
}

TEST(MetricMeter, actionChipRunsAndWhileBusyShowsOnlyASpinner) {
    int runs = 0;
    MetricMeter::Action action{QStringLiteral("Purge"), QStringLiteral("Purge inactive memory"),
                               QStringLiteral("wind"), false, [&] { ++runs; }};
    MetricMeter meter(50, QStringLiteral("Memory"), QStringLiteral("8 GB"), Theme::memAccent(), {}, action);
    renderWidget(meter, QSize(320, 80));
    // The same pointer is used again after the action turns busy, so the meter has to update its
    // button in place.
    QAbstractButton* chip = meter.actionButton();
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->toolTip(), QStringLiteral("Purge inactive memory"));
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_EQ(runs, 1);

    action.busy = true;
    meter.setAction(action);
    auto* spinner = chip->findChild<Spinner*>();
    ASSERT_NE(spinner, nullptr);
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_EQ(spinner->spinnerSize(), ControlSize::mini);
    // The busy chip shrinks to the spinner, with no room kept for its title.
    EXPECT_EQ(chip->sizeHint(), spinner->sizeHint());
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_EQ(runs, 1);

    meter.setAction(std::nullopt);
    EXPECT_EQ(meter.actionButton(), nullptr);
}

// The header's parts stand 8 apart, the "%" from its number as much as the rest.
TEST(MetricMeter, percentSignStandsEightFromItsNumber) {
    PinnedAppearance light(Appearance::Mode::light);
    MetricMeter meter(42, QStringLiteral("CPU"), QStringLiteral("detail"), Theme::accent());
    const QImage image = renderWidget(meter, QSize(300, 80));
    // The number is inked in the primary colour, the "%" in the fainter secondary one.
    const int header = meter.layout()->itemAt(0)->geometry().bottom();
    // Tells whether column x has a pixel above the given alpha within the header rows; whatever is
    // drawn lower down is left out.
    auto inked = [&](int x, int alpha) {
        for (int y = 0; y <= header; ++y)
            if (qAlpha(image.pixel(x, y)) > alpha) return true;
        return false;
    };
    // Walks left from the right edge. The threshold of 128 passes over the fainter "%" and stops
    // at the last column of the number.
    int numberEnd = image.width() - 1;
    while (numberEnd > 0 && !inked(numberEnd, 128))
        --numberEnd;
    // Walks right again with the lower threshold of 32, which the "%" does reach.
    int percentStart = numberEnd + 1;
    while (percentStart < image.width() && !inked(percentStart, 32))
        ++percentStart;
    // Between the glyphs' ink: the 8 and their own side bearings.
    const qreal bearings = QFontMetricsF(Theme::font(22, QFont::DemiBold)).rightBearing(u'2') +
                           QFontMetricsF(Theme::font(11)).leftBearing(u'%');
    // Both ends are inked columns, hence the -1: a number ending at 60 and a sign starting at 70
    // leave 9 clear columns, 61 to 69.
    EXPECT_NEAR(percentStart - numberEnd - 1, 8 + bearings, 1.5);
}

TEST(StatTile, gridLevelOnlyWithAPeakLabel) {
    auto label = [](double v) { return QString::number(v) + QStringLiteral(" MB/s"); };
    // Without a label function there is no level at all, even though the data has a peak.
    EXPECT_TRUE(StatTile::gridLevels({3, 7}, {}).isEmpty());
    // Below 1 the line still stands at the top, named by the real peak.
    const auto below = StatTile::gridLevels({0.2, 0.6}, label);
    // Stops the test here if the list is empty, before below[0] is read.
    ASSERT_EQ(below.size(), 1);
    EXPECT_EQ(below[0].fraction, 1);
    EXPECT_EQ(below[0].label, QStringLiteral("0.6 MB/s"));
    // With all values 0 the level remains and is labelled with that 0, not with a substitute peak.
    EXPECT_EQ(StatTile::gridLevels({0, 0}, label)[0].label, QStringLiteral("0 MB/s"));
    EXPECT_EQ(StatTile::gridLevels({3, 12.5}, label)[0].label, QStringLiteral("12.5 MB/s"));
}

TEST(StatTile, fewerThanTwoTrendValuesDrawNoSparkline) {
    PinnedAppearance pin(Appearance::Mode::light);
    auto rightSideInk = [](const QList<double>& trend) {
        StatTile tile(QStringLiteral("Network"), QStringLiteral("1 MB/s"), QStringLiteral("wind"), true,
                      trend, Qt::red);
        const QImage image = renderWidget(tile, QSize(320, 70));
        // Where the 89 x 28 trend sits: the right end of the card, inside its padding.
        int tinted = 0;
        // Rows 20 to 49 and columns 218 to 306, so the tile's text on the left is not scanned.
        for (int y = 20; y < 50; ++y)
            for (int x = 320 - 13 - 89; x < 320 - 13; ++x) {
                const QRgb p = image.pixel(x, y);
                // Adds 1 for a pixel clearly redder than it is green. Grey or white pixels have
                // equal channels and add nothing, so this picks out the red trend.
                tinted += qRed(p) > qGreen(p) + 40;
            }
        return tinted;
    };
    EXPECT_EQ(rightSideInk({}), 0);
    EXPECT_EQ(rightSideInk({40}), 0);
    // A loose lower bound: it proves a line is there without fixing its exact antialiased pixels.
    EXPECT_GT(rightSideInk({10, 40, 20, 60}), 20);
}
