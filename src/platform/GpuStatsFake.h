#pragma once

#include "platform/GpuStats.h"

// Accelerators a test sets by hand.
class GpuStatsFake : public GpuStats {
public:
    std::optional<QList<std::optional<QVariantMap>>> cards = QList<std::optional<QVariantMap>>{};

    std::optional<QList<std::optional<QVariantMap>>> accelerators() const override { return cards; }
};
