#pragma once
// Reading the CPU clusters' speeds out of what powermetrics' cpu_power sampler prints.

#include "monitoring/ClusterSpeed.h"

#include <QList>
#include <QString>

namespace PowermetricsParser {

// The line that opens each sample of a streamed run.
inline const QString kSampleMarker = QStringLiteral("*** Sampled system activity");

// Each cluster with a frequency line, P clusters first, then by name; its maximum is the
// largest step of its residency line.
QList<ClusterSpeed> parseClusters(const QString& text);

} // namespace PowermetricsParser
