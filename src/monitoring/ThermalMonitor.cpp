/*
 * Keeps the thermal state and the CPU cluster speeds current and reports through changed(). Speeds
 * arrive in two ways: sampleFrequencies() runs one command and publishReading() takes its whole
 * output, while startLive() probes for passwordless admin, launchStream() starts a run and
 * consume() gathers its lines until flushBlock() publishes them. Both ways write the same
 * clusters, reading time and error. Slow work goes through Background, and a run number or
 * generation decides whether its result still counts. A stream that ends by itself is started
 * again by streamEnded(), whereas stopLive() also cancels a start under way.
 */
#include "monitoring/ThermalMonitor.h"

#include "core/Background.h"
#include "core/CommandRunner.h"
#include "core/Log.h"
#include "core/SystemInfo.h"
#include "monitoring/PowermetricsParser.h"
#include "platform/ThermalStateSource.h"

#include <QHash>
#include <QTimer>
#include <algorithm>
#include <variant>

namespace {

const QString kCancelled = QStringLiteral("Cancelled.");
const QString kNeedsAdmin = QStringLiteral("Reading CPU frequency needs administrator access.");
const QString kNoFrequencies = QStringLiteral("Couldn't read CPU frequencies from powermetrics.");
const QString kLiveNeedsAdmin =
    QStringLiteral("Live speeds need Admin Access unlocked — powermetrics has to keep running as root.");
const QString kLiveNoStart = QStringLiteral("Couldn't start powermetrics.");

// Two clusters come out as "P0:3200/4000,E0:1000/2600": the current speed, then the maximum, both
// in MHz.
QString auditClusters(const QList<ClusterSpeed>& clusters) {
    QStringList parts;
    for (const ClusterSpeed& c : clusters)
        parts << c.name + QLatin1Char(':') + QString::number(c.currentMHz) + QLatin1Char('/') +
                     QString::number(c.maxMHz);
    return parts.join(QLatin1Char(','));
}

} // namespace

ThermalMonitor::Environment ThermalMonitor::system() {
    Environment env;
    // The one-shot reading is a read through sudo -n; behind the prompt a person answers first.
    env.admin = CommandRunner::adminRunner({kReadTimeLimit, kReadTimeLimit, kPromptTimeLimit});
    env.hasPasswordlessAdmin = &CommandRunner::hasPasswordlessAdmin;
    env.streamAdmin = &CommandRunner::streamAdmin;
    env.clock = [] { return QDateTime::currentDateTime(); };
    env.thermal = &ThermalStateSource::current();
    return env;
}

ThermalMonitor::ThermalMonitor(Environment environment, QObject* parent)
    : QObject(parent), m_env(std::move(environment)) {
    m_thermal = m_env.thermal;
    // Without a source the state stays nominal: nothing is read or heard.
    if (m_thermal) {
        // Read directly, so the starting state makes no audit entry.
        m_thermalState = m_thermal->state();
        // Queued, so the slot runs from this object's event loop even if the source emits on
        // another thread.
        m_observer = connect(m_thermal, &ThermalStateSource::changed, this,
                             &ThermalMonitor::refreshThermalState, Qt::QueuedConnection);
    }
    m_restart = new QTimer(this);
    m_restart->setSingleShot(true);
    connect(m_restart, &QTimer::timeout, this, &ThermalMonitor::startLive);
}

ThermalMonitor::~ThermalMonitor() {
    disconnect(m_observer);
}

// At one sample per 1000 ms, 900 samples last about 15 minutes. The run then ends by itself and
// streamEnded() starts the next.
QString ThermalMonitor::liveCommand() {
    return QStringLiteral("/usr/bin/powermetrics --samplers cpu_power -i 1000 -n ") +
           QString::number(kLiveSamples) + QStringLiteral(" 2>/dev/null");
}

// Gives an index that stays inside levels(): a state of 4 or -1 becomes 0 here, while stateName()
// calls it "unknown".
int ThermalMonitor::levelIndex() const {
    return (m_thermalState >= 1 && m_thermalState <= 3) ? m_thermalState : 0;
}

bool ThermalMonitor::isPassivelyCooled() {
    static const bool fanless = SystemInfo::isFanless();
    return fanless;
}

QString ThermalMonitor::stateName(int state) {
    switch (state) {
    case 0:
        return QStringLiteral("nominal");
    case 1:
        return QStringLiteral("fair");
    case 2:
        return QStringLiteral("serious");
    case 3:
        return QStringLiteral("critical");
    default:
        return QStringLiteral("unknown");
    }
}

const QList<ThermalMonitor::Level>& ThermalMonitor::levels() {
    static const QList<Level> rows = {
        {ThermalStateSource::Nominal, QStringLiteral("Nominal"),
         QStringLiteral("No heat limiting at all. Full speed is available.")},
        {ThermalStateSource::Fair, QStringLiteral("Fair"),
         QStringLiteral("Warming up. macOS trims peak speed a little; you're unlikely to feel it.")},
        {ThermalStateSource::Serious, QStringLiteral("Serious"),
         QStringLiteral("Real slowdown. Speed is cut to shed heat, and background work is deferred.")},
        {ThermalStateSource::Critical, QStringLiteral("Critical"),
         QStringLiteral("Emergency limiting. Everything is throttled hard until the Mac cools.")},
    };
    return rows;
}

// Only the audit entry depends on a real change; changed() goes out either way. The entry is
// written before m_thermalState is overwritten, because it needs the old name.
void ThermalMonitor::refreshThermalState() {
    const int state = m_thermal->state();
    if (state != m_thermalState)
        Log::audit(
            QStringLiteral("thermal.stateChange"),
            {{QStringLiteral("from"), stateName(m_thermalState)}, {QStringLiteral("to"), stateName(state)}});
    m_thermalState = state;
    emit changed();
}

// A call made during a reading starts nothing and gets Background::ready(), not that reading's
// future.
QFuture<void> ThermalMonitor::sampleFrequencies() {
    if (m_sampling) return Background::ready();
    m_sampling = true;
    emit changed();
    // Tells readings apart: if run 1 times out and run 2 begins, a late result of run 1 is
    // dropped.
    const quint64 run = ++m_sampleRun;

    // A reading that never returns would hold the card for good: give it back after the limit.
    // The command itself cannot be ended (a root run) and ends by itself.
    auto* limit = new QTimer(this);
    limit->setSingleShot(true);
    // Nothing stops this timer when the reading ends in time, so it still fires. The test below
    // then finds no reading, or a newer one, and changes nothing. A real timeout sets the error
    // but keeps the earlier clusters and their time.
    connect(limit, &QTimer::timeout, this, [this, run, limit] {
        limit->deleteLater();
        if (!m_sampling || run != m_sampleRun) return;
        m_sampleError = kNoFrequencies;
        m_sampling = false;
        emit changed();
    });
    // Connected after the give-back, so the future ends once the card is given back.
    const QFuture<void> givenBack = QtFuture::connect(limit, &QTimer::timeout);
    limit->start(m_env.sampleLimit);

    const QFuture<void> read = Background::run(
        this, [admin = m_env.admin] { return admin(kOneShotCommand); },
        [this, run](const CommandResult& result) {
            // A late result is still news unless a newer reading has started since.
            if (run == m_sampleRun) publishReading(result);
        });
    // Whichever ends first ends the reading for the caller; neither link touches the monitor.
    using First = std::variant<QFuture<void>, QFuture<void>>;
    // The empty continuation turns the pair's outcome into a plain QFuture<void>. Sync may run it
    // on whichever thread finished first, so it must not use any member.
    return QtFuture::whenAny(read, givenBack).then(QtFuture::Launch::Sync, [](const First&) {});
}

// Parsed clusters count for more than the exit code: output with frequencies is published even
// when the command exits with 1. With no clusters, exit 1 gives kNeedsAdmin and exit 0 gives
// kNoFrequencies, and the old clusters are cleared. A cancelled prompt leaves them in place.
void ThermalMonitor::publishReading(const CommandResult& result) {
    if (result.error.contains(QLatin1String("User canceled"), Qt::CaseInsensitive)) {
        m_sampleError = kCancelled;
    } else {
        const QList<ClusterSpeed> parsed = PowermetricsParser::parseClusters(result.output);
        if (!parsed.isEmpty()) {
            m_sampleError.reset();
            m_clusters = parsed;
            m_sampledAt = m_env.clock();
            Log::audit(QStringLiteral("thermal.sample"),
                       {{QStringLiteral("pressure"), stateName(m_thermalState)},
                        {QStringLiteral("clusters"), auditClusters(parsed)}},
                       Log::Outcome::ok);
        } else {
            m_sampleError = result.exitCode != 0 ? kNeedsAdmin : kNoFrequencies;
            m_clusters.clear();
        }
    }
    m_sampling = false;
    emit changed();
}

void ThermalMonitor::startLive() {
    // m_starting covers the time from the probe until the handle arrives, when m_stream is still
    // empty; without it a second call would launch a second run.
    if (m_stream || m_starting) return;
    m_restart->stop();
    m_starting = true;
    const quint64 generation = ++m_liveGeneration;
    // The probe runs sudo: never on the main thread.
    Background::run(this, m_env.hasPasswordlessAdmin, [this, generation](bool unlocked) {
        if (generation != m_liveGeneration) return Background::ready(); // stopped meanwhile
        if (!unlocked) {
            m_starting = false;
            // Stays set through stopLive(); only a later probe that finds admin unlocked clears
            // it.
            m_liveBlocked = kLiveNeedsAdmin;
            emit changed();
            return Background::ready();
        }
        m_liveBlocked.reset();
        emit changed();
        return launchStream(generation);
    });
}

QFuture<void> ThermalMonitor::launchStream(quint64 generation) {
    // Cleared before the starter runs, since the end notice may arrive at once.
    m_endedBeforeHandle = false;
    // The stream's notices come on its own threads: one sender per run carries them here in
    // order, dropped with the monitor; the generation tells stale notices apart.
    const Background::Sender send = Background::sender(this);
    std::function<void(const QString&)> onLine = [send, this, generation](const QString& text) {
        send([this, generation, text] {
            // Compared when the queued call runs, not when the line was read, so lines still
            // waiting at a stop are dropped too.
            if (generation == m_liveGeneration) consume(text);
        });
    };
    std::function<void()> onEnd = [send, this, generation] {
        send([this, generation] {
            if (generation != m_liveGeneration) return;
            // The handle comes from another thread and may arrive after the end: it ends the
            // run once stored.
            if (m_starting)
                m_endedBeforeHandle = true;
            else
                streamEnded();
        });
    };

    return Background::run(
        this,
        [starter = m_env.streamAdmin, onLine = std::move(onLine), onEnd = std::move(onEnd)]() mutable {
            // The callbacks are moved out of the task, so it can run only once.
            return starter(liveCommand(), std::move(onLine), std::move(onEnd));
        },
        [this, generation](std::shared_ptr<CommandRunner::StreamHandle> handle) {
            if (generation != m_liveGeneration) {
                // Stopped while it started: end that run.
                if (handle) handle->stop();
                return;
            }
            // Cleared before the handle is tested, so that startLive() works again after a failed
            // launch. A failure itself schedules no retry.
            m_starting = false;
            if (!handle) {
                m_liveBlocked = kLiveNoStart;
                emit changed();
                return;
            }
            m_stream = std::move(handle);
            // A steady clock keeps the restart gap right when the wall clock is changed.
            m_runStarted = std::chrono::steady_clock::now();
            m_live = true;
            m_sampleError.reset();
            emit changed();
            Log::audit(QStringLiteral("thermal.live"), {{QStringLiteral("state"), QStringLiteral("start")}});
            // Comes last because streamEnded() schedules a restart only while m_live is true.
            if (m_endedBeforeHandle) streamEnded();
        });
}

void ThermalMonitor::stopLive() {
    // Moved on before the stream is stopped, so the end notice that stopping may cause is already
    // stale and cannot trigger a restart.
    ++m_liveGeneration;
    m_starting = false;
    m_restart->stop();
    if (m_stream) {
        m_stream->stop();
        m_stream.reset();
    }
    m_blockLines.clear();
    if (m_live) {
        m_live = false;
        emit changed();
        Log::audit(QStringLiteral("thermal.live"), {{QStringLiteral("state"), QStringLiteral("stop")}});
    }
}

// A marker closes the block before it, so a sample is published only when the next one begins. The
// marker line itself is not stored.
void ThermalMonitor::consume(const QString& line) {
    if (line.contains(PowermetricsParser::kSampleMarker)) {
        flushBlock();
        return;
    }
    m_blockLines.append(line);
    // Without markers the buffer would grow without limit; at 401 lines the oldest one goes.
    if (m_blockLines.size() > kMaxBlockLines) m_blockLines.remove(0, m_blockLines.size() - kMaxBlockLines);
}

// A block without clusters leaves the last reading as it was, unlike an empty one-shot reading.
// Maxima never fall from block to block: with 4000 published and 3800 parsed, 4000 stays. A
// cluster missing from the new block is dropped.
void ThermalMonitor::flushBlock() {
    const QList<ClusterSpeed> parsed =
        PowermetricsParser::parseClusters(m_blockLines.join(QLatin1Char('\n')));
    if (!parsed.isEmpty()) {
        QHash<QString, qint64> published;
        for (const ClusterSpeed& c : m_clusters)
            published.insert(c.name, c.maxMHz);
        QList<ClusterSpeed> merged;
        for (const ClusterSpeed& c : parsed)
            merged.append(ClusterSpeed{c.name, c.currentMHz, std::max(c.maxMHz, published.value(c.name, 0))});
        m_clusters = merged;
        m_sampledAt = m_env.clock();
        m_sampleError.reset();
        emit changed();
    }
    m_blockLines.clear();
}

void ThermalMonitor::streamEnded() {
    m_stream.reset();
    if (!m_live) return;
    m_live = false;
    emit changed();
    // A tool that ends at once is started again no sooner than the gap after its own start.
    const auto ran = std::chrono::steady_clock::now() - m_runStarted;
    // With a gap of 1000 ms, a run that lasted 300 ms waits 700 more, while one that lasted
    // minutes gives a negative wait and restarts now. Each restart goes through startLive() and so
    // probes for admin again.
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(m_env.restartGap - ran);
    if (wait.count() <= 0)
        startLive();
    else
        m_restart->start(wait);
}
