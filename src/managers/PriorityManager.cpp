#include "managers/PriorityManager.h"

#include "core/Background.h"
#include "core/CommandRunner.h"
#include "core/FileOps.h"
#include "core/Log.h"
#include "core/PlistText.h"
#include "core/ShellQuote.h"
#include "core/ToolText.h"
#include "core/XmlEscape.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <set>

namespace {

constexpr qint64 kLiveLimit = 25;
constexpr qint64 kLowestNice = -10;
constexpr qint64 kHighestNice = 20;

// A renice of one pid and the value read back after it.
struct ReadBack {
    CommandResult result;
    std::optional<qint64> actual;
};

// A dismissed prompt changed nothing, so nothing is read back.
ReadBack reniceAndReadBack(qint32 pid, qint64 nice) {
    ReadBack done{CommandRunner::admin(PriorityManager::reniceLine(nice, {pid})), std::nullopt};
    if (!done.result.userCancelled()) done.actual = PriorityManager::currentNice(pid);
    return done;
}

QString joinedPids(const QList<qint32>& pids) {
    QStringList words;
    words.reserve(pids.size());
    for (const qint32 pid : pids)
        words << QString::number(pid);
    return words.join(QLatin1Char(' '));
}

// Fields from `first` on, joined by single blanks: a run of blanks in a path becomes one.
QString joinedFrom(const QList<QStringView>& parts, qsizetype first) {
    QString out;
    for (qsizetype i = first; i < parts.size(); ++i) {
        if (i > first) out += QLatin1Char(' ');
        out += parts[i];
    }
    return out;
}

// Catalog position of a target id; an unknown one sorts after every target.
qint64 catalogPosition(const std::optional<QString>& id) {
    if (id) {
        const QList<PriorityTarget>& all = PriorityManager::targets();
        for (qsizetype i = 0; i < all.size(); ++i)
            if (all[i].id == *id) return i;
    }
    return std::numeric_limits<qint64>::max();
}

QMap<QString, QString> fieldsOf(std::initializer_list<std::pair<const char*, QString>> pairs) {
    QMap<QString, QString> out;
    for (const auto& [key, value] : pairs)
        out.insert(QString::fromLatin1(key), value);
    return out;
}

// Nothing at all at the path, not even a dangling link.
bool nothingAt(const QString& path) {
    const QFileInfo info(path);
    return !info.exists() && !info.isSymLink();
}

} // namespace

size_t qHash(const PriorityTarget& target, size_t seed) {
    return qHashMulti(seed, target.id, target.label, target.blurb, target.icon, target.pattern,
                      target.suggestedNice, target.boost);
}

size_t qHash(const PriorityProcess& process, size_t seed) {
    return qHashMulti(seed, process.id, process.name, process.command, process.nice,
                      process.targetID.has_value(), process.targetID.value_or(QString()), process.cpu);
}

// ---- catalog ----

const QList<PriorityTarget>& PriorityManager::targets() {
    static const QList<PriorityTarget> list = {
        {QStringLiteral("mdns"), QStringLiteral("mDNSResponder"),
         QStringLiteral("Faster DNS resolution and Bonjour discovery."),
         QStringLiteral("dot.radiowaves.left.and.right"), QStringLiteral("mDNSResponder"), -5, true},
        {QStringLiteral("firefox"), QStringLiteral("Firefox"),
         QStringLiteral("Snappier page loads under CPU load."), QStringLiteral("flame"),
         QStringLiteral("Firefox.app"), -5, true},
        {QStringLiteral("chrome"), QStringLiteral("Google Chrome"),
         QStringLiteral("Snappier page loads under CPU load."), QStringLiteral("globe"),
         QStringLiteral("Google Chrome"), -5, true},
        {QStringLiteral("docker"), QStringLiteral("Docker"),
         QStringLiteral("Lower-latency container networking."), QStringLiteral("shippingbox"),
         QStringLiteral("com.docker"), -5, true},
        {QStringLiteral("ssh"), QStringLiteral("SSH sessions"),
         QStringLiteral("Low-latency remote terminals."), QStringLiteral("terminal"), QStringLiteral("sshd"),
         -5, true},
        {QStringLiteral("mediaanalysisd"), QStringLiteral("Media Analysis"),
         QStringLiteral("Yields CPU to foreground apps by lowering its priority."), QStringLiteral("film"),
         QStringLiteral("mediaanalysisd"), 10, false},
    };
    return list;
}

const QStringList& PriorityManager::agentPrefixes() {
    static const QStringList list = {QStringLiteral("app.zenlar.priority."),
                                     QStringLiteral("com.corvanel.priority.")};
    return list;
}

// ---- construction and published state ----

PriorityManager::PriorityManager(QObject* parent)
    : QObject(parent), m_launchAgentDir(QDir::homePath() + QStringLiteral("/Library/LaunchAgents")) {
    m_managedCount = managedAgentNames(m_launchAgentDir).size();
}

QString PriorityManager::plistPath(const QString& id) const {
    return m_launchAgentDir + QLatin1Char('/') + agentLabel(id) + QStringLiteral(".plist");
}

void PriorityManager::recountManaged() {
    m_managedCount = managedAgentNames(m_launchAgentDir).size();
    emit changed();
}

void PriorityManager::setLastMessage(const QString& message) {
    m_lastMessage = message;
}

void PriorityManager::noteCancelled(const QString& event, const QMap<QString, QString>& fields) {
    setLastMessage(QStringLiteral("Cancelled."));
    Log::audit(event, fields, Log::Outcome::cancelled);
}

// ---- operations ----

QFuture<void> PriorityManager::refresh() {
    ++m_refreshRuns;
    emit changed();
    return Background::run(
        this, [] { return discoverProcesses(); },
        [this](QList<PriorityProcess> list) {
            m_processes = std::move(list);
            --m_refreshRuns;
            emit changed();
        });
}

QFuture<void> PriorityManager::refreshLive() {
    ++m_refreshLiveRuns;
    emit changed();
    return Background::run(
        this, [] { return discoverLive(kLiveLimit); },
        [this](QList<PriorityProcess> list) {
            m_liveProcesses = std::move(list);
            --m_refreshLiveRuns;
            emit changed();
        });
}

QFuture<void> PriorityManager::setNice(const PriorityProcess& process, qint64 to) {
    const qint64 n = std::clamp(to, kLowestNice, kHighestNice);
    const qint32 pid = process.id;
    m_busy.insert(pid);
    emit changed();

    return Background::run(
        this, [n, pid] { return reniceAndReadBack(pid, n); },
        [this, process, n](const ReadBack& done) {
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
                    QMap<QString, QString> fields = fieldsOf({{"pid", QString::number(process.id)},
                                                              {"process", process.name},
                                                              {"from", QString::number(process.nice)},
                                                              {"to", QString::number(n)}});
                    if (done.actual == n) {
                        setLastMessage(process.name + QStringLiteral(" priority set to ") +
                                       QString::number(n) + QLatin1Char('.'));
                        Log::audit(QStringLiteral("priority.setNice"), fields, Log::Outcome::ok);
                    } else {
                        const QString detail = done.result.detail();
                        setLastMessage(QStringLiteral("Couldn't change priority for ") + process.name +
                                       QStringLiteral(". ") + detail);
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

QFuture<void> PriorityManager::applyTarget(const PriorityTarget& target) {
    m_busyTargets.insert(target.id);
    emit changed();

    // Two hops: a manager gone after the look-up prompts for nothing.
    return Background::run(
        this, [pattern = target.pattern] { return livePIDs(pattern); },
        [this, target](const QList<qint32>& pids) {
            if (pids.isEmpty()) {
                // Nothing to renice: no prompt, no event.
                setLastMessage(QStringLiteral("No running ") + target.label + QStringLiteral(" processes."));
                m_busyTargets.remove(target.id);
                emit changed();
                return Background::ready();
            }
            return Background::run(
                this, [line = reniceLine(target.suggestedNice, pids)] { return CommandRunner::admin(line); },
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
                        const bool ok = result.exitCode == 0;
                        if (ok) {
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

QFuture<void> PriorityManager::setApplyAtLogin(const PriorityTarget& target, qint64 nice, bool enabled) {
    m_busyTargets.insert(target.id);
    emit changed();
    const QString path = plistPath(target.id);
    return Background::run(
        this,
        [path, target, nice, enabled] {
            if (enabled) return installLaunchAgent(path, target.id, target.pattern, nice);
            CommandRunner::shell(unloadLine(path));
            // A file only: a folder standing at the path keeps its contents.
            if (!QFileInfo(path).isDir() || QFileInfo(path).isSymLink()) QFile::remove(path);
            // The switch reads the file: off is done only when nothing is left there.
            return nothingAt(path);
        },
        [this, target, nice, enabled](bool done) {
            m_managedCount = managedAgentNames(m_launchAgentDir).size();
            const QString verb = enabled ? QStringLiteral("enable") : QStringLiteral("disable");
            if (done) {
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

QFuture<void> PriorityManager::resetAll() {
    QStringList patterns;
    for (const PriorityTarget& target : targets()) {
        m_busyTargets.insert(target.id);
        patterns << target.pattern;
    }
    emit changed();
    return Background::run(
        this, [patterns, dir = m_launchAgentDir] { return resetAllOffMain(patterns, dir); },
        [this](const CommandResult& result) {
            // Published together with the refresh's start.
            m_managedCount = managedAgentNames(m_launchAgentDir).size();
            return refresh().then(this, [this, result] {
                const QString event = QStringLiteral("priority.resetAll");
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
                for (const PriorityTarget& target : targets())
                    m_busyTargets.remove(target.id);
                emit changed();
            });
        });
}

// ---- blocking pieces ----

QList<PriorityProcess> PriorityManager::discoverProcesses() {
    QList<qint32> pids;
    QHash<qint32, QString> targetOf;
    for (const PriorityTarget& target : targets()) {
        for (const qint32 pid : pidsFromPgrep(CommandRunner::shell(pgrepLine(target.pattern)))) {
            // The earlier target in catalog order keeps a pid two patterns match.
            if (targetOf.contains(pid)) continue;
            targetOf.insert(pid, target.id);
            pids << pid;
        }
    }
    if (pids.isEmpty()) return {};
    return processesFromPs(CommandRunner::shell(psTargetsLine(pids)), pids, targetOf);
}

QList<PriorityProcess> PriorityManager::discoverLive(qint64 limit) {
    return liveFromPs(CommandRunner::shell(psLiveLine()), limit, QCoreApplication::applicationPid());
}

std::optional<qint64> PriorityManager::currentNice(qint32 pid) {
    return niceFromPs(CommandRunner::shell(psNiceLine(pid)));
}

QList<qint32> PriorityManager::livePIDs(const QString& pattern) {
    return pidsFromPgrep(CommandRunner::shell(pgrepLine(pattern)));
}

bool PriorityManager::installLaunchAgent(const QString& path, const QString& id, const QString& pattern,
                                         qint64 nice) {
    // A folder that cannot be made is left to the write to report.
    QDir().mkpath(QFileInfo(path).path());
    FileOps::removeWriteLeftovers(path);
    if (!FileOps::writeUtf8(path, agentPlistText(id, pattern, nice))) return false;
    // Unload drops an older copy; load registers the new one, which runs at once.
    CommandRunner::shell(loadLine(path));
    return true;
}

CommandResult PriorityManager::resetAllOffMain(const QStringList& patterns, const QString& launchAgentDir) {
    std::set<qint32> unique;
    for (const QString& pattern : patterns)
        for (const qint32 pid : livePIDs(pattern))
            unique.insert(pid);
    CommandResult result;
    // Each pid once, ascending, so the line does not depend on the patterns' overlap.
    if (!unique.empty())
        result = CommandRunner::admin(reniceLine(0, QList<qint32>(unique.begin(), unique.end())));
    for (const QString& name : managedAgentNames(launchAgentDir)) {
        const QString path = launchAgentDir + QLatin1Char('/') + name;
        CommandRunner::shell(bootoutLine(path));
        if (!QFileInfo(path).isDir() || QFileInfo(path).isSymLink()) QFile::remove(path);
    }
    return result;
}

QStringList PriorityManager::revertScriptLines() {
    QStringList lines;
    lines << QStringLiteral("# Process priorities → reset to default (nice 0):");
    for (const PriorityTarget& target : targets()) {
        // renice's absolute form: "-n 0" would add nothing to the current value instead of
        // setting it.
        lines << QStringLiteral("sudo /usr/bin/renice 0 -p $(pgrep -f ") + shellQuote(target.pattern) +
                     QStringLiteral(" 2>/dev/null) 2>/dev/null; true");
    }
    lines << QStringLiteral("# Remove zenlar priority LaunchAgents (both current and pre-rename names):");
    for (const QString& prefix : agentPrefixes()) {
        lines
            << QStringLiteral(R"~(for f in "$HOME/Library/LaunchAgents/")~") + prefix +
                   QStringLiteral(
                       R"~(*.plist; do [ -f "$f" ] && { launchctl unload "$f" 2>/dev/null; rm -f "$f"; }; done; true)~");
    }
    return lines;
}

// ---- command lines ----

QString PriorityManager::pgrepLine(const QString& pattern) {
    return QStringLiteral("/usr/bin/pgrep -f ") + shellQuote(pattern);
}

QString PriorityManager::psTargetsLine(const QList<qint32>& pids) {
    return QStringLiteral("/bin/ps -o pid=,nice=,comm= -p ") + joinedPids(pids);
}

QString PriorityManager::psLiveLine() {
    return QStringLiteral("/bin/ps -Ao pid=,nice=,%cpu=,comm= -r");
}

QString PriorityManager::psNiceLine(qint32 pid) {
    return QStringLiteral("/bin/ps -o nice= -p ") + QString::number(pid);
}

QString PriorityManager::reniceLine(qint64 nice, const QList<qint32>& pids) {
    return QStringLiteral("renice ") + QString::number(nice) + QStringLiteral(" -p ") + joinedPids(pids);
}

QString PriorityManager::loadLine(const QString& path) {
    const QString q = shellQuote(path);
    return QStringLiteral("launchctl unload ") + q + QStringLiteral(" 2>/dev/null; launchctl load ") + q;
}

QString PriorityManager::unloadLine(const QString& path) {
    return QStringLiteral("launchctl unload ") + shellQuote(path) + QStringLiteral(" 2>/dev/null");
}

QString PriorityManager::bootoutLine(const QString& path) {
    const QString q = shellQuote(path);
    return QStringLiteral("launchctl bootout gui/$(id -u) ") + q +
           QStringLiteral(" 2>/dev/null; launchctl unload ") + q + QStringLiteral(" 2>/dev/null");
}

// ---- readings ----

std::optional<qint32> PriorityManager::readPid(QStringView field) {
    return ToolText::integer32(field);
}

std::optional<qint64> PriorityManager::readNice(QStringView field) {
    return ToolText::integer64(field);
}

std::optional<double> PriorityManager::readCpu(QStringView field) {
    return ToolText::decimal(field);
}

QString PriorityManager::processName(const QString& command) {
    QStringView path(command);
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    if (path == u"/") return QStringLiteral("/");
    const qsizetype slash = path.lastIndexOf(u'/');
    return (slash < 0 ? path : path.sliced(slash + 1)).toString();
}

QList<qint32> PriorityManager::pidsFromPgrep(const CommandResult& pgrep) {
    QList<qint32> pids;
    if (pgrep.exitCode != 0) return pids;
    for (const QStringView piece : ToolText::lines(pgrep.output)) {
        if (const std::optional<qint32> pid = readPid(ToolText::trimmed(piece))) pids << *pid;
    }
    return pids;
}

QList<PriorityProcess> PriorityManager::processesFromPs(const CommandResult& ps, const QList<qint32>& pids,
                                                        const QHash<qint32, QString>& targetOf) {
    if (ps.exitCode != 0) return {};
    QHash<qint32, PriorityProcess> byPid;
    for (const QStringView line : ToolText::lines(ps.output)) {
        const QList<QStringView> parts = ToolText::fields(line);
        if (parts.size() < 3) continue;
        const std::optional<qint32> pid = readPid(parts[0]);
        const std::optional<qint64> nice = readNice(parts[1]);
        if (!pid || !nice) continue;
        PriorityProcess process;
        process.id = *pid;
        process.command = joinedFrom(parts, 2);
        process.name = processName(process.command);
        process.nice = *nice;
        if (const auto it = targetOf.find(*pid); it != targetOf.end()) process.targetID = it.value();
        byPid.insert(*pid, process); // a later line of the same pid wins
    }
    QList<PriorityProcess> result;
    for (const qint32 pid : pids) {
        if (const auto it = byPid.find(pid); it != byPid.end()) result << it.value();
    }
    std::stable_sort(result.begin(), result.end(), [](const PriorityProcess& a, const PriorityProcess& b) {
        const qint64 pa = catalogPosition(a.targetID), pb = catalogPosition(b.targetID);
        return pa != pb ? pa < pb : a.id < b.id;
    });
    return result;
}

QList<PriorityProcess> PriorityManager::liveFromPs(const CommandResult& ps, qint64 limit, qint64 ownPid) {
    QList<PriorityProcess> result;
    if (ps.exitCode != 0) return result;
    for (const QStringView line : ToolText::lines(ps.output)) {
        if (result.size() >= limit) break;
        const QList<QStringView> parts = ToolText::fields(line);
        if (parts.size() < 4) continue;
        const std::optional<qint32> pid = readPid(parts[0]);
        const std::optional<qint64> nice = readNice(parts[1]);
        const std::optional<double> cpu = readCpu(parts[2]);
        if (!pid || !nice || !cpu || *pid < 2 || *pid == ownPid) continue;
        PriorityProcess process;
        process.id = *pid;
        process.command = joinedFrom(parts, 3);
        process.name = processName(process.command);
        process.nice = *nice;
        process.cpu = *cpu;
        for (const PriorityTarget& target : targets()) {
            if (process.command.contains(target.pattern, Qt::CaseSensitive)) {
                process.targetID = target.id;
                break;
            }
        }
        result << process;
    }
    return result;
}

std::optional<qint64> PriorityManager::niceFromPs(const CommandResult& ps) {
    if (ps.exitCode != 0) return std::nullopt;
    const QString text = ps.output.trimmed();
    if (text.isEmpty()) return std::nullopt;
    return readNice(text);
}

// ---- the agent ----

QString PriorityManager::agentLabel(const QString& id) {
    return agentPrefixes().first() + id;
}

QString PriorityManager::agentScript(const QString& pattern, qint64 nice) {
    // The pattern sits unescaped between double quotes of a root command: the catalog's
    // patterns are plain words (a test pins their characters).
    return QStringLiteral("sleep 15; /usr/bin/sudo -n /bin/zsh -c 'renice ") + QString::number(nice) +
           QStringLiteral(" -p $(pgrep -f \"") + pattern + QStringLiteral("\")' 2>/dev/null; true");
}

QString PriorityManager::agentPlistText(const QString& id, const QString& pattern, qint64 nice) {
    const QStringList body = {
        QStringLiteral("<dict>"),
        QStringLiteral("    <key>Label</key>"),
        QStringLiteral("    <string>") + agentLabel(id) + QStringLiteral("</string>"),
        QStringLiteral("    <key>ProgramArguments</key>"),
        QStringLiteral("    <array>"),
        QStringLiteral("        <string>/bin/sh</string>"),
        QStringLiteral("        <string>-c</string>"),
        QStringLiteral("        <string>") + xmlEscape(agentScript(pattern, nice)) +
            QStringLiteral("</string>"),
        QStringLiteral("    </array>"),
        QStringLiteral("    <key>RunAtLoad</key>"),
        QStringLiteral("    <true/>"),
        QStringLiteral("    <key>KeepAlive</key>"),
        QStringLiteral("    <false/>"),
        QStringLiteral("</dict>"),
        QStringLiteral("</plist>"),
    };
    return (plistHeaderLines() + body).join(QLatin1Char('\n'));
}

bool PriorityManager::isManagedAgentName(const QString& name) {
    if (!name.endsWith(QLatin1String(".plist"))) return false;
    for (const QString& prefix : agentPrefixes())
        if (name.startsWith(prefix)) return true;
    return false;
}

QStringList PriorityManager::managedAgentNames(const QString& folder) {
    QStringList out;
    for (const QString& name : FileOps::entryNames(folder))
        if (isManagedAgentName(name)) out << name;
    return out;
}
