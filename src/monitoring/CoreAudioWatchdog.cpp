/*
 * Samples the audio daemon's cumulative CPU seconds on a timer and turns two successive readings
 * into a share of one core. Each tick reads on a worker and passes the result to judge, which
 * moves the baseline, counts hot and calm samples and calls trip after enough hot ones. trip
 * checks the given-up state, the admin lock and the cooldown before it asks sudo and runs the
 * restart action. noteRestarted then drops the baseline and either reports the attempt or gives
 * up; a long enough calm spell clears the attempts.
 */
#include "monitoring/CoreAudioWatchdog.h"

#include "core/Background.h"
#include "core/CommandRunner.h"
#include "core/Log.h"
#include "core/NumberFormat.h"
#include "core/ToolText.h"
#include "tweaks/TweakEngine.h"

#include <QTimer>
#include <cmath>

namespace {

const QString kDaemon = QStringLiteral("coreaudiod");
// trip looks this key up among the engine's actions; when none carries it, no restart takes place.
const QString kAction = QStringLiteral("restart-coreaudio");

// A decimal number of a ps time piece; 0 for what does not read.
double pieceValue(QStringView piece) {
    return ToolText::decimal(piece).value_or(0);
}

} // namespace

CoreAudioWatchdog::Environment CoreAudioWatchdog::system() {
    Environment env{.settings = Defaults::standard()};
    env.readCPUSeconds = [] { return readCoreAudioCPUSeconds(kReadTimeLimit); };
    env.clock = [] { return QDateTime::currentDateTime(); };
    env.hasPasswordlessAdmin = &CommandRunner::hasPasswordlessAdmin;
    return env;
}

// Only restores the stored switch. No timer runs until start() is called, even when the switch
// reads as on.
CoreAudioWatchdog::CoreAudioWatchdog(Environment environment, QObject* parent)
    : QObject(parent), m_env(std::move(environment)) {
    m_enabled = m_env.settings.boolValue(kEnabledKey, false);
}

CoreAudioWatchdog::~CoreAudioWatchdog() = default;

// Switching on while the timer already runs keeps all counters, because start() returns at once.
// Switching off and on again clears them, which is how a user retries after the watchdog gave up.
void CoreAudioWatchdog::setEnabled(bool on) {
    m_enabled = on;
    m_env.settings.setBool(kEnabledKey, on);
    emit changed();
    if (on)
        start();
    else
        stop();
}

void CoreAudioWatchdog::setLastAction(const std::optional<QString>& text) {
    m_lastAction = text;
    emit changed();
}

void CoreAudioWatchdog::start() {
    if (m_timer) return;
    // Without a baseline the first tick only records its reading; CPU time used before the start
    // never counts as load.
    m_prevCPUSeconds.reset();
    m_prevStamp.reset();
    m_hotTicks = 0;
    m_attempts = 0;
    m_lastRestart.reset();
    m_gaveUp = false;
    setLastAction(std::nullopt);
    // A child of the watchdog: its firings end with it.
    m_timer = new QTimer(this);
    m_timer->setInterval(int(interval * 1000));
    connect(m_timer, &QTimer::timeout, this, [this] { tick(); });
    m_timer->start();
}

void CoreAudioWatchdog::stop() {
    delete m_timer;
    // start() takes a non-null timer as already watching, so the pointer has to be cleared for a
    // later start to work. The last action text stays visible.
    m_timer = nullptr;
    m_lastCPU = 0;
    emit changed();
}

std::optional<double> CoreAudioWatchdog::readCoreAudioCPUSeconds(std::chrono::milliseconds timeLimit) {
    // Each read is bounded: a tick starts every interval whether or not the last one ended,
    // and a read that never answered would hold a thread of the shared pool for good.
    const CommandResult found =
        CommandRunner::shellFor(QStringLiteral("pgrep -x coreaudiod | head -1"), timeLimit);
    if (found.stopped) return std::nullopt;
    const QString pid = found.output.trimmed();
    if (pid.isEmpty()) return std::nullopt;
    // Only a process id may reach the next command line.
    for (QChar c : pid)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    // The equals sign after cputime gives the column an empty heading, so only the time itself is
    // printed.
    const CommandResult time = CommandRunner::shellFor(QStringLiteral("ps -o cputime= -p ") + pid, timeLimit);
    if (time.stopped) return std::nullopt;
    return parseCPUTime(time.output.trimmed());
}

// "12:34.56" gives 12 * 60 + 34.56 = 754.56. "1-02:03:04" gives 86400 for the day plus (2 * 60 +
// 3) * 60 + 4 = 7384, so 93784. A piece that is not a number counts as 0.
std::optional<double> CoreAudioWatchdog::parseCPUTime(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    double days = 0;
    QStringView rest(text);
    if (const qsizetype hyphen = text.indexOf(QLatin1Char('-')); hyphen >= 0) {
        days = pieceValue(rest.left(hyphen)) * 86400;
        rest = rest.mid(hyphen + 1);
    }
    const QList<QStringView> pieces = rest.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (pieces.isEmpty()) return std::nullopt;
    double value = 0;
    // Folding from the left lets one loop serve both mm:ss and hh:mm:ss.
    for (QStringView piece : pieces)
        value = value * 60 + pieceValue(piece);
    const double seconds = days + value;
    // Pieces too large to fold into a finite count are no reading.
    if (!std::isfinite(seconds)) return std::nullopt;
    return seconds;
}

QFuture<void> CoreAudioWatchdog::tick() {
    // The stamp is taken before the read begins, so it marks the tick and not the arrival of the
    // answer.
    const QDateTime now = m_env.clock();
    return Background::run(this, m_env.readCPUSeconds,
                           [this, now](std::optional<double> reading) { return judge(now, reading); });
}

QFuture<void> CoreAudioWatchdog::judge(const QDateTime& now, std::optional<double> reading) {
    // A failed read breaks the hot streak, and the next good one becomes a new baseline. Otherwise
    // a share could span the gap.
    if (!reading) {
        m_prevCPUSeconds.reset();
        m_prevStamp.reset();
        m_hotTicks = 0;
        return Background::ready();
    }
    // One cumulative count says nothing about load; a share needs a second reading.
    if (!m_prevCPUSeconds || !m_prevStamp) {
        m_prevCPUSeconds = reading;
        m_prevStamp = now;
        return Background::ready();
    }
    const double dt = double(m_prevStamp->msecsTo(now)) / 1000.0;
    // A count that went down belongs to a new daemon process, and a clock that stood still or went
    // back gives no usable interval. Either would yield a negative or infinite share, so the
    // reading only serves as a new baseline.
    if (!(dt > 0) || *reading < *m_prevCPUSeconds) {
        m_prevCPUSeconds = reading;
        m_prevStamp = now;
        m_hotTicks = 0;
        return Background::ready();
    }
    const double previous = *m_prevCPUSeconds;
    m_prevCPUSeconds = reading;
    m_prevStamp = now;
    // 12 CPU seconds over 15 elapsed ones make 80 percent, which is hot at a threshold of 70.
    // Several busy threads can push the share above 100.
    const double share = (*reading - previous) / dt * 100;
    m_lastCPU = share;
    emit changed();

    if (share >= thresholdPercent) {
        ++m_hotTicks;
        m_calmTicks = 0;
    } else {
        m_hotTicks = 0;
        ++m_calmTicks;
        // Eight calm samples at 15 seconds each are about two minutes. The second condition keeps
        // the recovery from being logged again on every further calm tick. Clearing the last
        // restart also ends its cooldown.
        if (m_calmTicks >= calmTicksToForgive && (m_attempts > 0 || m_gaveUp)) {
            m_attempts = 0;
            m_gaveUp = false;
            m_lastRestart.reset();
            setLastAction(std::nullopt);
            Log::audit(QStringLiteral("watchdog.recovered"), {{QStringLiteral("daemon"), kDaemon}},
                       Log::Outcome::ok);
        }
    }
    if (m_hotTicks >= sustainedTicksToTrip) {
        // Cleared whatever trip decides, so its next call again needs a full run of hot samples.
        m_hotTicks = 0;
        return trip(share);
    }
    return Background::ready();
}

QFuture<void> CoreAudioWatchdog::trip(double observed) {
    if (!m_engine) return Background::ready();
    const qint64 pct = wholeTowardZero(observed);
    const QString p = QString::number(pct);
    // Comes before the admin and cooldown checks: once given up, hot samples only renew this
    // advice and nothing is restarted.
    if (m_gaveUp) {
        setLastAction(
            QStringLiteral("Core Audio still pegged at ") + p + QStringLiteral("% after ") +
            QString::number(maxAttempts) +
            QStringLiteral(" restarts — a virtual-audio plugin in /Library/Audio/Plug-Ins/HAL/ is stuck. "
                           "Quit the app that installed it (often Teams), or remove the plugin."));
        return Background::ready();
    }
    const QString pegged =
        QStringLiteral("Core Audio pegged at ") + p + QStringLiteral("% — unlock admin to auto-restart.");
    if (!m_engine->adminUnlocked()) {
        setLastAction(pegged);
        return Background::ready();
    }
    if (m_lastRestart) {
        const double since = double(m_lastRestart->msecsTo(m_env.clock())) / 1000.0;
        if (since < cooldown) {
            // Rounds up so the text never says 0 minutes: 100 seconds after a restart 200 remain,
            // floor(200 / 60) is 3, and 4 is shown.
            const qint64 minutes = qint64(std::floor((cooldown - since) / 60)) + 1;
            setLastAction(QStringLiteral("Core Audio hot again (") + p + QStringLiteral("%) — waiting ~") +
                          QString::number(minutes) + QStringLiteral(" min before restarting again."));
            return Background::ready();
        }
    }
    const QList<SystemAction>& actions = m_engine->actions();
    const auto found =
        std::find_if(actions.begin(), actions.end(), [](const SystemAction& a) { return a.key == kAction; });
    if (found == actions.end()) return Background::ready();
    // The callback below captures this by value, so it keeps its own copy of the action and does
    // not depend on the engine's list staying unchanged.
    const SystemAction& action = *found;

    // The engine's flag goes stale when the drop-in is removed outside the application; a
    // restart would then take the password prompt. Ask sudo itself first.
    return Background::run(this, m_env.hasPasswordlessAdmin, [this, pct, pegged, action](bool unlocked) {
        // The engine is held by a QPointer, which turns null if the engine is destroyed while the
        // sudo check is under way.
        if (!unlocked || !m_engine) {
            setLastAction(pegged);
            return Background::ready();
        }
        // The attempt and the cooldown start before the action runs, so a slow restart cannot be
        // followed by another one in the meantime.
        ++m_attempts;
        m_lastRestart = m_env.clock();
        Log::audit(QStringLiteral("watchdog.restart"),
                   {{QStringLiteral("daemon"), kDaemon},
                    {QStringLiteral("cpu"), QString::number(pct)},
                    {QStringLiteral("attempt"),
                     QString::number(m_attempts) + QLatin1Char('/') + QString::number(maxAttempts)}});
        return m_engine->run(action).then(this, [this, pct] { noteRestarted(pct); });
    });
}

void CoreAudioWatchdog::noteRestarted(qint64 pct) {
    // The old baseline belongs to the process that was just replaced.
    m_prevCPUSeconds.reset();
    m_prevStamp.reset();
    m_hotTicks = 0;
    // With a limit of three, the first and second restart report their number; the third gives up
    // at once, without waiting to see whether it helped. Calm samples or a new start() lift that
    // state.
    if (m_attempts < maxAttempts) {
        setLastAction(QStringLiteral("Restarted Core Audio (was ") + QString::number(pct) +
                      QStringLiteral("%, attempt ") + QString::number(m_attempts) + QStringLiteral(" of ") +
                      QString::number(maxAttempts) + QStringLiteral(")."));
    } else {
        m_gaveUp = true;
        setLastAction(QStringLiteral("Restarted Core Audio ") + QString::number(m_attempts) +
                      QStringLiteral("× and it keeps pegging — something in /Library/Audio/Plug-Ins/HAL/ is "
                                     "stuck. Quit the app that installed it (often Teams), or remove the "
                                     "plugin. Re-toggle this to try again."));
        Log::audit(
            QStringLiteral("watchdog.gaveUp"),
            {{QStringLiteral("daemon"), kDaemon}, {QStringLiteral("attempts"), QString::number(m_attempts)}},
            Log::Outcome::failed);
    }
}
