#pragma once

#include "core/Defaults.h"
#include "tweaks/TweakEngine.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <optional>

class QTimer;

// Restarts the Core Audio daemon when it holds a full core: samples its CPU share every 15
// seconds while switched on, and after two hot samples in a row restarts it through the
// engine's "restart-coreaudio" action, at most three times, five minutes apart, and only
// while passwordless administrator mode is unlocked. Main thread only.
class CoreAudioWatchdog : public QObject {
    Q_OBJECT
public:
    // Everything it reaches outside itself; system() gives the real ones.
    struct Environment {
        // Empty braces let a caller name only the settings, which have no default.
        std::function<std::optional<double>()> readCPUSeconds{}; // runs on a worker thread
        std::function<QDateTime()> clock{};
        std::function<bool()> hasPasswordlessAdmin{}; // runs on a worker thread
        Defaults settings;
    };
    static Environment system();

    explicit CoreAudioWatchdog(Environment environment = system(), QObject* parent = nullptr);
    ~CoreAudioWatchdog() override;

    static inline const QString kEnabledKey = QStringLiteral("watchdog.coreaudio");
    static constexpr double thresholdPercent = 70;
    static constexpr double interval = 15;
    static constexpr qint64 sustainedTicksToTrip = 2;
    static constexpr double cooldown = 300;
    static constexpr qint64 maxAttempts = 3;
    static constexpr qint64 calmTicksToForgive = 8;

    // ---- published ----
    bool enabled() const { return m_enabled; }
    // Stores the value, then starts or stops the watchdog.
    void setEnabled(bool on);
    double lastCPU() const { return m_lastCPU; }
    const std::optional<QString>& lastAction() const { return m_lastAction; }

    // Set once by the application model; not owned.
    TweakEngine* engine() const { return m_engine; }
    void setEngine(TweakEngine* engine) { m_engine = engine; }

    // Starts watching (nothing when it already watches).
    void start();

    // The daemon's cumulative CPU seconds; nothing when it cannot be read, or when either read
    // reaches the time limit. Blocking.
    static std::optional<double> readCoreAudioCPUSeconds(std::chrono::milliseconds timeLimit);
    // Seconds of a ps CPU time, [[dd-]hh:]mm:ss.cc (and procps's [dd-]hh:mm:ss).
    static std::optional<double> parseCPUTime(const QString& text);

signals:
    void changed();

private:
    friend struct CoreAudioWatchdogTestAccess;

    void stop();
    QFuture<void> tick();
    QFuture<void> trip(double observed);
    QFuture<void> judge(const QDateTime& now, std::optional<double> reading);
    // What a finished restart leaves: a fresh baseline and the text for this attempt.
    void noteRestarted(qint64 pct);
    void setLastAction(const std::optional<QString>& text);

    Environment m_env;
    bool m_enabled = false;
    double m_lastCPU = 0;
    std::optional<QString> m_lastAction;
    QPointer<TweakEngine> m_engine;
    QTimer* m_timer = nullptr;
    std::optional<double> m_prevCPUSeconds;
    std::optional<QDateTime> m_prevStamp;
    qint64 m_hotTicks = 0;
    qint64 m_calmTicks = 0;
    qint64 m_attempts = 0;
    std::optional<QDateTime> m_lastRestart;
    bool m_gaveUp = false;
};
