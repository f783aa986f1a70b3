#pragma once

#include "monitoring/MetricPoint.h"

#include <QList>

class QAreaSeries;
class QLineSeries;
class QSplineSeries;

// The chart content of a CPU history: x is each point's time (milliseconds since the epoch, for
// a date-time axis), y its CPU percentage. An area under the points filled with the accent
// fading down, and a smooth accent line through them. The caller adds both series to its chart,
// which then owns them.
struct CpuHistoryMarks {
    QAreaSeries* area = nullptr; // straight segments; its upper line is `areaLine`
    QLineSeries* areaLine = nullptr;
    QSplineSeries* line = nullptr;
};

CpuHistoryMarks cpuHistoryMarks(const QList<MetricPoint>& points);
