#pragma once

#include "platform/HostStats.h"

#include <QString>

// On Linux: the first "cpu" line of /proc/stat (user = user, nice = nice, system = system +
// irq + softirq + steal, idle = idle + iowait; guest time is inside user and nice already)
// and MemTotal - MemAvailable of /proc/meminfo. `root` stands for "/".
class HostStatsLinux : public HostStats {
public:
    explicit HostStatsLinux(const QString& root = QStringLiteral("/"));

    std::optional<CpuTicks> cpuTicks() const override;
    std::optional<quint64> usedMemory() const override;

private:
    QString m_stat;
    QString m_meminfo;
};
