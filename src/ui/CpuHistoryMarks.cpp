#include "ui/CpuHistoryMarks.h"

#include "ui/Theme.h"

#include <QAreaSeries>
#include <QLineSeries>
#include <QSplineSeries>

CpuHistoryMarks cpuHistoryMarks(const QList<MetricPoint>& points) {
    CpuHistoryMarks marks;
    marks.areaLine = new QLineSeries;
    marks.line = new QSplineSeries;
    for (const MetricPoint& point : points) {
        const QPointF xy(qreal(point.time.toMSecsSinceEpoch()), point.cpu);
        marks.areaLine->append(xy);
        marks.line->append(xy);
    }
    marks.area = new QAreaSeries(marks.areaLine);
    // The area never owns its boundary line; it goes with the area.
    QObject::connect(marks.area, &QObject::destroyed, marks.areaLine, &QObject::deleteLater);
    marks.area->setName(QStringLiteral("CPU"));
    marks.line->setName(QStringLiteral("CPU"));

    QLinearGradient fill(QPointF(0, 0), QPointF(0, 1));
    fill.setCoordinateMode(QGradient::ObjectBoundingMode);
    QColor top = Theme::accent(), bottom = Theme::accent();
    top.setAlphaF(0.22f);
    bottom.setAlphaF(0.02f);
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    marks.area->setBrush(fill);
    marks.area->setPen(Qt::NoPen);

    QPen pen(Theme::accent(), 1.5);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    marks.line->setPen(pen);
    return marks;
}
