#pragma once

#include "monitoring/MetricPoint.h"

#include <QList>
#include <QPointF>

class QAreaSeries;
class QLineSeries;
class QPainterPath;
class QPen;

// The chart content of a CPU history: x is each point's time (milliseconds since the epoch, for
// a date-time axis), y its CPU percentage. An area under the points filled with the accent
// fading down, and a smooth accent line through them. The caller adds both series to its chart,
// which then owns them.
struct CpuHistoryMarks {
    QAreaSeries* area = nullptr; // straight segments; its upper line is `areaLine`
    QLineSeries* areaLine = nullptr;
    QLineSeries* line = nullptr; // `smoothCpuLine` of the points
};

CpuHistoryMarks cpuHistoryMarks(const QList<MetricPoint>& points);
// The marks' parts on their own: the area under `upper` (which goes with it), and the line's pen.
QAreaSeries* cpuHistoryArea(QLineSeries* upper);
QPen cpuLinePen();

// The smooth line through `samples` (x increasing), traced in `steps` straight pieces between
// each two samples, so that sample i is point i * steps. Between two samples it is a cubic
// whose tangents are the cardinal ones of tension 0.5, limited so that the curve never leaves
// the range of the two samples (a flat stretch stays flat, a peak does not overshoot) and never
// turns back in x. The charting library's own spline overshoots into loops between samples.
constexpr int kCpuLineSteps = 8;
QList<QPointF> smoothCpuLine(const QList<QPointF>& samples, int steps = kCpuLineSteps);
// The same curve as its cubics, one between each two samples, for a painter to stroke whole: a
// path whose element 3k is sample k. Where two samples have room between them, piece k
// evaluated at t = s / steps gives point k * steps + s of `smoothCpuLine`.
QPainterPath smoothCpuPath(const QList<QPointF>& samples);
