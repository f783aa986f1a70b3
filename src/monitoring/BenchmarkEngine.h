#pragma once

#include "core/Defaults.h"
#include "monitoring/BenchmarkRecord.h"
#include "monitoring/BenchmarkResult.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimeZone>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <optional>

// Runs the four measurements as one benchmark run, keeps the manual runs' results while the
// application runs, appends every run to the stored history, and runs once a day on its own at
// the chosen hour when the Mac is idle enough. Lives on the main thread; emits changed() once
// per publishing step.
class BenchmarkEngine : public QObject {
    Q_OBJECT
public:
    // What the engine reaches outside itself.
    struct Environment {
        // Empty braces let a caller name only the settings, which have no default.
        std::function<double()> singleCore{};
        std::function<double()> multiCore{};
        std::function<double()> memoryBandwidth{};
        std::function<double()> disk{};
        std::function<QDateTime()> clock{};
        QTimeZone zone{}; // the user's calendar
        Defaults settings;
        // Runs before the disk stage, on its thread; none: nothing.
        std::function<void()> removeStaleScratch{};
    };
    static Environment system();

    explicit BenchmarkEngine(Environment environment = system(), QObject* parent = nullptr);
    ~BenchmarkEngine() override;

    // ---- published state ----
    const QList<BenchmarkResult>& results() const { return m_results; }
    bool isRunning() const { return m_isRunning; }
    double progress() const { return m_progress; }
    const QString& currentTask() const { return m_currentTask; }
    const QList<BenchmarkRecord>& history() const { return m_history; }
    bool dailyEnabled() const { return m_dailyEnabled; }
    int dailyHour() const { return m_dailyHour; }
    const std::optional<QString>& scheduleNote() const { return m_scheduleNote; }

    // ---- plain state ----
    qint64 counter() const { return m_counter; }
    double checkInterval() const { return m_checkInterval; }
    double graceWindow() const { return m_graceWindow; }
    // Present exactly while the daily run is on.
    const QTimer* scheduleTimer() const { return m_scheduleTimer.get(); }

    // ---- writers the views use ----
    void setResults(const QList<BenchmarkResult>& results);
    // Stored under "benchmark.daily"; on arms the timer (the first check comes one interval
    // later), off drops it and clears the note.
    void setDailyEnabled(bool on);
    // Stored under "benchmark.dailyHour"; forgets today's attempt and clears the note.
    void setDailyHour(int hour);

    // One run of the four measurements. The future finishes after the run's last publish, or
    // at once, with nothing done, while a run is in progress.
    QFuture<void> run(const QString& label, BenchmarkRecord::Trigger trigger);

    // "Baseline", "After tweaks", then "Run <count + 1>".
    QString nextLabel() const;
    std::optional<BenchmarkResult> latest() const;
    std::optional<BenchmarkResult> baseline() const;
    // When the daily run is next due; none while it is off or the hour yields no time.
    std::optional<QDateTime> nextDueDate() const;
    // Empties the history now and deletes the file behind every save already queued.
    QFuture<void> clearHistory();

    // Why a scheduled run should wait now, if it should: warm, or loaded for the core count.
    static std::optional<QString> busyReason();
    // The one-minute load average, or none when the system gives no sample. Tests install
    // their own; nullptr goes back to the system's. Main thread.
    using LoadReader = std::function<std::optional<double>()>;
    static void setLoadReader(LoadReader reader);

    // ---- pure pieces, public so they can be checked ----
    // The first moment of `hour`:00:00 on now's day in `zone`: past a daylight-saving gap the
    // first moment after it, on a repeated hour its first occurrence; none for an hour outside
    // 0 to 23.
    static std::optional<QDateTime> dueTime(const QDateTime& now, int hour, const QTimeZone& zone);
    // The first moment the zone's clocks read `time` on `day`, or the first after a gap.
    static std::optional<QDateTime> firstMoment(const QDate& day, const QTime& time, const QTimeZone& zone);

signals:
    void changed();

private:
    friend struct BenchmarkEngineTestAccess;
    // Single-core, multi-core, memory bandwidth and disk, in the order they run.
    using Scores = std::array<double, 4>;

    QFuture<void> checkSchedule();
    void setLastAttemptDay(const std::optional<QDateTime>& day);
    // The stored attempt against now's day: none, today's (on now's day or the next), or one
    // that a wrong clock put further ahead.
    enum class Attempt { none, today, clockError };
    Attempt attemptOn(const QDateTime& now) const;
    void startScheduleTimer();
    void finishRun(const QString& label, BenchmarkRecord::Trigger trigger, const Scores& scores);

    Environment m_env;
    QList<BenchmarkResult> m_results;
    bool m_isRunning = false;
    double m_progress = 0;
    QString m_currentTask;
    qint64 m_counter = 0;
    QList<BenchmarkRecord> m_history;
    bool m_dailyEnabled = false;
    int m_dailyHour = 12;
    std::optional<QString> m_scheduleNote;
    double m_checkInterval = 300;
    double m_graceWindow = 14'400;
    std::unique_ptr<QTimer> m_scheduleTimer;
    std::optional<QDateTime> m_lastAttemptDay;
};
