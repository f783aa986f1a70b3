/*
 * Composes shell lines as text and runs none of them. Patterns and paths from callers go through
 * shellQuote, while numbers are inserted as they are. The revert section is built from the catalog
 * alone, so a target or prefix added there appears in it without a change here.
 */
#include "managers/PriorityCommands.h"

#include "core/ShellQuote.h"
#include "managers/PriorityCatalog.h"

namespace {

// An empty list gives an empty string and so a "-p" without a value; callers check for pids first.
QString joinedPids(const QList<qint32>& pids) {
    QStringList words;
    words.reserve(pids.size());
    for (const qint32 pid : pids)
        words << QString::number(pid);
    return words.join(QLatin1Char(' '));
}

} // namespace

QString PriorityCommands::pgrepLine(const QString& pattern) {
    return QStringLiteral("/usr/bin/pgrep -f ") + shellQuote(pattern);
}

// The "=" after each column name leaves its header out, so the output starts with data.
QString PriorityCommands::psTargetsLine(const QList<qint32>& pids) {
    return QStringLiteral("/bin/ps -o pid=,nice=,comm= -p ") + joinedPids(pids);
}

// With -r the rows come sorted by CPU use.
QString PriorityCommands::psLiveLine() {
    return QStringLiteral("/bin/ps -Ao pid=,nice=,%cpu=,comm= -r");
}

QString PriorityCommands::psNiceLine(qint32 pid) {
    return QStringLiteral("/bin/ps -o nice= -p ") + QString::number(pid);
}

QString PriorityCommands::reniceLine(qint64 nice, const QList<qint32>& pids) {
    return QStringLiteral("renice ") + QString::number(nice) + QStringLiteral(" -p ") + joinedPids(pids);
}

// The ";" lets the load run even when the unload fails, as it may when no older copy is loaded.
QString PriorityCommands::loadLine(const QString& path) {
    const QString q = shellQuote(path);
    return QStringLiteral("launchctl unload ") + q + QStringLiteral(" 2>/dev/null; launchctl load ") + q;
}

QString PriorityCommands::unloadLine(const QString& path) {
    return QStringLiteral("launchctl unload ") + shellQuote(path) + QStringLiteral(" 2>/dev/null");
}

// $(id -u) is expanded by the shell that runs the line, so the domain is that of the user running
// it.
QString PriorityCommands::bootoutLine(const QString& path) {
    const QString q = shellQuote(path);
    return QStringLiteral("launchctl bootout gui/$(id -u) ") + q +
           QStringLiteral(" 2>/dev/null; launchctl unload ") + q + QStringLiteral(" 2>/dev/null");
}

QStringList PriorityCommands::revertScriptLines() {
    QStringList lines;
    lines << QStringLiteral("# Process priorities → reset to default (nice 0):");
    for (const PriorityTarget& target : PriorityCatalog::targets()) {
        // renice's absolute form: "-n 0" would add nothing to the current value instead of
        // setting it.
        lines << QStringLiteral("sudo /usr/bin/renice 0 -p $(pgrep -f ") + shellQuote(target.pattern) +
                     QStringLiteral(" 2>/dev/null) 2>/dev/null; true");
    }
    lines << QStringLiteral("# Remove zenlar priority LaunchAgents (both current and pre-rename names):");
    // The "*" stands outside the quotes so that sh expands it. When nothing matches, sh keeps the
    // pattern as text and the -f test skips it.
    for (const QString& prefix : PriorityCatalog::agentPrefixes()) {
        lines
            << QStringLiteral(R"~(for f in "$HOME/Library/LaunchAgents/")~") + prefix +
                   QStringLiteral(
                       R"~(*.plist; do [ -f "$f" ] && { launchctl unload "$f" 2>/dev/null; rm -f "$f"; }; done; true)~");
    }
    return lines;
}
