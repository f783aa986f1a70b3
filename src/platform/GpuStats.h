#pragma once

#include <QList>
#include <QVariantMap>
#include <optional>

// The GPU's statistics. On macOS: the IOKit services of class "AGXAccelerator" (default main
// port), each one's registry property "PerformanceStatistics".
class GpuStats {
public:
    virtual ~GpuStats() = default;

    // One entry per accelerator, in order: its statistics, or nothing when the property is
    // missing or not a dictionary with text keys. Nothing at all when the request fails.
    virtual std::optional<QList<std::optional<QVariantMap>>> accelerators() const = 0;
};
