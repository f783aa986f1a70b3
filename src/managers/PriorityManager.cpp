/*
 * Lists processes with their nice values, changes those values through an administrator command,
 * and installs or removes the login agents that repeat a change. An operation marks itself as
 * running, emits changed(), and hands its blocking part to Background::run with a copy of the
 * environment. A second function then publishes the outcome, clears the mark and emits changed()
 * again, so a new early return there must clear the mark too. The static functions at the end get
 * what they need as arguments and touch no member, which lets them run in the background.
 */
#include "managers/PriorityManager.h"

#include "core/Background.h"
#include "core/FileOps.h"
#include "core/Log.h"
#include "managers/PriorityAgent.h"
#include "managers/PriorityCommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <set>

namespace {

constexpr qint64 kLiveLimit = 25;
// setNice clamps to these bounds: -15 becomes -10 and 25 becomes 20. The catalog's own values, -5
// and 10, lie inside them and are passed on unclamped.
constexpr qint64 kLowestNice = -10;
constexpr qint64 kHighestNice = 20;

// A renice of one pid and the value read back after it.
struct ReadBack {
    CommandResult result;
    // Empty after a dismissed prompt, and also when no value could be read for the pid.
    std::optional<qint64> actual;
};

// A dismissed prompt changed nothing, so nothing is read back.
ReadBack reniceAndReadBack(qint32 pid, qint64 nice, const PriorityManager::Environment& environment) {
    ReadBack done{environment.admin(PriorityCommands::reniceLine(nice, {pid})), std::nullopt};
    // Read back even after a failed command, since setNice judges by the value found and not by
    // the exit code.
    if (!done.result.userCancelled()) done.actual = PriorityManager::currentNice(pid, environment);
    return done;
}

// A key given twice keeps its last value, because insert() replaces.
QMap<QString, QString> fieldsOf(std::initializer_list<std::pair<const char*, QString>> pairs) {
    QMap<QString, QString> out;
    for (const auto& [key, value] : pairs)
        out.insert(QString::fromLatin1(key), value);
    return out;
}

// Nothing at all at the path, not even a dangling link.
bool nothingAt(const QString& path) {
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one, hence the second test.
    return !info.exists() && !info.isSymLink();
}

} // namespace

// ---- construction and published state ----

PriorityManager::Environment PriorityManager::system() {
    Environment env;
    env.shell = CommandRunner::shellRunner(kChangeTimeLimit);
    env.admin = &CommandRunner::admin;
    env.readTool = &CommandRunner::readTool;
    return env;
}

PriorityManager::PriorityManager(Environment environment, QObject* parent)
    : QObject(parent), m_env(std::move(environment)),
      m_launchAgentDir(QDir::homePath() + QStringLiteral("/Library/LaunchAgents")) {
    // This file work runs directly in the constructor. No process is listed here; the lists stay
    // empty until a refresh.
    for (const QString& label : PriorityAgent::renewAgents(m_launchAgentDir))
        Log::info(QStringLiteral("priority agent renewed: ") + label);
    m_managedCount = PriorityAgent::managedAgentNames(m_launchAgentDir).size();
}

void PriorityManager::setOnReadFailure(std::function<void(const QString& sentence)> report) {
    m_onReadFailure = std::move(report);
}

void PriorityManager::reportReadFailure(const ToolFailure& failure) {
    // The sentence goes to the callback and not into the last message, so a failed read does not
    // replace the outcome of an operation. Without a callback it is dropped.
    if (m_onReadFailure) m_onReadFailure(failure.sentence(QStringLiteral("Couldn't read the processes")));
}

// Uses the current prefix only. An agent under the former prefix is counted in m_managedCount, but
// the login switch does not reach its file.
QString PriorityManager::plistPath(const QString& id) const {
    return m_launchAgentDir + QLatin1Char('/') + PriorityAgent::agentLabel(id) + QStringLiteral(".plist");
}

// Lists the folder on the calling thread, then announces the new count.
void PriorityManager::recountManaged() {
    m_managedCount = PriorityAgent::managedAgentNames(m_launchAgentDir).size();
    emit changed();
}

// Emits nothing itself: callers finish their other state first and then emit changed(), so message
// and busy marks appear together.
void PriorityManager::setLastMessage(const QString& message) {
    m_lastMessage = message;
}

// Leaves the busy mark and the signal to the caller, which knows which mark to clear.
void PriorityManager::noteCancelled(const QString& event, const QMap<QString, QString>& fields) {
    setLastMessage(QStringLiteral("Cancelled."));
    Log::audit(event, fields, Log::Outcome::cancelled);
}

// ---- operations ----

QFuture<void> PriorityManager::refresh() {
    // A counter and not a flag, because refreshes can overlap: with two running, the first to end
    // leaves 1 and the state still reads as busy.
    ++m_refreshRuns;
    emit changed();
    return Background::run(
        this, [env = m_env] { return discoverProcesses(env); },
        [this](Listing listing) {
            // A failed read leaves the list as it was shown.
            if (listing.failure) {
                reportReadFailure(*listing.failure);
            } else {
                m_processes = std::move(listing.processes);
                // Set by a successful read only, so an empty list that was read can be told from
                // one not read yet.
                m_refreshed = true;
            }
            --m_refreshRuns;
            emit changed();
        });
}

// Works like refresh() on the list of busiest processes, with its own counter. A failed read keeps
// the rows shown before.
QFuture<void> PriorityManager::refreshLive() {
    ++m_refreshLiveRuns;
    emit changed();
    return Background::run(
        this, [env = m_env] { return discoverLive(kLiveLimit, env); },
        [this](Listing listing) {
            if (listing.failure)
                reportReadFailure(*listing.failure);
            else
                m_liveProcesses = std::move(listing.processes);
            --m_refreshLiveRuns;
            emit changed();
        });
}

// Renices one process, reads its value back, refreshes both lists and only then reports. Asked for
// -15, it runs renice with -10 and reports success only if -10 is read back. The pid stays marked
// busy through both refreshes.
QFuture<void> PriorityManager::setNice(const PriorityProcess& process, qint64 to) {
    const qint64 n = std::clamp(to, kLowestNice, kHighestNice);
    const qint32 pid = process.id;
    m_busy.insert(pid);
    emit changed();

    return Background::run(
        this, [n, pid, env = m_env] { return reniceAndReadBack(pid, n, env); },
        [this, process, n](const ReadBack& done) {
            // Nothing was changed, so this path skips both refreshes and clears the mark itself.
            if (done.result.userCancelled()) {
                noteCancelled(QStringLiteral("priority.setNice"),
                              fieldsOf({{"pid", QString::number(process.id)}, {"nice", QString::number(n)}}));
                m_busy.remove(process.id);
                emit changed();
                return Background::ready();
            }
            // Both lists show the new value before the sentence does.
            return refresh()
                .then(this, [this] { return refreshLive(); })
                .unwrap()
                .then(this, [this, process, n, done] {
                    // The process is the caller's copy from before the change, so "from" records
                    // the nice value the list showed then.
                    QMap<QString, QString> fields = fieldsOf({{"pid", QString::number(process.id)},
                                                              {"process", process.name},
                                                              {"from", QString::number(process.nice)},
                                                              {"to", QString::number(n)}});
                    // An empty optional equals no number, so a process that ended before the
                    // read-back is reported as a failure.
                    if (done.actual == n) {
                        setLastMessage(process.name + QStringLiteral(" priority set to ") +
                                       QString::number(n) + QLatin1Char('.'));
                        Log::audit(QStringLiteral("priority.setNice"), fields, Log::Outcome::ok);
                    } else {
                        const QString detail = done.result.detail();
                        setLastMessage(QStringLiteral("Couldn't change priority for ") + process.name +
                                       QStringLiteral(". ") + detail);
                        // Written as "gone" whenever no value came back.
                        fields.insert(QStringLiteral("actual"),
                                      done.actual ? QString::number(*done.actual) : QStringLiteral("gone"));
                        fields.insert(QStringLiteral("error"), detail);
                        Log::audit(QStringLiteral("priority.setNice"), fields, Log::Outcome::failed);
                    }
                    m_busy.remove(process.id);
                    emit changed();
                });
        });
}

// Looks up the target's pids first and asks for administrator rights only if there are some. The
// prompt covers all of them at once.
QFuture<void> PriorityManager::applyTarget(const PriorityTarget& target) {
    m_busyTargets.insert(target.id);
    emit changed();

    // Two hops: a manager gone after the look-up prompts for nothing.
    return Background::run(
        this, [pattern = target.pattern, env = m_env] { return livePIDs(pattern, env); },
        [this, target](const QList<qint32>& pids) {
            if (pids.isEmpty()) {
                // Nothing to renice: no prompt, no event.
                setLastMessage(QStringLiteral("No running ") + target.label + QStringLiteral(" processes."));
                m_busyTargets.remove(target.id);
                emit changed();
                // A finished future, as there is nothing left to wait for.
                return Background::ready();
            }
            // The pids are fixed by now: a process started while the prompt is open is not in the
            // line.
            return Background::run(
                this,
                [line = PriorityCommands::reniceLine(target.suggestedNice, pids), admin = m_env.admin] {
                    return admin(line);
                },
                [this, target, count = pids.size()](const CommandResult& result) {
                    const QString nice = QString::number(target.suggestedNice);
                    if (result.userCancelled()) {
                        noteCancelled(QStringLiteral("priority.applyTarget"),
                                      fieldsOf({{"target", target.id}, {"nice", nice}}));
                        m_busyTargets.remove(target.id);
                        emit changed();
                        return Background::ready();
                    }
                    return refresh().then(this, [this, target, count, nice, result] {
                        // Judged by the exit code of the one command for all pids, unlike setNice,
                        // which reads the value back.
                        const bool ok = result.exitCode == 0;
                        if (ok) {
                            // The count is the number of pids handed to renice. One pid of the
                            // first target gives "mDNSResponder: 1 process set to nice -5.", three
                            // give "3 processes".
                            setLastMessage(target.label + QStringLiteral(": ") + QString::number(count) +
                                           QStringLiteral(" process") +
                                           (count == 1 ? QString() : QStringLiteral("es")) +
                                           QStringLiteral(" set to nice ") + nice + QLatin1Char('.'));
                        } else {
                            setLastMessage(QStringLiteral("Couldn't change priority for ") + target.label +
                                           QStringLiteral(". ") + result.detail());
                        }
                        Log::audit(QStringLiteral("priority.applyTarget"),
                                   fieldsOf({{"target", target.id},
                                             {"nice", nice},
                                             {"pids", QString::number(count)},
                                             {"exit", QString::number(result.exitCode)}}),
                                   ok ? Log::Outcome::ok : Log::Outcome::failed);
                        m_busyTargets.remove(target.id);
                        emit changed();
                    });
                });
        });
}

// Installs or removes the target's agent file, with no administrator prompt of its own. Switching
// on also runs the agent at once, because its plist sets RunAtLoad. Switching off does not change
// the nice value of running processes; the value passed in is then only logged.
QFuture<void> PriorityManager::setApplyAtLogin(const PriorityTarget& target, qint64 nice, bool enabled) {
    m_busyTargets.insert(target.id);
    emit changed();
    const QString path = plistPath(target.id);
    return Background::run(
        this,
        [path, target, nice, enabled, env = m_env] {
            if (enabled) return installLaunchAgent(path, target.id, target.pattern, nice, env);
            // Comes before the removal because launchctl finds the job through its file. Its
            // result is ignored: whether the path is empty afterwards decides.
            env.shell(PriorityCommands::unloadLine(path));
            // A file only: a folder standing at the path keeps its contents.
            if (!QFileInfo(path).isDir() || QFileInfo(path).isSymLink()) QFile::remove(path);
            // The switch reads the file: off is done only when nothing is left there.
            return nothingAt(path);
        },
        [this, target, nice, enabled](bool done) {
            // Counted after a failure too, since a failed install may have written or removed a
            // file.
            m_managedCount = PriorityAgent::managedAgentNames(m_launchAgentDir).size();
            const QString verb = enabled ? QStringLiteral("enable") : QStringLiteral("disable");
            if (done) {
                // The verb gets its ending here: "enable" and "d." make "enabled."
                setLastMessage(target.label + QStringLiteral(": apply at login ") + verb +
                               QStringLiteral("d."));
            } else {
                setLastMessage(QStringLiteral("Couldn't ") + verb + QStringLiteral(" apply-at-login for ") +
                               target.label + QLatin1Char('.'));
            }
            Log::audit(QStringLiteral("priority.applyAtLogin"),
                       fieldsOf({{"target", target.id},
                                 {"enabled", enabled ? QStringLiteral("yes") : QStringLiteral("no")},
                                 {"nice", QString::number(nice)}}),
                       done ? Log::Outcome::ok : Log::Outcome::failed);
            m_busyTargets.remove(target.id);
            emit changed();
        });
}

// Sets the processes of all catalog targets back to nice 0 and removes the managed agents, under
// the current and the former prefix. All targets are marked busy before the work starts.
QFuture<void> PriorityManager::resetAll() {
    QStringList patterns;
    for (const PriorityTarget& target : PriorityCatalog::targets()) {
        m_busyTargets.insert(target.id);
        patterns << target.pattern;
    }
    emit changed();
    return Background::run(
        this, [patterns, dir = m_launchAgentDir, env = m_env] { return resetAllOffMain(patterns, dir, env); },
        [this](const CommandResult& result) {
            // Published together with the refresh's start.
            m_managedCount = PriorityAgent::managedAgentNames(m_launchAgentDir).size();
            return refresh().then(this, [this, result] {
                const QString event = QStringLiteral("priority.resetAll");
                // The count was taken after the removals, so a number above zero means that agent
                // files stayed behind.
                const QMap<QString, QString> fields =
                    fieldsOf({{"agentsRemaining", QString::number(m_managedCount)}});
                // The exit code is not looked at: BSD renice exits 1 when one pid ended meanwhile.
                if (result.userCancelled()) {
                    noteCancelled(event, fields);
                } else {
                    setLastMessage(QStringLiteral("All process priorities reset to default."));
                    Log::audit(event, fields, Log::Outcome::ok);
                }
                // Only the reset's own marks: an overlapping switch keeps its spinner.
                for (const PriorityTarget& target : PriorityCatalog::targets())
                    m_busyTargets.remove(target.id);
                emit changed();
            });
        });
}

// ---- blocking pieces ----

PriorityManager::Listing PriorityManager::discoverProcesses(const Environment& environment) {
    // One reader serves all the commands, so failure() describes the one that failed. A single
    // failed read gives up the whole listing, so a partial list is not shown as complete.
    ToolReader reader(environment.readTool, environment.reads);
    // Keeps the pids in the order found, target by target, which the hash beside it would lose.
    QList<qint32> pids;
    QHash<qint32, QString> targetOf;
    for (const PriorityTarget& target : PriorityCatalog::targets()) {
        const std::optional<CommandResult> pgrep = reader.read(PriorityCommands::pgrepLine(target.pattern));
        if (!pgrep) return {{}, reader.failure()};
        for (const qint32 pid : PriorityReadings::pidsFromPgrep(*pgrep)) {
            // The earlier target in catalog order keeps a pid two patterns match.
            if (targetOf.contains(pid)) continue;
            targetOf.insert(pid, target.id);
            pids << pid;
        }
    }
    // A success with no rows: refresh() then empties the list, where a failure would leave the old
    // rows. It also avoids running ps without a pid.
    if (pids.isEmpty()) return {};
    const std::optional<CommandResult> ps = reader.read(PriorityCommands::psTargetsLine(pids));
    if (!ps) return {{}, reader.failure()};
    return {PriorityReadings::processesFromPs(*ps, pids, targetOf), std::nullopt};
}

// ps lists every process; the limit is applied when its output is read.
PriorityManager::Listing PriorityManager::discoverLive(qint64 limit, const Environment& environment) {
    ToolReader reader(environment.readTool, environment.reads);
    const std::optional<CommandResult> ps = reader.read(PriorityCommands::psLiveLine());
    if (!ps) return {{}, reader.failure()};
    return {PriorityReadings::liveFromPs(*ps, limit, QCoreApplication::applicationPid()), std::nullopt};
}

// Gives nothing both when ps could not be read and when its output holds no value.
std::optional<qint64> PriorityManager::currentNice(qint32 pid, const Environment& environment) {
    const std::optional<CommandResult> ps =
        ToolReader(environment.readTool, environment.reads).read(PriorityCommands::psNiceLine(pid));
    return ps ? PriorityReadings::niceFromPs(*ps) : std::nullopt;
}

// A failed look-up gives an empty list, just like a pattern without matches. applyTarget then
// shows its "No running" sentence, and a reset goes on with the other patterns.
QList<qint32> PriorityManager::livePIDs(const QString& pattern, const Environment& environment) {
    const std::optional<CommandResult> pgrep =
        ToolReader(environment.readTool, environment.reads).read(PriorityCommands::pgrepLine(pattern));
    return pgrep ? PriorityReadings::pidsFromPgrep(*pgrep) : QList<qint32>{};
}

bool PriorityManager::installLaunchAgent(const QString& path, const QString& id, const QString& pattern,
                                         qint64 nice, const Environment& environment) {
    // A folder that cannot be made is left to the write to report.
    QDir().mkpath(QFileInfo(path).path());
    FileOps::removeWriteLeftovers(path);
    // The file has to be in place before the load line runs, because launchctl reads it from this
    // path.
    if (!FileOps::writeUtf8(path, PriorityAgent::agentPlistText(id, pattern, nice))) return false;
    // Unload drops an older copy; load registers the new one, which runs at once. A load that
    // had to be stopped did not install the agent: its file goes, so the switch reads off.
    if (environment.shell(PriorityCommands::loadLine(path)).stopped) {
        // Only a stopped command leads here; the exit code of the line is not looked at.
        QFile::remove(path);
        return false;
    }
    return true;
}

// Gathers the pids of all patterns into one renice line, so there is at most one prompt. Pids 40
// and 12 from one pattern and 12 and 7 from another give "renice 0 -p 7 12 40".
CommandResult PriorityManager::resetAllOffMain(const QStringList& patterns, const QString& launchAgentDir,
                                               const Environment& environment) {
    std::set<qint32> unique;
    for (const QString& pattern : patterns)
        for (const qint32 pid : livePIDs(pattern, environment))
            unique.insert(pid);
    // Stays as constructed when no process matches; no prompt appears then.
    CommandResult result;
    // Each pid once, ascending, so the line does not depend on the patterns' overlap.
    if (!unique.empty())
        result =
            environment.admin(PriorityCommands::reniceLine(0, QList<qint32>(unique.begin(), unique.end())));
    // Runs whatever the renice returned, a dismissed prompt included. Names are matched by prefix,
    // so agents of ids no longer in the catalog are removed too.
    for (const QString& name : PriorityAgent::managedAgentNames(launchAgentDir)) {
        const QString path = launchAgentDir + QLatin1Char('/') + name;
        // The job is taken out of launchd while its file still exists, as both commands name it by
        // path.
        environment.shell(PriorityCommands::bootoutLine(path));
        // A link is removed as a link even when it leads to a folder; a real folder stays.
        if (!QFileInfo(path).isDir() || QFileInfo(path).isSymLink()) QFile::remove(path);
    }
    return result;
}
