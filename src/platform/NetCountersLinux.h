#pragma once

#include "platform/NetCounters.h"

#include <QString>

// On Linux: the interfaces of /sys/class/net that have a "device" link (physical ports, wired
// or wireless; not lo, bridges or veths), from statistics/rx_bytes and tx_bytes. A port whose
// counter does not read is left out. `root` stands for "/".
class NetCountersLinux : public NetCounters {
public:
    explicit NetCountersLinux(const QString& root = QStringLiteral("/"));
    std::optional<Ports> counters() const override;

private:
    QString m_base;
};
