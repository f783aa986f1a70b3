#include "ui/CpuHistoryMarks.h"

#include "ui/Theme.h"

#include <QAreaSeries>
#include <QLineSeries>
#include <QPainterPath>
#include <QtMath>
#include <vector>

namespace {

// The tangent at each sample (dy/dx): the cardinal ones of tension 0.5, level where the samples
// turn or stay flat, and scaled down where they would bulge the cubic past its two samples.
std::vector<qreal> cpuLineTangents(const QList<QPointF>& samples) {
    const qsizetype n = samples.size();
    // Slopes of the pieces, then the tangents at the samples.
    std::vector<qreal> slope(n - 1), tangent(n);
    for (qsizetype k = 0; k + 1 < n; ++k) {
        const qreal dx = samples[k + 1].x() - samples[k].x();
        slope[k] = dx > 0 ? (samples[k + 1].y() - samples[k].y()) / dx : 0;
    }
    constexpr qreal tension = 0.5;
    tangent[0] = (1 - tension) * slope[0];
    tangent[n - 1] = (1 - tension) * slope[n - 2];
    for (qsizetype i = 1; i + 1 < n; ++i) {
        const qreal dx = samples[i + 1].x() - samples[i - 1].x();
        // Flat beside a sample or turning at it: the curve is level there.
        const bool turns = slope[i - 1] * slope[i] <= 0;
        tangent[i] = turns || dx <= 0 ? 0 : (1 - tension) * (samples[i + 1].y() - samples[i - 1].y()) / dx;
    }
    // Tangents steep against their piece would bulge past its samples: scaled down into the
    // region where the cubic stays monotone.
    for (qsizetype k = 0; k + 1 < n; ++k) {
        if (slope[k] == 0) {
            tangent[k] = tangent[k + 1] = 0;
            continue;
        }
        const qreal a = tangent[k] / slope[k], b = tangent[k + 1] / slope[k];
        const qreal length = std::hypot(a, b);
        if (length > 3) {
            tangent[k] = 3 / length * a * slope[k];
            tangent[k + 1] = 3 / length * b * slope[k];
        }
    }
    return tangent;
}

} // namespace

QList<QPointF> smoothCpuLine(const QList<QPointF>& samples, int steps) {
    const qsizetype n = samples.size();
    if (n < 2 || steps < 1) return samples;
    const std::vector<qreal> tangent = cpuLineTangents(samples);
    QList<QPointF> line;
    line.reserve((n - 1) * steps + 1);
    line.append(samples[0]);
    for (qsizetype k = 0; k + 1 < n; ++k) {
        const QPointF from = samples[k], to = samples[k + 1];
        const qreal dx = to.x() - from.x();
        for (int s = 1; s < steps; ++s) {
            if (dx <= 0) { // no room between them: the samples only, keeping every step's place
                line.append(from);
                continue;
            }
            const qreal t = qreal(s) / steps, t2 = t * t, t3 = t2 * t;
            const qreal y = (2 * t3 - 3 * t2 + 1) * from.y() + (t3 - 2 * t2 + t) * dx * tangent[k] +
                            (-2 * t3 + 3 * t2) * to.y() + (t3 - t2) * dx * tangent[k + 1];
            line.append(QPointF(from.x() + t * dx, y));
        }
        line.append(to);
    }
    return line;
}

QPainterPath smoothCpuPath(const QList<QPointF>& samples) {
    QPainterPath path;
    if (samples.isEmpty()) return path;
    path.moveTo(samples[0]);
    if (samples.size() < 2) return path;
    const std::vector<qreal> tangent = cpuLineTangents(samples);
    for (qsizetype k = 0; k + 1 < samples.size(); ++k) {
        const QPointF from = samples[k], to = samples[k + 1];
        const qreal third = (to.x() - from.x()) / 3;
        if (third <= 0) { // no room between them: straight across, as the traced line goes
            path.cubicTo(from, to, to);
            continue;
        }
        // The piece's cubic, its x linear in t, in Bezier form.
        path.cubicTo(from + QPointF(third, tangent[k] * third), to - QPointF(third, tangent[k + 1] * third),
                     to);
    }
    return path;
}

QAreaSeries* cpuHistoryArea(QLineSeries* upper) {
    auto* area = new QAreaSeries(upper);
    // The area never owns its boundary line; it goes with the area.
    QObject::connect(area, &QObject::destroyed, upper, &QObject::deleteLater);
    area->setName(QStringLiteral("CPU"));
    QLinearGradient fill(QPointF(0, 0), QPointF(0, 1));
    fill.setCoordinateMode(QGradient::ObjectBoundingMode);
    QColor top = Theme::accent(), bottom = Theme::accent();
    top.setAlphaF(0.22f);
    bottom.setAlphaF(0.02f);
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    area->setBrush(fill);
    area->setPen(Qt::NoPen);
    return area;
}

QPen cpuLinePen() {
    QPen pen(Theme::accent(), 1.5);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

CpuHistoryMarks cpuHistoryMarks(const QList<MetricPoint>& points) {
    CpuHistoryMarks marks;
    marks.areaLine = new QLineSeries;
    marks.line = new QLineSeries;
    QList<QPointF> samples;
    samples.reserve(points.size());
    for (const MetricPoint& point : points)
        samples.append(QPointF(qreal(point.time.toMSecsSinceEpoch()), point.cpu));
    marks.areaLine->append(samples);
    marks.line->append(smoothCpuLine(samples));
    marks.area = cpuHistoryArea(marks.areaLine);
    marks.line->setName(QStringLiteral("CPU"));
    marks.line->setPen(cpuLinePen());
    return marks;
}
