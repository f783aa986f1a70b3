/*
 * Returns the stored readings; both start empty, so an untouched instance reports its queries as
 * failed.
 */
#pragma once

#include "platform/HostStats.h"

// Readings a test sets by hand.
class HostStatsFake : public HostStats {
public:
    std::optional<CpuTicks> ticks;
    std::optional<quint64> used;

    std::optional<CpuTicks> cpuTicks() const override { return ticks; }
    std::optional<quint64> usedMemory() const override { return used; }
};
