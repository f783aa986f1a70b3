#include "ui/CpuHistoryMarks.h"
#include "ui/Theme.h"

#include <QAreaSeries>
#include <QCoreApplication>
#include <QLineSeries>
#include <QPointer>
#include <QSplineSeries>
#include <gtest/gtest.h>
#include <memory>

TEST(CpuHistoryMarks, areaAndSmoothLineThroughEveryPoint) {
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1765800000);
    QList<MetricPoint> points;
    for (int i = 0; i < 90; ++i)
        points.append(MetricPoint{100 + i, start.addSecs(i), double(i % 7) * 10, 0, 0, 0, 0, 0});
    const CpuHistoryMarks marks = cpuHistoryMarks(points);
    std::unique_ptr<QAreaSeries> area(marks.area);
    std::unique_ptr<QSplineSeries> line(marks.line);
    ASSERT_NE(marks.areaLine, nullptr);
    EXPECT_EQ(marks.area->upperSeries(), marks.areaLine);
    EXPECT_EQ(marks.area->lowerSeries(), nullptr); // down to zero
    for (QXYSeries* series : {static_cast<QXYSeries*>(marks.areaLine), static_cast<QXYSeries*>(marks.line)}) {
        ASSERT_EQ(series->count(), 90);
        EXPECT_EQ(series->at(0), QPointF(qreal(start.toMSecsSinceEpoch()), 0));
        EXPECT_EQ(series->at(89), QPointF(qreal(start.addSecs(89).toMSecsSinceEpoch()), 50));
    }
    EXPECT_EQ(marks.line->pen().color(), Theme::accent());
    EXPECT_EQ(marks.line->pen().widthF(), 1.5);
    const QGradient* fill = marks.area->brush().gradient();
    ASSERT_NE(fill, nullptr);
    EXPECT_NEAR(fill->stops().first().second.alphaF(), 0.22, 0.01);
    EXPECT_NEAR(fill->stops().last().second.alphaF(), 0.02, 0.01);

    QPointer<QLineSeries> boundary(marks.areaLine);
    area.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(boundary.isNull());

    const CpuHistoryMarks empty = cpuHistoryMarks({});
    std::unique_ptr<QAreaSeries> emptyArea(empty.area);
    std::unique_ptr<QSplineSeries> emptyLine(empty.line);
    EXPECT_EQ(empty.line->count(), 0);
}
