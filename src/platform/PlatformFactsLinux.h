#pragma once

#include "platform/PlatformFacts.h"

// On Linux: the version of /etc/os-release (VERSION_ID), sysconf for memory and processors,
// and the two macOS control names read from their Linux equivalents:
// machdep.cpu.brand_string = "model name" of /proc/cpuinfo, hw.model = DMI product name.
class PlatformFactsLinux : public PlatformFacts {
public:
    Version osVersion() const override;
    quint64 physicalMemory() const override;
    int processorCount() const override;
    int activeProcessorCount() const override;
    std::optional<QByteArray> sysctl(const QString& name) const override;

    // The pure readings, for tests.
    static Version parseVersion(const QString& text);
    static std::optional<QByteArray> cpuModelName(const QByteArray& cpuinfo);
};
