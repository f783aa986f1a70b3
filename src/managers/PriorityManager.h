#pragma once
// Process priorities of the latency-sensitive catalog targets and their login agents.

#include "core/CommandResult.h"
#include "core/CountedSet.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// One catalog entry: a program whose processes get a chosen nice value.
struct PriorityTarget {
    QString id;    // busy id, targetID of its processes, part of its agent's name
    QString label; // shown in the status sentences
    QString blurb;
    QString icon;    // system symbol name
    QString pattern; // pgrep -f regex for the target list, a plain substring for the live list
    qint64 suggestedNice = 0;
    bool boost = false; // true when suggestedNice raises the priority

    bool operator==(const PriorityTarget&) const = default;
};
size_t qHash(const PriorityTarget& target, size_t seed = 0);

// One listed process.
struct PriorityProcess {
    qint32 id = 0;   // the pid
    QString name;    // last path component of command
    QString command; // the executable as ps's comm column gives it; may hold blanks
    qint64 nice = 0;
    std::optional<QString> targetID;
    double cpu = 0; // percent, live list only

    bool operator==(const PriorityProcess&) const = default;
};
size_t qHash(const PriorityProcess& process, size_t seed = 0);

class PriorityManager : public QObject {
    Q_OBJECT

public:
    // Counts the agents already in the LaunchAgents folder; runs no command.
    explicit PriorityManager(QObject* parent = nullptr);

    // The six targets in the order the panel shows them and the target list sorts by.
    static const QList<PriorityTarget>& targets();
    // Name prefixes of priority agents: ours, then those written under the former product
    // name (counted and removed, never written).
    static const QStringList& agentPrefixes();

    // ---- published state (main thread) ----
    const QList<PriorityProcess>& processes() const { return m_processes; }
    const QSet<qint32>& busy() const { return m_busy.values(); }
    const QSet<QString>& busyTargets() const { return m_busyTargets.values(); }
    bool refreshing() const { return m_refreshRuns > 0; }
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
    static QList<PriorityProcess> discoverProcesses();
    static QList<PriorityProcess> discoverLive(qint64 limit);
    static std::optional<qint64> currentNice(qint32 pid);
    // pgrep's order, a repeated pid kept.
    static QList<qint32> livePIDs(const QString& pattern);
    // True when the agent file was written (then it has been loaded, whatever launchctl said).
    static bool installLaunchAgent(const QString& path, const QString& id, const QString& pattern,
                                   qint64 nice);
    // The renice's result (empty and 0 when no catalog process runs); the agents go in any case.
    static CommandResult resetAllOffMain(const QStringList& patterns, const QString& launchAgentDir);

    // The emergency revert script's priority section, ten lines without line ends: every
    // catalog target back to nice 0, then every priority login agent removed (current and
    // former product names). Reads no state.
    static QStringList revertScriptLines();

    // ---- pure pieces: command lines, readings of their output, the agent's text ----
    static QString pgrepLine(const QString& pattern);
    static QString psTargetsLine(const QList<qint32>& pids);
    static QString psLiveLine();
    static QString psNiceLine(qint32 pid);
    // The absolute form: renice's "-n" would add to the current value instead of setting it.
    static QString reniceLine(qint64 nice, const QList<qint32>& pids);
    static QString loadLine(const QString& path);
    static QString unloadLine(const QString& path);
    static QString bootoutLine(const QString& path);

    // A whole field of an optional sign and decimal digits that fit the type.
    static std::optional<qint32> readPid(QStringView field);
    static std::optional<qint64> readNice(QStringView field);
    // A decimal number as the C locale writes it: no "1,5", no "inf" or "nan".
    static std::optional<double> readCpu(QStringView field);
    // The last path component, a trailing "/" ignored.
    static QString processName(const QString& command);

    // The pids of one pgrep run; nothing after a non-zero exit.
    static QList<qint32> pidsFromPgrep(const CommandResult& pgrep);
    // The target list from "ps -o pid=,nice=,comm=": in `pids` order, then sorted by catalog
    // position and pid; pids ps did not report are left out.
    static QList<PriorityProcess> processesFromPs(const CommandResult& ps, const QList<qint32>& pids,
                                                  const QHash<qint32, QString>& targetOf);
    // The live list from "ps -Ao pid=,nice=,%cpu=,comm= -r", in ps's order, at most `limit` rows,
    // without pids below 2 and `ownPid`.
    static QList<PriorityProcess> liveFromPs(const CommandResult& ps, qint64 limit, qint64 ownPid);
    static std::optional<qint64> niceFromPs(const CommandResult& ps);

    static QString agentLabel(const QString& id);
    static QString agentScript(const QString& pattern, qint64 nice);
    static QString agentPlistText(const QString& id, const QString& pattern, qint64 nice);
    static bool isManagedAgentName(const QString& name);
    // The managed agent names in a folder, in listing order; none when it cannot be listed.
    static QStringList managedAgentNames(const QString& folder);

signals:
    void changed();

private:
    void setLastMessage(const QString& message);
    // The sentence and the event of a dismissed administrator prompt.
    void noteCancelled(const QString& event, const QMap<QString, QString>& fields);

    QList<PriorityProcess> m_processes;
    CountedSet<qint32> m_busy;
    CountedSet<QString> m_busyTargets;
    int m_refreshRuns = 0;
    QList<PriorityProcess> m_liveProcesses;
    int m_refreshLiveRuns = 0;
    std::optional<QString> m_lastMessage;
    qint64 m_managedCount = 0;
    QString m_launchAgentDir;
};
