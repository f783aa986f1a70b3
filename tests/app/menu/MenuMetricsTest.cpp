// The menu window's live block over the real sampler with fake readers: viewer counting and the
// chart's content.
#include "app/menu/MenuMetrics.h"
#include "monitoring/SystemMetrics.h"
#include "platform/Appearance.h"
#include "platform/GpuStatsFake.h"
#include "platform/HostStatsFake.h"
#include "platform/NetCountersFake.h"
#include "platform/ThermalStateSourceFake.h"
#include "ui/CpuHistoryMarks.h"
#include "ui/RollingText.h"
#include "ui/Theme.h"

#include <QAbstractSeries>
#include <QBoxLayout>
#include <QChart>
#include <QCoreApplication>
#include <QLineSeries>
#include <QScatterSeries>
#include <QScopeGuard>
#include <QValueAxis>
#include <gtest/gtest.h>

// Runs the menu's metrics block over a real sampler with fake readers and a clock set by hand, so
// subscriber counts, samples and chart points can be checked exactly. The block subscribes when it
// is shown and unsubscribes when it is hidden or destroyed, and the sampler keeps a timer only
// while it has subscribers, which is read here from m_timer. The tests take samples by opening the
// window, as each opening samples at once, so they never wait for the timer.
struct SystemMetricsTestAccess {
    static bool sampling(const SystemMetrics& m) { return m.m_timer != nullptr; }
};

namespace {

// The fakes and the time are declared before the sampler, so they are destroyed after it; it holds
// their addresses and a clock that reads this fixture.
class MenuMetricsTest : public ::testing::Test {
protected:
    HostStatsFake host;
    NetCountersFake net;
    GpuStatsFake gpu;
    ThermalStateSourceFake thermal;
    QDateTime now = QDateTime(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC);
    std::unique_ptr<SystemMetrics> metrics;

    void SetUp() override {
        host.ticks = HostStats::CpuTicks{0, 0, 0, 0};
        // With the total of 1000 set below this is 62.5 %, which the memory tile rounds to 63%.
        host.used = 625;
        SystemMetrics::Environment s;
        s.host = &host;
        s.net = &net;
        s.gpu = &gpu;
        s.thermal = &thermal;
        s.clock = [this] { return now; };
        s.memTotalBytes = 1000;
        metrics = std::make_unique<SystemMetrics>(s);
    }
    bool sampling() const { return SystemMetricsTestAccess::sampling(*metrics); }

    // A window holding the block, as the menu window does; made hidden.
    struct Window {
        // The widget owns the layout and the block through Qt's parent links, so block dangles
        // once window is reset. The 3 passed to the block is the number its third tile shows.
        std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
        MenuMetrics* block;
        explicit Window(SystemMetrics& metrics) {
            // Show and hide events are delivered as usual, but nothing appears on a display.
            window->setAttribute(Qt::WA_DontShowOnScreen);
            auto* layout = new QVBoxLayout(window.get());
            block = new MenuMetrics(metrics, 3);
            layout->addWidget(block);
            window->resize(288, 160);
        }
    };
};

TEST_F(MenuMetricsTest, CountsItselfExactlyWhileShownBesideTheDashboard) {
    Window menu(*metrics);
    EXPECT_EQ(metrics->subscribers(), 0) << "a block made hidden counts nothing";
    EXPECT_FALSE(sampling());

    menu.window->show();
    EXPECT_EQ(metrics->subscribers(), 1);
    EXPECT_TRUE(sampling());
    EXPECT_EQ(metrics->history().size(), 1) << "one immediate sample on opening";
    EXPECT_EQ(menu.block->tileValues()[1]->text(), QStringLiteral("63%"));
    EXPECT_EQ(menu.block->tileValues()[2]->text(), QStringLiteral("3"));

    metrics->addSubscriber(); // the dashboard's live card
    // A second round exposes a count that drifts by one with each closing and opening.
    for (int round = 0; round < 2; ++round) {
        menu.window->hide();
        EXPECT_EQ(metrics->subscribers(), 1);
        EXPECT_TRUE(sampling()) << "the dashboard still counts";
        menu.window->hide(); // a second close uncounts nothing
        EXPECT_EQ(metrics->subscribers(), 1);
        menu.window->show();
        EXPECT_EQ(metrics->subscribers(), 2);
    }

    // Minimising is the window system's own hide: nothing changes.
    menu.window->showMinimized();
    // Window state changes can arrive through the event loop, so they are delivered before the
    // count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(metrics->subscribers(), 2);
    menu.window->showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(metrics->subscribers(), 2);

    menu.window->hide();
    metrics->removeSubscriber(); // the dashboard goes too
    EXPECT_EQ(metrics->subscribers(), 0);
    EXPECT_FALSE(sampling()) << "the timer stops only when both are gone";
    // Only the difference matters here, because the earlier openings have already advanced the
    // counter.
    const qint64 ticks = metrics->tick();
    menu.window->show();
    EXPECT_EQ(metrics->tick(), ticks + 1) << "reopening samples at once";

    // No hide() comes first, so destruction itself has to give the subscription back.
    menu.window.reset(); // destroyed while shown
    EXPECT_EQ(metrics->subscribers(), 0);
    EXPECT_FALSE(sampling());
}

TEST_F(MenuMetricsTest, ChartFollowsTheHistoryByReplacingItsSeries) {
    Window menu(*metrics);
    const MenuMetrics::Chart& chart = menu.block->chart();
    const QLineSeries* mid = chart.mid;
    EXPECT_TRUE(chart.areaLine->points().isEmpty());
    EXPECT_TRUE(chart.last->points().isEmpty()) << "no point without history";
    // Two points are enough for a level line at 50, and it is there before any sample.
    ASSERT_EQ(mid->points().size(), 2);
    EXPECT_EQ(mid->points()[0].y(), 50);
    EXPECT_EQ(mid->pen().dashPattern(), QList<qreal>({3, 3}));
    EXPECT_EQ(mid->pen().capStyle(), Qt::FlatCap);
    EXPECT_EQ(chart.y->min(), 0);
    EXPECT_EQ(chart.y->max(), 100);
    EXPECT_EQ(chart.y->tickCount(), 3);
    EXPECT_FALSE(chart.y->isGridLineVisible());
    EXPECT_FALSE(chart.x->isVisible());

    // Each opening takes one sample at once.
    for (int i = 0; i < 3; ++i) {
        now = now.addSecs(1);
        // The counters are running totals: each round adds 40 to the first field and 60 to the
        // third, so successive samples see the same difference.
        host.ticks = HostStats::CpuTicks{quint64(40 * (i + 1)), 0, quint64(60 * (i + 1)), 0};
        menu.window->show();
        menu.window->hide();
    }
    const QList<MetricPoint>& history = metrics->history();
    ASSERT_EQ(history.size(), 3);
    EXPECT_EQ(chart.line, menu.block->chart().line) << "the same line, its path replaced";
    ASSERT_EQ(chart.areaLine->points().size(), 3);
    // The smooth line's cubics, on the plot where the area's samples are.
    QAbstractSeries* area = chart.chart->series().at(1);
    ASSERT_EQ(area->type(), QAbstractSeries::SeriesTypeArea);
    const QPainterPath line = chart.line->path();
    // A path starts with one move element, and each cubic adds three: two control points and its
    // end. Three samples need two cubics, so 7 elements, with the samples themselves at 0, 3 and
    // 6.
    ASSERT_EQ(line.elementCount(), 1 + 3 * 2);
    for (int k = 0; k < 3; ++k) {
        // The area's points are in axis values and the path is in plot positions, so the samples
        // are mapped before they are compared.
        const QPointF at = chart.chart->mapToPosition(chart.areaLine->at(k), area);
        EXPECT_NEAR(line.elementAt(3 * k).x, at.x(), 1e-9) << k;
        EXPECT_NEAR(line.elementAt(3 * k).y, at.y(), 1e-9) << k;
    }
    EXPECT_EQ(chart.line->pen(), cpuLinePen());
    // The domain ends at the last sample: it sits at the right edge, the first two before it.
    EXPECT_EQ(chart.last->points(), QList<QPointF>{QPointF(0, history.last().cpu)});
    // x counts seconds back from the last sample: three samples one second apart lie at -2, -1 and
    // 0, on an axis from -90 to 0.
    EXPECT_EQ(chart.areaLine->points().first().x(), -2);
    EXPECT_EQ(chart.x->min(), -90);
    EXPECT_EQ(chart.x->max(), 0);
    EXPECT_EQ(menu.block->headerValue()->text(), MenuMetrics::headerText(metrics->cpuPercent()));
}

// The 50 % rule is drawn in the hairline of the appearance in force, also after a switch while
// the block is open.
TEST_F(MenuMetricsTest, TheMidRuleFollowsAnAppearanceChange) {
    // The override outlives the test, so the guard lifts it even when an assertion returns early.
    const auto unpin = qScopeGuard([] { Appearance::setOverride(std::nullopt); });
    Appearance::setOverride(Appearance::Mode::light);
    const QColor light = Theme::hairline().resolved();
    Window menu(*metrics);
    menu.window->show();
    // The same series is kept across the switches, so its pen has to change in place, without the
    // window being reopened.
    const QLineSeries* mid = menu.block->chart().mid;
    EXPECT_EQ(mid->pen().color(), light);

    Appearance::setOverride(Appearance::Mode::dark);
    const QColor dark = Theme::hairline().resolved();
    // With equal colours the checks below would pass without any change of pen.
    ASSERT_NE(dark, light);
    EXPECT_EQ(mid->pen().color(), dark);
    // Recolouring must keep the dash pattern.
    EXPECT_EQ(mid->pen().dashPattern(), QList<qreal>({3, 3}));
    Appearance::setOverride(Appearance::Mode::light);
    EXPECT_EQ(mid->pen().color(), light);
}

} // namespace
