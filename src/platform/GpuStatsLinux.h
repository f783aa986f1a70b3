#pragma once

#include "platform/GpuStats.h"

#include <QString>

// On Linux: each amdgpu card of /sys/class/drm gives {"Device Utilization %":
// gpu_busy_percent, "In use system memory": mem_info_gtt_used}. A card whose
// device/power/runtime_status reads "suspended" is skipped, since reading it would wake the
// GPU. No such card: an empty list. `root` stands for "/".
class GpuStatsLinux : public GpuStats {
public:
    explicit GpuStatsLinux(const QString& root = QStringLiteral("/"));
    std::optional<QList<std::optional<QVariantMap>>> accelerators() const override;

private:
    QString m_base;
};
