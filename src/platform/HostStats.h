#pragma once

#include <QtGlobal>
#include <optional>

// The host's CPU load and memory use. On macOS: host_statistics (HOST_CPU_LOAD_INFO) and
// host_statistics64 (HOST_VM_INFO64) on the host's Mach port, with the host page size.
class HostStats {
public:
    // Cumulative CPU ticks since boot, all cores together.
    struct CpuTicks {
        quint64 user = 0;
        quint64 system = 0;
        quint64 idle = 0;
        quint64 nice = 0;
        bool operator==(const CpuTicks&) const = default;
    };

    virtual ~HostStats() = default;

    // Nothing when the query fails.
    virtual std::optional<CpuTicks> cpuTicks() const = 0;
    // Used memory in bytes (active + wired + compressed on macOS); nothing when the query fails.
    virtual std::optional<quint64> usedMemory() const = 0;
};
