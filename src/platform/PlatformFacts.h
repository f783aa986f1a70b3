#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Static facts of the machine. On macOS: the process information (operating-system version,
// physical memory, processor counts) and sysctlbyname.
class PlatformFacts {
public:
    struct Version {
        int major = 0;
        int minor = 0;
        int patch = 0;
        bool operator==(const Version&) const = default;
    };

    virtual ~PlatformFacts() = default;

    virtual Version osVersion() const = 0;
    virtual quint64 physicalMemory() const = 0;
    // Configured processors; some hypervisors report far more than are online.
    virtual int processorCount() const = 0;
    // Processors online and usable now.
    virtual int activeProcessorCount() const = 0;
    // The raw bytes of a system control value by name; nothing when it is unknown.
    virtual std::optional<QByteArray> sysctl(const QString& name) const = 0;

    // The facts in use: this machine's unless a test installed others. setCurrent(nullptr)
    // goes back to this machine's. The caller keeps ownership.
    static const PlatformFacts& current();
    static void setCurrent(const PlatformFacts* facts);
};
