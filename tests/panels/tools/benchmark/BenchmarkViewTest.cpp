#include "panels/tools/benchmark/BenchmarkView.h"
#include "monitoring/benchmark/BenchmarkEngineFixture.h"
#include "panels/tools/benchmark/BenchmarkBarChart.h"
#include "panels/tools/benchmark/BenchmarkLogic.h"
#include "panels/tools/benchmark/BenchmarkTimeline.h"
#include "ui/Card.h"
#include "ui/Divider.h"
#include "ui/LinkButton.h"
#include "ui/Pill.h"
#include "ui/SidewaysScroll.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/ToggleSwitch.h"

#include <QComboBox>
#include <QFile>
#include <QFontMetricsF>
#include <QLineSeries>
#include <QMap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUuid>

namespace {

using Trigger = BenchmarkRecord::Trigger;

// The real engine on stub measurements and a set clock, in a home of its own, under a panel
// shown offscreen.
class BenchmarkViewTest : public BenchmarkEngineTest {
protected:
    ~BenchmarkViewTest() override { views.clear(); }

    BenchmarkView& show(BenchmarkEngine& e) {
        views.push_back(std::make_unique<BenchmarkView>(
            e, DateTexts(QLocale(QStringLiteral("en_US")), QTimeZone::utc())));
        BenchmarkView& v = *views.back();
        v.setAttribute(Qt::WA_DontShowOnScreen);
        v.resize(900, 1400);
        v.show();
        return v;
    }

    // Lets the queued render run.
    static void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    static bool shown(const QWidget* w) { return !w->isHidden(); }

    static QStringList pills(const BenchmarkView& v) {
        QStringList texts;
        for (const BenchmarkView::MetricRowWidgets& row : v.metricRows())
            texts << (shown(row.pill) ? row.pill->text() : QStringLiteral("-"));
        return texts;
    }

    // Clicks Run and waits for the result.
    void runOnce(BenchmarkView& v) {
        const qsizetype before = engine->history().size();
        v.runButton()->click();
        ASSERT_TRUE(
            awaitCondition([&] { return !engine->isRunning() && engine->history().size() > before; }));
        settle();
    }

    // `count` results labelled as the engine labels them, each single-core score one above the
    // one before, from `first`'s scores.
    static QList<BenchmarkResult> manyResults(int count, const BenchmarkResult& first) {
        QList<BenchmarkResult> results;
        for (int i = 0; i < count; ++i) {
            BenchmarkResult r = first;
            r.id = i + 1;
            r.label = i == 0   ? QStringLiteral("Baseline")
                      : i == 1 ? QStringLiteral("After tweaks")
                               : QStringLiteral("Run %1").arg(i + 1);
            r.singleCore += i;
            results << r;
        }
        return results;
    }

    std::vector<std::unique_ptr<BenchmarkView>> views;
};

TEST_F(BenchmarkViewTest, RunsClearAndClearHistoryAsOneSession) {
    BenchmarkEngine& e = make();
    BenchmarkView& v = show(e);

    // No results.
    EXPECT_EQ(v.runButton()->text(), QStringLiteral("Run Baseline"));
    EXPECT_TRUE(shown(v.hintLabel()));
    EXPECT_FALSE(v.clearButton()->isEnabled());
    EXPECT_FALSE(shown(v.overallCard()));
    EXPECT_FALSE(shown(v.breakdownCard()));
    EXPECT_FALSE(shown(v.timelineCard()));

    // One run: the hint stays, one bar, no gain, no pills.
    runOnce(v);
    EXPECT_EQ(v.runButton()->text(), QStringLiteral("Run After tweaks"));
    EXPECT_TRUE(shown(v.hintLabel()));
    EXPECT_TRUE(shown(v.overallCard()));
    EXPECT_EQ(v.barChart()->bars(), (QList<BenchmarkBarChart::Bar>{{QStringLiteral("Baseline"), 565.0}}));
    EXPECT_FALSE(shown(v.gainRow()));
    EXPECT_EQ(pills(v), (QStringList{QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"),
                                     QStringLiteral("-")}));
    EXPECT_TRUE(v.clearButton()->isEnabled());

    // Two: no hint, the gain and the pills.
    scores = {11.0, 50.0, 20'000.0, 990.0};
    runOnce(v);
    EXPECT_FALSE(shown(v.hintLabel()));
    ASSERT_TRUE(shown(v.gainRow()));
    EXPECT_EQ(v.gainLabel()->fullText(), QStringLiteral("+0.6% overall vs baseline"));
    EXPECT_EQ(v.gainLabel()->color(), DynamicColor(Theme::accent()));
    EXPECT_EQ(pills(v), (QStringList{QStringLiteral("+10%"), QStringLiteral("+0%"), QStringLiteral("+0%"),
                                     QStringLiteral("-1%")}));
    EXPECT_FALSE(v.metricRows()[3].pill->prominent());
    EXPECT_EQ(v.runButton()->text(), QStringLiteral("Run 3"));

    // A third run's result carries the bare label.
    runOnce(v);
    EXPECT_EQ(e.results().last().label, QStringLiteral("Run 3"));
    ASSERT_EQ(v.metricRows()[0].values.size(), 3);
    EXPECT_EQ(v.metricRows()[0].labels[2]->fullText(), QStringLiteral("Run 3"));

    // A held run: Running…, both buttons off, the bar and the task in place of the hint.
    holding = true;
    v.runButton()->click();
    ASSERT_TRUE(awaitCondition([&] { return v.runButton()->text() == QStringLiteral("Running…"); }));
    EXPECT_FALSE(v.runButton()->isEnabled());
    EXPECT_FALSE(v.clearButton()->isEnabled());
    EXPECT_TRUE(shown(v.progressBlock()));
    EXPECT_EQ(v.progressBar()->height(), 6) << "the thin linear bar, no framed box";
    EXPECT_EQ(v.taskLabel()->fullText(), e.currentTask());
    EXPECT_FALSE(e.currentTask().isEmpty());
    EXPECT_FALSE(shown(v.hintLabel()));
    holding = false;
    gate.release();
    ASSERT_TRUE(awaitCondition([&] {
        settle();
        return !e.isRunning() && !shown(v.progressBlock());
    }));

    // Clear: both cards go, Run Baseline is back, the timeline stays as it was.
    const QList<BenchmarkRecord> history = v.timeline()->records();
    v.clearButton()->click();
    settle();
    EXPECT_FALSE(shown(v.overallCard()));
    EXPECT_FALSE(shown(v.breakdownCard()));
    EXPECT_EQ(v.runButton()->text(), QStringLiteral("Run Baseline"));
    EXPECT_TRUE(shown(v.timelineCard()));
    EXPECT_EQ(v.timeline()->records(), history);

    // Clear then Run in the same turn: the label is read at the click.
    runOnce(v);
    v.clearButton()->click();
    v.runButton()->click();
    ASSERT_TRUE(awaitCondition([&] { return !e.isRunning() && e.results().size() == 1; }));
    EXPECT_EQ(e.results()[0].label, QStringLiteral("Baseline"));
    settle();

    // Clear history: the timeline card goes at once, the overall card stays.
    v.clearHistoryButton()->click();
    settle();
    EXPECT_FALSE(shown(v.timelineCard()));
    EXPECT_TRUE(shown(v.overallCard()));
}

TEST_F(BenchmarkViewTest, ARunGoesOnWhenThePanelIsLeft) {
    BenchmarkEngine& e = make();
    holding = true;
    {
        BenchmarkView& first = show(e);
        first.runButton()->click();
        ASSERT_TRUE(e.isRunning());
        views.clear();
    }
    settle();
    BenchmarkView& second = show(e);
    EXPECT_EQ(second.runButton()->text(), QStringLiteral("Running…"));
    EXPECT_TRUE(shown(second.progressBlock()));
    holding = false;
    gate.release();
    ASSERT_TRUE(awaitCondition([&] {
        settle();
        return !e.isRunning() && !shown(second.progressBlock());
    }));
    EXPECT_EQ(e.results().size(), 1);
    EXPECT_EQ(e.history().size(), 1);
    EXPECT_EQ(second.barChart()->bars().size(), 1);
    EXPECT_EQ(second.recentRows().size(), 1);
}

TEST_F(BenchmarkViewTest, ScheduleControlsWriteOnlyRealChanges) {
    load = 6.0; // a due check waits and leaves a note
    BenchmarkEngine& e = make();
    BenchmarkView& v = show(e);
    EXPECT_FALSE(shown(v.scheduleDetails()));

    QTest::mouseClick(v.dailySwitch(), Qt::LeftButton);
    EXPECT_TRUE(settings().boolValue(QStringLiteral("benchmark.daily"), false));
    settle();
    EXPECT_TRUE(v.dailySwitch()->isOn());
    EXPECT_TRUE(shown(v.scheduleDetails()));
    EXPECT_EQ(v.hourPicker()->currentText(), QStringLiteral("12:00"));
    EXPECT_TRUE(shown(v.nextDueLabel()));
    EXPECT_TRUE(v.nextDueLabel()->fullText().startsWith(QStringLiteral("Next: ")));
    EXPECT_FALSE(shown(v.noteRow()));

    // Another hour writes it and clears the note at once.
    e.setDailyHour(9);
    ASSERT_TRUE(await(BenchmarkEngineTestAccess::checkSchedule(e)));
    settle();
    ASSERT_TRUE(shown(v.noteRow()));
    EXPECT_EQ(v.noteLabel()->fullText(), *e.scheduleNote());
    v.hourPicker()->setCurrentIndex(7);
    emit v.hourPicker()->activated(7);
    EXPECT_EQ(settings().intValue(QStringLiteral("benchmark.dailyHour"), -1), 7);
    settle();
    EXPECT_FALSE(shown(v.noteRow()));
    EXPECT_EQ(v.hourPicker()->currentIndex(), 7);

    // The shown hour again writes nothing.
    QFile file(settings().filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    int changes = 0;
    QObject::connect(&e, &BenchmarkEngine::changed, [&] { ++changes; });
    emit v.hourPicker()->activated(7);
    settle();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(changes, 0);
}

TEST_F(BenchmarkViewTest, NoRenderWritesASetting) {
    Defaults s = settings();
    s.setBool(QStringLiteral("benchmark.daily"), true);
    s.setString(QStringLiteral("benchmark.lastAttemptDay"), QStringLiteral("2025-03-05T08:00:00Z"));
    BenchmarkEngine& e = make();
    BenchmarkView& v = show(e);
    runOnce(v);
    e.setDailyEnabled(false);
    settle();
    e.setDailyEnabled(true);
    settle();
    EXPECT_EQ(settings().stringValue(QStringLiteral("benchmark.lastAttemptDay")),
              QStringLiteral("2025-03-05T08:00:00Z"));
    EXPECT_EQ(settings().intValue(QStringLiteral("benchmark.dailyHour"), -1), -1);
}

TEST_F(BenchmarkViewTest, ClearHistoryStraightAfterARunLeavesNoFile) {
    BenchmarkEngine& e = make();
    BenchmarkView& v = show(e);
    v.runButton()->click();
    ASSERT_TRUE(awaitCondition([&] { return !e.isRunning(); }));
    // The run's save is queued; the delete goes behind it.
    v.clearHistoryButton()->click();
    flushHistoryWorker();
    EXPECT_FALSE(QFile::exists(BenchmarkHistoryStore::url()));
    BenchmarkEngine next(environment());
    EXPECT_TRUE(next.history().isEmpty());
}

TEST_F(BenchmarkViewTest, AProgressChangeRebuildsNothing) {
    BenchmarkEngine& e = make();
    BenchmarkView& v = show(e);
    for (int i = 0; i < 3; ++i)
        runOnce(v);
    const QList<QWidget*> before = v.findChildren<QWidget*>();
    const QList<QPointF> points = v.timeline()->line()->points();

    holding = true;
    v.runButton()->click();
    ASSERT_TRUE(awaitCondition([&] { return shown(v.progressBlock()); }));
    EXPECT_EQ(v.findChildren<QWidget*>(), before);
    EXPECT_EQ(v.timeline()->line()->points(), points);
    holding = false;
    gate.release();
    ASSERT_TRUE(awaitCondition([&] { return !e.isRunning(); }));
}

// The first and last runs' marks lie whole inside the plot, at any width and for one run alone.
TEST(BenchmarkTimelineTest, EndPointsAreDrawnWhole) {
    const QDateTime start(QDate(2025, 3, 1), QTime(9, 0), QTimeZone::utc());
    for (const int count : {1, 2, 12}) {
        for (const int width : {360, 700}) {
            SCOPED_TRACE(testing::Message() << count << " runs, " << width << " wide");
            BenchmarkTimeline timeline(DateTexts(QLocale(QStringLiteral("en_US")), QTimeZone::utc()));
            timeline.setAttribute(Qt::WA_DontShowOnScreen);
            timeline.resize(width, 160);
            timeline.show();
            QList<BenchmarkRecord> records;
            for (int i = 0; i < count; ++i) {
                BenchmarkRecord r;
                r.id = QUuid::createUuid();
                r.date = start.addDays(i);
                r.trigger = i % 2 ? BenchmarkRecord::Trigger::scheduled : BenchmarkRecord::Trigger::manual;
                r.singleCore = 100 + i;
                records << r;
            }
            timeline.setRecords(records);
            QCoreApplication::processEvents();
            const QRectF plot = timeline.chart()->plotArea();
            ASSERT_GT(plot.width(), 100);
            const QList<QPointF> points = timeline.line()->points();
            for (const QPointF& point : {points.first(), points.last()}) {
                const qreal x = timeline.chart()->mapToPosition(point, timeline.line()).x();
                EXPECT_GE(x - BenchmarkTimeline::markReach(), plot.left() - 0.5);
                EXPECT_LE(x + BenchmarkTimeline::markReach(), plot.right() + 0.5);
            }
        }
    }
}

// Read as areas, as a chart's symbol sizes are: a scheduled run's circle covers 26 square
// points (about 5.8 across), a manual run's diamond 44 (about 9.4 across, corner to corner).
TEST(BenchmarkTimelineTest, MarksCoverTheirSymbolAreas) {
    BenchmarkTimeline timeline(DateTexts(QLocale(QStringLiteral("en_US")), QTimeZone::utc()));
    timeline.setAttribute(Qt::WA_DontShowOnScreen);
    timeline.resize(600, 160);
    timeline.show();
    const QDateTime start(QDate(2025, 3, 1), QTime(9, 0), QTimeZone::utc());
    QList<BenchmarkRecord> records;
    for (int i = 0; i < 4; ++i) {
        BenchmarkRecord r;
        r.id = QUuid::createUuid();
        r.date = start.addDays(i);
        r.trigger = i % 2 ? BenchmarkRecord::Trigger::manual : BenchmarkRecord::Trigger::scheduled;
        r.singleCore = 57.5; // a score of 230, clear of the grid lines
        records << r;
    }
    timeline.setRecords(records);
    timeline.line()->setVisible(false); // the marks alone
    QCoreApplication::processEvents();
    QImage image(timeline.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    static_cast<QWidget&>(timeline).render(&image, QPoint(), QRegion(), QWidget::DrawChildren);

    struct Mark {
        qsizetype index;
        double area;
        double across;
    };
    for (const Mark& mark : {Mark{2, 26, 5.75}, Mark{1, 44, 9.38}}) {
        SCOPED_TRACE(mark.index);
        const QPointF centre = timeline.chart()->mapToPosition(timeline.line()->points()[mark.index]);
        // Ink of each pixel: 0 on the white ground (and on grey), 1 in the accent (245, 73, 0).
        double area = 0, widest = 0;
        for (int y = int(centre.y()) - 10; y <= int(centre.y()) + 10; ++y) {
            double row = 0;
            for (int x = int(centre.x()) - 10; x <= int(centre.x()) + 10; ++x) {
                const QRgb pixel = image.pixel(x, y);
                row += std::max(0, qRed(pixel) - qBlue(pixel)) / 245.0;
            }
            area += row;
            widest = std::max(widest, row);
        }
        EXPECT_NEAR(area, mark.area, mark.area * 0.12);
        // A pixel row through the middle falls short of a diamond's corners by up to a pixel.
        EXPECT_GE(widest, mark.across - 1.2);
        EXPECT_LE(widest, mark.across + 0.3);
    }
}

// However many results, every score and label is drawn whole over and under its bar, at the
// chart's narrowest and wider, and no two texts of a row meet.
TEST(BenchmarkBarChartTest, ScoresAndLabelsReadWholeAtAnyNumberOfBars) {
    BenchmarkBarChart chart;
    for (const int count : {1, 8, 18, 19, 40, 90}) {
        QList<BenchmarkBarChart::Bar> bars;
        for (int i = 0; i < count; ++i)
            bars << BenchmarkBarChart::Bar{i == 0   ? QStringLiteral("Baseline")
                                           : i == 1 ? QStringLiteral("After tweaks")
                                                    : QStringLiteral("Run %1").arg(i + 1),
                                           10234.7 + 111 * i};
        chart.setBars(bars);
        const int narrowest = chart.minimumSizeHint().width();
        for (const int width : {narrowest, std::max(narrowest, 620), narrowest + 300}) {
            SCOPED_TRACE(testing::Message() << count << " bars, " << width << " wide");
            const QSizeF size(width, 178);
            const QList<QRectF> barRects = chart.barRects(size);
            ASSERT_EQ(barRects.size(), count);
            for (const QRectF& bar : barRects)
                EXPECT_DOUBLE_EQ(bar.width(), BenchmarkBarChart::barWidth);
            for (const bool scores : {true, false}) {
                const QList<BenchmarkBarChart::Annotation> row =
                    scores ? chart.scoreAnnotations(size) : chart.labelAnnotations(size);
                ASSERT_EQ(row.size(), count);
                for (qsizetype i = 0; i < row.size(); ++i) {
                    const BenchmarkBarChart::Annotation& a = row[i];
                    EXPECT_EQ(a.index, i);
                    const BenchmarkBarChart::Bar& bar = bars[a.index];
                    EXPECT_EQ(a.text.toStdString(),
                              (scores ? BenchmarkLogic::wholeNumber(bar.score) : bar.label).toStdString());
                    EXPECT_EQ(a.font.pointSizeF(), Theme::font(11).pointSizeF());
                    EXPECT_LE(QFontMetricsF(a.font).horizontalAdvance(a.text), a.rect.width() + 0.01);
                    EXPECT_GE(a.rect.left(), -0.01);
                    EXPECT_LE(a.rect.right(), size.width() + 0.01);
                    EXPECT_NEAR(a.rect.center().x(), barRects[a.index].center().x(), 0.01);
                    if (i > 0) {
                        EXPECT_LE(row[i - 1].rect.right(), a.rect.left() + 0.01);
                        EXPECT_GE(barRects[i].left() - barRects[i - 1].right(), 8 - 0.01);
                    }
                }
            }
        }
    }
}

// Eighteen results in the panel: the chart keeps its 55-wide bars and every score, scrolls
// sideways with the newest bar in view, and a new run brings the newest back into view.
TEST_F(BenchmarkViewTest, ManyResultsScrollSidewaysWithTheNewestInView) {
    BenchmarkEngine& e = make();
    BenchmarkView& v = show(e);
    v.resize(900, 1400);
    QList<BenchmarkResult> results = manyResults(18, {0, {}, 10, 50, 20'000, 1'000});
    e.setResults(results);
    settle();
    BenchmarkBarChart* chart = v.barChart();
    auto* scroll = v.barScroll();
    ASSERT_EQ(chart->bars().size(), 18);
    EXPECT_GT(chart->width(), scroll->viewport()->width());
    EXPECT_EQ(chart->scoreAnnotations(chart->size()).size(), 18);
    QScrollBar* sideways = scroll->horizontalScrollBar();
    EXPECT_TRUE(sideways->isVisible());
    EXPECT_GE(scroll->height(), chart->height());
    const auto inView = [&](qsizetype index) {
        const QRectF bar = chart->barRects(chart->size())[index];
        const QRect seen(QPoint(sideways->value(), 0), scroll->viewport()->size());
        return seen.contains(bar.toAlignedRect());
    };
    EXPECT_TRUE(inView(17));
    EXPECT_FALSE(inView(0));

    // Scrolled back by the person: it stays there until the next run.
    sideways->triggerAction(QAbstractSlider::SliderToMinimum);
    settle();
    EXPECT_TRUE(inView(0));
    e.setResults(results);
    settle();
    EXPECT_TRUE(inView(0));
    results << BenchmarkResult{19, QStringLiteral("Run 19"), 40, 50, 20'000, 1'000};
    e.setResults(results);
    settle();
    EXPECT_TRUE(inView(18));
}

// Eighteen results in the panel as wide as the detail of an 880 × 620 window: the names and
// pills stay where they stood with two, every value column of the four rows is at least 74 wide
// with its value and label whole, and the columns scroll sideways together, newest in view.
TEST_F(BenchmarkViewTest, ABreakdownOfManyResultsScrollsAsOneStrip) {
    BenchmarkEngine& e = make();
    BenchmarkView& v = show(e);
    v.resize(620, 620);
    QList<BenchmarkResult> results = manyResults(18, {0, {}, 120, 900, 31'000, 2'400});
    QWidget* card = v.breakdownCard();
    const auto frame = [&](const QWidget* w) { return QRect(w->mapTo(card, QPoint(0, 0)), w->size()); };
    // The part of `w` its ancestors up to the card leave in sight, in the card's coordinates.
    const auto seen = [&](const QWidget* w) {
        QRect part = w->rect();
        for (; w != card; w = w->parentWidget())
            part = part.translated(w->pos()) & w->parentWidget()->rect();
        return part;
    };
    e.setResults(results.mid(0, 2));
    settle();
    QList<QRect> names, pills;
    for (const BenchmarkView::MetricRowWidgets& row : v.metricRows()) {
        names << frame(row.name);
        pills << frame(row.pill);
    }

    for (const qsizetype count : {18, 19}) {
        SCOPED_TRACE(count);
        if (count == 19) results << BenchmarkResult{19, QStringLiteral("Run 19"), 140, 900, 31'000, 2'400};
        e.setResults(results);
        settle();
        const QList<BenchmarkView::MetricRowWidgets>& rows = v.metricRows();
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const BenchmarkView::MetricRowWidgets& row = rows[r];
            EXPECT_EQ(frame(row.name), names[r]);
            EXPECT_EQ(frame(row.pill), pills[r]);
            EXPECT_TRUE(card->rect().contains(frame(row.pill)));
            ASSERT_EQ(row.cells.size(), count);
            for (qsizetype i = 0; i < count; ++i) {
                EXPECT_GE(row.cells[i]->width(), 74);
                // One strip: a run's column stands at the same place in every row.
                EXPECT_EQ(frame(row.cells[i]).left(), frame(rows[0].cells[i]).left());
                for (const TextLabel* text : {row.values[i], row.labels[i]}) {
                    EXPECT_EQ(text->shownText(), text->fullText());
                    EXPECT_EQ(text->shownScale(), 1.0);
                }
            }
            // The newest is seen whole, the first is scrolled out, names and pills are not.
            EXPECT_EQ(seen(row.cells.last()), frame(row.cells.last()));
            EXPECT_TRUE(seen(row.cells.first()).isEmpty());
            EXPECT_EQ(seen(row.name), frame(row.name));
        }
    }

    // The three rules between the rows run unbroken from the names across the strip to the pills.
    QMap<int, QList<QRect>> rules; // by height in the card
    for (const Divider* rule : card->findChildren<Divider*>()) {
        const QRect part = seen(rule);
        if (!part.isEmpty()) rules[part.top()] << part;
    }
    EXPECT_EQ(rules.size(), 3);
    for (QList<QRect>& parts : rules) {
        std::sort(parts.begin(), parts.end(),
                  [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
        EXPECT_EQ(parts.first().left(), frame(v.metricRows()[0].name).left());
        EXPECT_EQ(parts.last().right(), frame(v.metricRows()[0].pill).right());
        for (qsizetype i = 1; i < parts.size(); ++i)
            EXPECT_EQ(parts[i].left(), parts[i - 1].right() + 1);
    }

    // Scrolled back by the person, all four rows show the first run.
    v.breakdownStrip()->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    settle();
    for (const BenchmarkView::MetricRowWidgets& row : v.metricRows())
        EXPECT_EQ(seen(row.cells.first()), frame(row.cells.first()));
}

} // namespace
