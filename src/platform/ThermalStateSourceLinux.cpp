/*
 * Reduces the temperatures and trip points under sysfs to one thermal step and keeps it in an
 * atomic, so readers neither lock nor touch files. The constructor takes the first reading itself;
 * after that an optional thread calls poll() once per interval. poll() signals only when the step
 * differs from the stored one, and hands the signal to the thread the object lives on. The mutex
 * guards starting and stopping, not the readings.
 */
#include "platform/ThermalStateSourceLinux.h"

#include "platform/SignalStack.h"
#include "platform/SysfsRead.h"

#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QThread>

namespace {

// An unreadable file and a value that is not a whole number give the same empty result, so callers
// need one test.
std::optional<qint64> readMillidegrees(const QString& path) {
    const auto value = SysfsRead::value(path);
    if (!value) return std::nullopt;
    bool ok = false;
    const qint64 n = value->toLongLong(&ok);
    if (!ok) return std::nullopt;
    return n;
}

int stepOfTripType(const QByteArray& type) {
    if (type == "active") return ThermalStateSource::Fair;
    if (type == "passive") return ThermalStateSource::Serious;
    if (type == "hot" || type == "critical") return ThermalStateSource::Critical;
    return ThermalStateSource::Nominal;
}

int zoneState(const QString& zone) {
    const auto temp = readMillidegrees(zone + QStringLiteral("/temp"));
    if (!temp) return ThermalStateSource::Nominal;
    int step = ThermalStateSource::Nominal;
    for (const QString& typeFile : SysfsRead::entries(zone)) {
        if (!typeFile.startsWith(QLatin1String("trip_point_")) || !typeFile.endsWith(QLatin1String("_type")))
            continue;
        // The array size of "_type" includes the terminating zero, hence the minus one.
        // "trip_point_0_type" becomes "trip_point_0", from which the matching "_temp" name is
        // built.
        const QString base = typeFile.chopped(int(sizeof("_type") - 1));
        const auto type = SysfsRead::value(zone + QLatin1Char('/') + typeFile);
        const auto trip = readMillidegrees(zone + QLatin1Char('/') + base + QStringLiteral("_temp"));
        if (!type || !trip) continue;
        // Takes the maximum because files need not come in order of severity. At 85000, a passive
        // trip at 80000 counts and a critical one at 100000 does not, so the step is Serious.
        if (*temp >= *trip) step = std::max(step, stepOfTripType(*type));
    }
    return step;
}

} // namespace

ThermalStateSourceLinux::ThermalStateSourceLinux() : ThermalStateSourceLinux(Options{}) {}

ThermalStateSourceLinux::ThermalStateSourceLinux(const Options& options)
    : m_root(options.root), m_interval(options.interval) {
    // Read before the thread starts, so state() has a real answer as soon as the object exists.
    m_state.store(readState(m_root), std::memory_order_release);
    if (options.poll) startPolling();
}

ThermalStateSourceLinux::~ThermalStateSourceLinux() {
    {
        // Setting the flag under the mutex keeps it from falling between the thread's test and its
        // wait, where the wake-up would be lost and the join would last a whole interval. The join
        // must come before the members go, since the thread uses them.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

int ThermalStateSourceLinux::readState(const QString& root) {
    const QString base = QDir(root).filePath(QStringLiteral("sys/class/thermal"));
    int step = Nominal;
    for (const QString& zone : SysfsRead::entries(base))
        if (zone.startsWith(QLatin1String("thermal_zone")))
            step = std::max(step, zoneState(base + QLatin1Char('/') + zone));
    return step;
}

void ThermalStateSourceLinux::poll() {
    const int next = readState(m_root);
    // Storing and comparing in one step means that two overlapping polls that find the same new
    // step signal it once.
    if (m_state.exchange(next, std::memory_order_acq_rel) == next) return;
    if (QThread::currentThread() == thread()) {
        emit changed();
        return;
    }
    // Queued to the source's own thread; dropped by Qt if the source is gone by then.
    QMetaObject::invokeMethod(
        this, [this] { emit changed(); }, Qt::QueuedConnection);
}

void ThermalStateSourceLinux::startPolling() {
    std::lock_guard lock(m_mutex);
    // Assigning to a std::thread that is still joinable ends the program, so a second call does
    // nothing.
    if (m_thread.joinable() || m_stop) return;
    m_thread = std::thread([this] { run(); });
}

void ThermalStateSourceLinux::run() {
    SignalStack::ensureForThisThread();
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        // Returns true only when a stop was asked for; a timeout returns false and leads to the
        // next reading.
        if (m_wake.wait_for(lock, m_interval, [this] { return m_stop; })) break;
        // Released so that the slow file reads do not hold up anyone who needs the mutex.
        lock.unlock();
        poll();
        lock.lock();
    }
}
