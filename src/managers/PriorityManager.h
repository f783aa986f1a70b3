#pragma once
// Process priorities of the latency-sensitive catalog targets and their login agents.

#include "core/CommandResult.h"
#include "core/CountedSet.h"
#include "core/Runner.h"
#include "core/ToolRead.h"
#include "managers/PriorityCatalog.h"
#include "managers/PriorityReadings.h"

#include <QFuture>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class PriorityManager : public QObject {
    Q_OBJECT

public:
    // What the manager reaches outside itself; system() gives the real runners.
    struct Environment {
        CommandRunner::ReadBounds reads = kToolReads; // every ps and pgrep read
        Runner shell;                                 // launchctl, as the logged-in user
        Runner admin;                                 // renice, as root
        ToolRunner readTool;                          // the ps and pgrep reads
    };
    static Environment system();

    // A list as read, or the read of a tool that failed (the list is then empty).
    struct Listing {
        QList<PriorityProcess> processes;
        std::optional<ToolFailure> failure;
    };

    // Brings the agents of earlier versions to this version's text and counts the agents
    // already in the LaunchAgents folder; runs no command.
    explicit PriorityManager(Environment environment = system(), QObject* parent = nullptr);

    // Where the sentence of a refresh whose read failed goes (the application's status line).
    void setOnReadFailure(std::function<void(const QString& sentence)> report);

    // ---- published state (main thread) ----
    const QList<PriorityProcess>& processes() const { return m_processes; }
    const QSet<qint32>& busy() const { return m_busy.values(); }
    const QSet<QString>& busyTargets() const { return m_busyTargets.values(); }
    bool refreshing() const { return m_refreshRuns > 0; }
    // A refresh of the target list has published: until then no count is known.
    bool refreshed() const { return m_refreshed; }
    const QList<PriorityProcess>& liveProcesses() const { return m_liveProcesses; }
    bool refreshingLive() const { return m_refreshLiveRuns > 0; }
    const std::optional<QString>& lastMessage() const { return m_lastMessage; }
    qint64 managedCount() const { return m_managedCount; }

    // $HOME/Library/LaunchAgents, fixed at construction.
    const QString& launchAgentDir() const { return m_launchAgentDir; }
    // The agent file of a target id.
    QString plistPath(const QString& id) const;
    // Lists launchAgentDir on the main thread (the folder is small) and sets managedCount.
    void recountManaged();

    // ---- operations (main thread); each future finishes after its last publish ----
    // A refresh whose read of a tool fails publishes nothing and reports its sentence.
    QFuture<void> refresh();
    QFuture<void> refreshLive();
    // Renices one process to `to` clamped to -10 ... 20; judged by the value read back.
    QFuture<void> setNice(const PriorityProcess& process, qint64 to);
    // Renices every running process of the target to its suggested value; the exit code decides.
    QFuture<void> applyTarget(const PriorityTarget& target);
    // Writes and loads, or unloads and deletes, the target's login agent. `nice` is written as
    // given.
    QFuture<void> setApplyAtLogin(const PriorityTarget& target, qint64 nice, bool enabled);
    // Every catalog target back to nice 0 and every priority agent removed.
    QFuture<void> resetAll();

    // ---- blocking pieces, run only off the main thread ----
    static Listing discoverProcesses(const Environment& environment = system());
    static Listing discoverLive(qint64 limit, const Environment& environment = system());
    // None when ps did not answer or failed.
    static std::optional<qint64> currentNice(qint32 pid, const Environment& environment = system());
    // pgrep's order, a repeated pid kept; none when pgrep did not answer or failed.
    static QList<qint32> livePIDs(const QString& pattern, const Environment& environment = system());
    // True when the agent file was written and its load ran to its end (whatever launchctl
    // said); a load stopped at its limit leaves no file.
    static bool installLaunchAgent(const QString& path, const QString& id, const QString& pattern,
                                   qint64 nice, const Environment& environment = system());
    // The renice's result (empty and 0 when no catalog process runs); the agents go in any case.
    static CommandResult resetAllOffMain(const QStringList& patterns, const QString& launchAgentDir,
                                         const Environment& environment = system());

signals:
    void changed();

private:
    void setLastMessage(const QString& message);
    // The sentence and the event of a dismissed administrator prompt.
    void noteCancelled(const QString& event, const QMap<QString, QString>& fields);
    void reportReadFailure(const ToolFailure& failure);

    Environment m_env;
    std::function<void(const QString&)> m_onReadFailure;

    QList<PriorityProcess> m_processes;
    CountedSet<qint32> m_busy;
    CountedSet<QString> m_busyTargets;
    int m_refreshRuns = 0;
    bool m_refreshed = false;
    QList<PriorityProcess> m_liveProcesses;
    int m_refreshLiveRuns = 0;
    std::optional<QString> m_lastMessage;
    qint64 m_managedCount = 0;
    QString m_launchAgentDir;
};
