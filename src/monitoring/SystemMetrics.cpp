#include "monitoring/SystemMetrics.h"

#include "core/SystemInfo.h"
#include "platform/GpuStatsLinux.h"
#include "platform/HostStatsLinux.h"
#include "platform/NetCountersLinux.h"
#include "platform/ThermalStateSource.h"

#include <QMetaType>
#include <QTimer>
#include <cmath>

namespace {

// A number of the statistics dictionary; nothing for text, lists and the like.
std::optional<double> numberOf(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toDouble();
    default:
        return std::nullopt;
    }
}

quint64 unsignedOf(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UShort:
        return value.toULongLong();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short: {
        const qlonglong n = value.toLongLong();
        return n < 0 ? 0 : quint64(n);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!(d > 0)) return 0;
        if (d >= 18446744073709551615.0) return std::numeric_limits<quint64>::max();
        return quint64(d);
    }
    default:
        return 0;
    }
}

// step 1's smoothing: an old value of 0 takes the reading unchanged.
double smoothed(double old, double reading) {
    return old != 0 ? old + (reading - old) * 0.5 : reading;
}

} // namespace

SystemMetrics::Environment SystemMetrics::system() {
    // The readers only read files when asked and keep nothing between reads: one set serves
    // every sampler.
    static const HostStatsLinux host;
    static const NetCountersLinux net;
    static const GpuStatsLinux gpu;
    Environment env;
    env.host = &host;
    env.net = &net;
    env.gpu = &gpu;
    env.thermal = &ThermalStateSource::current();
    env.clock = [] { return QDateTime::currentDateTimeUtc(); };
    env.memTotalBytes = SystemInfo::physicalMemory();
    return env;
}

SystemMetrics::SystemMetrics(Environment environment, QObject* parent)
    : QObject(parent), m_env(std::move(environment)), m_memTotalBytes(m_env.memTotalBytes) {}

SystemMetrics::~SystemMetrics() = default;

void SystemMetrics::addSubscriber() {
    ++m_subscribers;
    start();
}

void SystemMetrics::removeSubscriber() {
    m_subscribers = std::max<qint64>(m_subscribers - 1, 0);
    if (m_subscribers == 0 && m_timer) {
        delete m_timer;
        m_timer = nullptr;
    }
}

void SystemMetrics::start() {
    if (m_timer) return;
    m_prevTicks.reset();
    sample();
    // A child of the sampler: it goes with it, and fires only while both exist.
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &SystemMetrics::sample);
    m_timer->start();
}

void SystemMetrics::sample() {
    m_cpuPercent = smoothed(m_cpuPercent, readCPU());

    const auto [used, total] = readMemory();
    m_memUsedBytes = used;
    m_memUsedPercent = total == 0 ? 0 : double(used) / double(total) * 100;

    const auto [gpu, gpuBytes] = readGPU();
    m_gpuPercent = smoothed(m_gpuPercent, gpu);
    m_gpuInUseBytes = gpuBytes;

    std::optional<NetCounters::Ports> ports = readNetworkBytes();
    const QDateTime now = m_env.clock();
    if (!ports) {
        // No interface list: the rates stay and the next good reading starts afresh, so the
        // whole counter never shows up as one second's traffic.
        m_prevNetSample.reset();
    } else {
        if (m_prevNetSample) {
            const double dt = double(m_prevNetSample->time.msecsTo(now)) / 1000.0;
            if (dt > 0) {
                // Only ports in both samples count: one that vanished or came back would move
                // the sums by its whole counter.
                NetCounters::Totals before;
                NetCounters::Totals after;
                for (auto port = ports->cbegin(); port != ports->cend(); ++port) {
                    const auto previous = m_prevNetSample->ports.constFind(port.key());
                    if (previous == m_prevNetSample->ports.cend()) continue;
                    before.rx += previous->rx;
                    before.tx += previous->tx;
                    after.rx += port->rx;
                    after.tx += port->tx;
                }
                // A sum that fell (a counter wrapped) keeps its rate.
                if (after.rx >= before.rx) m_netDownKBps = double(after.rx - before.rx) / dt / 1024;
                if (after.tx >= before.tx) m_netUpKBps = double(after.tx - before.tx) / dt / 1024;
            }
        }
        m_prevNetSample = NetSample{now, std::move(*ports)};
    }

    const int state = m_env.thermal->state();
    m_thermalStep = (state >= 1 && state <= 3) ? double(state) : 0;

    m_history.append(MetricPoint{m_tick, now, m_cpuPercent, m_memUsedPercent, m_gpuPercent, m_netDownKBps,
                                 m_netUpKBps, m_thermalStep});
    if (m_history.size() > capacity) m_history.remove(0, m_history.size() - capacity);
    ++m_tick;
    emit changed();
}

double SystemMetrics::readCPU() {
    const std::optional<HostStats::CpuTicks> ticks = m_env.host->cpuTicks();
    if (!ticks) return m_cpuPercent;
    if (!m_prevTicks) {
        m_prevTicks = ticks;
        return 0;
    }
    const HostStats::CpuTicks& prev = *m_prevTicks;
    // A counter that went down (a 32-bit counter wrapped) re-bases, as no elapsed tick does.
    if (ticks->user < prev.user || ticks->system < prev.system || ticks->idle < prev.idle ||
        ticks->nice < prev.nice) {
        m_prevTicks = ticks;
        return m_cpuPercent;
    }
    const quint64 dUser = ticks->user - prev.user;
    const quint64 dSystem = ticks->system - prev.system;
    const quint64 dIdle = ticks->idle - prev.idle;
    const quint64 dNice = ticks->nice - prev.nice;
    const double total = double(dUser) + double(dSystem) + double(dIdle) + double(dNice);
    const double busy = double(dUser) + double(dSystem) + double(dNice);
    m_prevTicks = ticks;
    if (total == 0) return m_cpuPercent;
    return busy / total * 100;
}

std::pair<quint64, quint64> SystemMetrics::readMemory() {
    const std::optional<quint64> used = m_env.host->usedMemory();
    return {used ? *used : m_memUsedBytes, m_memTotalBytes};
}

std::pair<double, quint64> SystemMetrics::readGPU() {
    const auto cards = m_env.gpu->accelerators();
    if (!cards) return {0, 0};
    for (const std::optional<QVariantMap>& stats : *cards) {
        if (!stats) continue;
        double utilisation = numberOf(stats->value(QStringLiteral("Device Utilization %"))).value_or(0);
        const quint64 inUse = unsignedOf(stats->value(QStringLiteral("In use system memory")));
        // NaN fails both tests below, so it is caught here first.
        if (std::isnan(utilisation) || utilisation <= 0) utilisation = 0;
        if (utilisation > 100) utilisation = 100;
        return {utilisation, inUse};
    }
    return {0, 0};
}

std::optional<NetCounters::Ports> SystemMetrics::readNetworkBytes() {
    return m_env.net->counters();
}
