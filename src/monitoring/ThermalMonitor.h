#pragma once

#include "core/AdminStream.h"
#include "core/CommandResult.h"
#include "core/Runner.h"
#include "monitoring/ClusterSpeed.h"
#include "platform/ThermalStateSource.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

// How warm the Mac is (the process's thermal state, audited at each change) and how fast its
// CPU clusters run (powermetrics as root: once on request, or streamed while live). Main
// thread only.
class ThermalMonitor : public QObject {
    Q_OBJECT
public:
    using StreamStarter = std::function<std::shared_ptr<CommandRunner::StreamHandle>(
        const QString& command, std::function<void(const QString&)> onLine, std::function<void()> onEnd)>;

    // Everything the monitor reaches outside itself; system() gives the real ones.
    struct Environment {
        const ThermalStateSource* thermal = nullptr; // none: the state stays nominal
        Runner admin;
        std::function<bool()> hasPasswordlessAdmin;
        StreamStarter streamAdmin;
        std::function<QDateTime()> clock;
        // How long a one-shot reading may take before the card is given back.
        std::chrono::milliseconds sampleLimit{60000};
        // Least time between the starts of two runs of the live stream.
        std::chrono::milliseconds restartGap{1000};
    };
    static Environment system();

    explicit ThermalMonitor(Environment environment = system(), QObject* parent = nullptr);
    ~ThermalMonitor() override;

    static inline const QString kOneShotCommand =
        QStringLiteral("/usr/bin/powermetrics --samplers cpu_power -n 1 -i 300 2>/dev/null");
    static constexpr int kLiveSamples = 900;
    static QString liveCommand();
    static constexpr qsizetype kMaxBlockLines = 400;

    // ---- published ----
    int thermalState() const { return m_thermalState; }
    const QList<ClusterSpeed>& clusters() const { return m_clusters; }
    bool sampling() const { return m_sampling; }
    const std::optional<QString>& sampleError() const { return m_sampleError; }
    const std::optional<QDateTime>& sampledAt() const { return m_sampledAt; }
    bool live() const { return m_live; }
    const std::optional<QString>& liveBlocked() const { return m_liveBlocked; }

    // The raw state when it is 1, 2 or 3, otherwise 0.
    int levelIndex() const;
    // Taken once from SystemInfo::isFanless.
    static bool isPassivelyCooled();
    // "nominal", "fair", "serious", "critical", else "unknown".
    static QString stateName(int state);

    // One step of the pressure scale as the user is told about it.
    struct Level {
        ThermalStateSource::State state;
        QString name;
        QString meaning;
    };
    // The four steps in increasing pressure; a step's index is its state.
    static const QList<Level>& levels();

    void refreshThermalState();
    QFuture<void> sampleFrequencies();
    void startLive();
    void stopLive();

signals:
    void changed();

private:
    friend struct ThermalMonitorTestAccess;

    void consume(const QString& line);
    void flushBlock();
    void streamEnded();

    void publishReading(const CommandResult& result);
    QFuture<void> launchStream(quint64 generation);

    Environment m_env;
    const ThermalStateSource* m_thermal = nullptr;

    int m_thermalState = 0;
    QList<ClusterSpeed> m_clusters;
    bool m_sampling = false;
    std::optional<QString> m_sampleError;
    std::optional<QDateTime> m_sampledAt;
    QMetaObject::Connection m_observer;
    bool m_live = false;
    std::optional<QString> m_liveBlocked;
    std::shared_ptr<CommandRunner::StreamHandle> m_stream;
    QStringList m_blockLines;

    // One-shot readings: the newest one's number, and whether it still holds the card.
    quint64 m_sampleRun = 0;
    // Live runs: each start and each stop moves to a new generation, so the notices and the
    // handle of a replaced run are ignored.
    quint64 m_liveGeneration = 0;
    bool m_starting = false;
    bool m_endedBeforeHandle = false; // the run's end came while its handle was on its way
    std::chrono::steady_clock::time_point m_runStarted{};
    QTimer* m_restart = nullptr;
};
