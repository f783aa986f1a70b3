#pragma once

#include "monitoring/MetricPoint.h"
#include "platform/HostStats.h"
#include "platform/NetCounters.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <functional>
#include <optional>
#include <utility>

class GpuStats;
class QTimer;
class ThermalStateSource;

// The once-a-second sampler of CPU, memory, GPU, network and thermal step, with a rolling
// history. Samples only while at least one view that shows live metrics is on screen. Main
// thread only; writes no file, log line or audit event.
class SystemMetrics : public QObject {
    Q_OBJECT
public:
    // Everything a sample reads; the caller keeps ownership of the readers. system() gives this
    // machine's readers (kept for the whole run), its clock and its memory size.
    struct Environment {
        const HostStats* host = nullptr;
        const NetCounters* net = nullptr;
        const GpuStats* gpu = nullptr;
        const ThermalStateSource* thermal = nullptr;
        std::function<QDateTime()> clock; // in UTC
        quint64 memTotalBytes = 0;
    };
    static Environment system();

    explicit SystemMetrics(Environment environment = system(), QObject* parent = nullptr);
    ~SystemMetrics() override;

    // ---- published ----
    double cpuPercent() const { return m_cpuPercent; }
    quint64 memUsedBytes() const { return m_memUsedBytes; }
    double memUsedPercent() const { return m_memUsedPercent; }
    double gpuPercent() const { return m_gpuPercent; }
    quint64 gpuInUseBytes() const { return m_gpuInUseBytes; }
    double thermalStep() const { return m_thermalStep; }
    double netDownKBps() const { return m_netDownKBps; }
    double netUpKBps() const { return m_netUpKBps; }
    const QList<MetricPoint>& history() const { return m_history; }

    // ---- plain ----
    quint64 memTotalBytes() const { return m_memTotalBytes; }
    qint64 tick() const { return m_tick; }
    static constexpr qint64 capacity = 90;
    qint64 subscribers() const { return m_subscribers; }

    // A metric view came on screen / left it.
    void addSubscriber();
    void removeSubscriber();

signals:
    void changed();

private:
    friend struct SystemMetricsTestAccess;

    struct NetSample {
        QDateTime time;
        NetCounters::Ports ports;
    };

    void start();
    void sample();
    double readCPU();
    std::pair<quint64, quint64> readMemory();
    std::pair<double, quint64> readGPU();
    // Each port's counters; nothing when the interface list cannot be had.
    std::optional<NetCounters::Ports> readNetworkBytes();

    Environment m_env;

    double m_cpuPercent = 0;
    quint64 m_memUsedBytes = 0;
    double m_memUsedPercent = 0;
    quint64 m_memTotalBytes = 0;
    double m_gpuPercent = 0;
    quint64 m_gpuInUseBytes = 0;
    double m_thermalStep = 0;
    double m_netDownKBps = 0;
    double m_netUpKBps = 0;
    QList<MetricPoint> m_history;
    qint64 m_tick = 0;
    QTimer* m_timer = nullptr; // present exactly while sampling
    std::optional<HostStats::CpuTicks> m_prevTicks;
    std::optional<NetSample> m_prevNetSample;
    qint64 m_subscribers = 0;
};
