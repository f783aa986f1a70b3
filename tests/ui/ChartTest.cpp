/*
 * Checks how CPU samples become chart series and how the smoothed curve behaves. cpuHistoryMarks()
 * puts the samples into an area's upper line and a separate smoothed line; smoothCpuLine() gives
 * the curve as traced points, smoothCpuPath() gives it as cubic Bézier segments. The tests hold
 * these forms against each other and against the samples: the curve meets each sample, never
 * overshoots between two of them and never runs back in time. Empty and single-sample input is
 * covered too.
 */
#include "ui/CpuHistoryMarks.h"
#include "ui/Theme.h"

#include <QAreaSeries>
#include <QCoreApplication>
#include <QLineSeries>
#include <QPainterPath>
#include <QPointer>
#include <gtest/gtest.h>
#include <memory>

TEST(CpuHistoryMarks, areaAndSmoothLineThroughEveryPoint) {
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1765800000);
    QList<MetricPoint> points;
    // The loads repeat 0, 10, ... 60, one second apart. The last index is 89, and 89 % 7 is 5,
    // which gives the 50 expected at the end.
    for (int i = 0; i < 90; ++i)
        points.append(MetricPoint{100 + i, start.addSecs(i), double(i % 7) * 10, 0, 0, 0, 0, 0});
    const CpuHistoryMarks marks = cpuHistoryMarks(points);
    // No chart takes the series here, so the test has to delete them. areaLine gets no pointer of
    // its own because it goes away with the area, as checked below; owning it here would delete it
    // twice.
    std::unique_ptr<QAreaSeries> area(marks.area);
    std::unique_ptr<QLineSeries> line(marks.line);
    ASSERT_NE(marks.areaLine, nullptr);
    EXPECT_EQ(marks.area->upperSeries(), marks.areaLine);
    EXPECT_EQ(marks.area->lowerSeries(), nullptr); // down to zero
    ASSERT_EQ(marks.areaLine->count(), 90);
    EXPECT_EQ(marks.areaLine->at(0), QPointF(qreal(start.toMSecsSinceEpoch()), 0));
    EXPECT_EQ(marks.areaLine->at(89), QPointF(qreal(start.addSecs(89).toMSecsSinceEpoch()), 50));
    // The area keeps the raw samples, while the line on top is the smoothed form of the same
    // points.
    EXPECT_EQ(marks.line->points(), smoothCpuLine(marks.areaLine->points()));
    EXPECT_EQ(marks.line->pen().color(), Theme::accent());
    EXPECT_EQ(marks.line->pen().widthF(), 1.5);
    const QGradient* fill = marks.area->brush().gradient();
    ASSERT_NE(fill, nullptr);
    EXPECT_NEAR(fill->stops().first().second.alphaF(), 0.22, 0.01);
    EXPECT_NEAR(fill->stops().last().second.alphaF(), 0.02, 0.01);

    QPointer<QLineSeries> boundary(marks.areaLine);
    area.reset();
    // No event loop runs in the test, so a deletion posted with deleteLater() would stay pending;
    // sending those events covers both direct and deferred deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(boundary.isNull());

    const CpuHistoryMarks empty = cpuHistoryMarks({});
    std::unique_ptr<QAreaSeries> emptyArea(empty.area);
    std::unique_ptr<QLineSeries> emptyLine(empty.line);
    EXPECT_EQ(empty.line->count(), 0);
}

TEST(CpuHistoryMarks, smoothLineStaysBetweenItsSamplesAndMovesOnlyForward) {
    const QList<QList<QPointF>> shapes = {
        {{0, 0}, {1, 0}, {2, 100}, {3, 0}, {4, 0}},             // a lone spike between flat stretches
        {{0, 0}, {1, 0}, {2, 0}, {3, 100}, {4, 100}, {5, 100}}, // a step
        {{0, 10}, {1, 12}, {2, 90}, {3, 91}, {4, 5}},           // steep next to shallow
        {{0, 0}, {0.1, 80}, {5, 90}, {5.2, 0}, {9, 40}},        // uneven spacing
        {{0, 30}, {1, 30}},                                     // two samples
    };
    for (const QList<QPointF>& samples : shapes) {
        SCOPED_TRACE(samples.size());
        const QList<QPointF> line = smoothCpuLine(samples);
        // Each gap between two samples gives kCpuLineSteps points, plus one for the very first
        // sample; five samples therefore give 4 * kCpuLineSteps + 1.
        ASSERT_EQ(line.size(), (samples.size() - 1) * kCpuLineSteps + 1);
        for (qsizetype k = 0; k + 1 < samples.size(); ++k) {
            EXPECT_EQ(line[k * kCpuLineSteps], samples[k]);
            const qreal low = std::min(samples[k].y(), samples[k + 1].y());
            const qreal high = std::max(samples[k].y(), samples[k + 1].y());
            // The last step lands on the next sample, so the joins between segments are checked
            // along with their insides.
            for (int s = 1; s <= kCpuLineSteps; ++s) {
                const QPointF at = line[k * kCpuLineSteps + s];
                // Strictly greater: two points at the same x would make the line vertical, and a
                // smaller x would make it turn back.
                EXPECT_GT(at.x(), line[k * kCpuLineSteps + s - 1].x());
                // The bounds are the two neighbouring samples, not the whole range. A flat stretch
                // beside a spike must therefore stay flat; the 1e-9 only absorbs rounding.
                EXPECT_GE(at.y(), low - 1e-9) << k << " " << s;
                EXPECT_LE(at.y(), high + 1e-9) << k << " " << s;
            }
        }
    }
    // Still a curve, not the straight segments: rising into a peak, it bends above the chord.
    const QList<QPointF> line = smoothCpuLine({{0, 0}, {1, 50}, {2, 100}, {3, 50}});
    // This is the middle of the second segment, from 50 to 100, where the chord is at 75. Straight
    // interpolation would fail the 75.5.
    EXPECT_GT(line[kCpuLineSteps + kCpuLineSteps / 2].y(), 75.5);
    EXPECT_EQ(smoothCpuLine({{4, 7}}), QList<QPointF>({{4, 7}}));
}

TEST(CpuHistoryMarks, smoothPathIsTheTracedLinesCurve) {
    const QList<QList<QPointF>> shapes = {
        {{0, 0}, {1, 0}, {2, 100}, {3, 0}, {4, 0}},
        {{0, 10}, {1, 12}, {2, 90}, {3, 91}, {4, 5}},
        {{0, 0}, {0.1, 80}, {5, 90}, {5.2, 0}, {9, 40}},
        {{0, 30}, {1, 30}},
    };
    for (const QList<QPointF>& samples : shapes) {
        SCOPED_TRACE(samples.size());
        const QPainterPath path = smoothCpuPath(samples);
        const QList<QPointF> line = smoothCpuLine(samples);
        // One move to the first sample, then three elements for each cubic: two control points and
        // an end point. Five samples give 13.
        ASSERT_EQ(path.elementCount(), 1 + 3 * (samples.size() - 1));
        EXPECT_TRUE(path.elementAt(0).isMoveTo());
        for (qsizetype k = 0; k + 1 < samples.size(); ++k) {
            // Element 3k is both the end of the previous curve and the start of this one, so
            // neighbouring segments share it.
            const QPointF p0 = path.elementAt(int(3 * k)), p1 = path.elementAt(int(3 * k + 1)),
                          p2 = path.elementAt(int(3 * k + 2)), p3 = path.elementAt(int(3 * k + 3));
            EXPECT_TRUE(path.elementAt(int(3 * k + 1)).type == QPainterPath::CurveToElement);
            EXPECT_EQ(p0, samples[k]);
            EXPECT_EQ(p3, samples[k + 1]);
            for (int s = 1; s < kCpuLineSteps; ++s) {
                const qreal t = qreal(s) / kCpuLineSteps, u = 1 - t;
                // The cubic Bézier formula at t. Comparing at the same t checks x as well as y, so
                // the path and the traced line must also be spaced alike; the end points were
                // compared above.
                const QPointF at = u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
                const QPointF traced = line[k * kCpuLineSteps + s];
                EXPECT_NEAR(at.x(), traced.x(), 1e-9) << k << " " << s;
                EXPECT_NEAR(at.y(), traced.y(), 1e-9) << k << " " << s;
            }
        }
    }
    // Two samples at one time: straight from one to the other.
    const QPainterPath jump = smoothCpuPath({{0, 10}, {1, 20}, {1, 80}});
    // Elements 4 and 5 are the second curve's control points. A slope over a time gap of zero is
    // undefined, so they sit on the curve's own ends, which makes it straight.
    EXPECT_EQ(QPointF(jump.elementAt(4)), QPointF(1, 20));
    EXPECT_EQ(QPointF(jump.elementAt(5)), QPointF(1, 80));
    // A single sample leaves just the move, with no curve to draw, and no samples leave an empty
    // path.
    EXPECT_EQ(smoothCpuPath({{4, 7}}).elementCount(), 1);
    EXPECT_TRUE(smoothCpuPath({}).isEmpty());
}
