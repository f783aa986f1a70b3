/*
 * Turns the text printed by ps and pgrep into pids, nice values and PriorityProcess rows. Nothing
 * here runs a command or keeps state, so a result depends only on the arguments and the catalog.
 * The target list takes two steps: pidsFromPgrep supplies the pids, then processesFromPs joins
 * them with the rows of ps and the target known for each pid. liveFromPs has no such map and finds
 * the target from the command itself. A non-zero exit gives an empty result, and in the lists an
 * unreadable line is skipped without losing the others.
 */
#include "managers/PriorityReadings.h"

#include "core/ToolText.h"
#include "managers/PriorityCatalog.h"

#include <algorithm>
#include <limits>

namespace {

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
        const QList<PriorityTarget>& all = PriorityCatalog::targets();
        for (qsizetype i = 0; i < all.size(); ++i)
            if (all[i].id == *id) return i;
    }
    return std::numeric_limits<qint64>::max();
}

} // namespace

// Hashes the same fields that the defaulted operator== compares, so equal rows hash alike; hashing
// a field that is not compared would break that. The optional target goes in as a presence flag
// plus a value.
size_t qHash(const PriorityProcess& process, size_t seed) {
    return qHashMulti(seed, process.id, process.name, process.command, process.nice,
                      process.targetID.has_value(), process.targetID.value_or(QString()), process.cpu);
}

std::optional<qint32> PriorityReadings::readPid(QStringView field) {
    return ToolText::integer32(field);
}

std::optional<qint64> PriorityReadings::readNice(QStringView field) {
    return ToolText::integer64(field);
}

std::optional<double> PriorityReadings::readCpu(QStringView field) {
    return ToolText::decimal(field);
}

QString PriorityReadings::processName(const QString& command) {
    QStringView path(command);
    // Stops at one character so that "/" survives: "/opt/tool/" becomes "/opt/tool" and then
    // "tool", while "//" ends as "/".
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    if (path == u"/") return QStringLiteral("/");
    const qsizetype slash = path.lastIndexOf(u'/');
    return (slash < 0 ? path : path.sliced(slash + 1)).toString();
}

QList<qint32> PriorityReadings::pidsFromPgrep(const CommandResult& pgrep) {
    QList<qint32> pids;
    // pgrep exits with 1 when nothing matches, so no match and a failed run both end here as an
    // empty list.
    if (pgrep.exitCode != 0) return pids;
    for (const QStringView piece : ToolText::lines(pgrep.output)) {
        if (const std::optional<qint32> pid = readPid(ToolText::trimmed(piece))) pids << *pid;
    }
    return pids;
}

QList<PriorityProcess> PriorityReadings::processesFromPs(const CommandResult& ps, const QList<qint32>& pids,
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
        // The command is the last column and may hold blanks, so it takes every remaining field:
        // "812 -5 /Apps/My Tool" gives pid 812, nice -5 and the command "/Apps/My Tool".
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
        // Catalog position decides first, the pid only within one target: pids 900 and 450 at
        // position 0 and 300 at position 2 come out as 450, 900, 300.
        const qint64 pa = catalogPosition(a.targetID), pb = catalogPosition(b.targetID);
        return pa != pb ? pa < pb : a.id < b.id;
    });
    return result;
}

QList<PriorityProcess> PriorityReadings::liveFromPs(const CommandResult& ps, qint64 limit, qint64 ownPid) {
    QList<PriorityProcess> result;
    if (ps.exitCode != 0) return result;
    for (const QStringView line : ToolText::lines(ps.output)) {
        // The limit counts accepted rows, not lines read, so skipped lines do not use it up; a
        // limit of 0 or less gives an empty list.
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
        // The first target in catalog order whose pattern occurs in the command wins, so the
        // catalog's order matters where patterns overlap.
        for (const PriorityTarget& target : PriorityCatalog::targets()) {
            if (process.command.contains(target.pattern, Qt::CaseSensitive)) {
                process.targetID = target.id;
                break;
            }
        }
        result << process;
    }
    return result;
}

std::optional<qint64> PriorityReadings::niceFromPs(const CommandResult& ps) {
    if (ps.exitCode != 0) return std::nullopt;
    // ps pads the column and ends the line, so "  -5\n" must be trimmed before it can be read as
    // one whole number.
    const QString text = ps.output.trimmed();
    if (text.isEmpty()) return std::nullopt;
    return readNice(text);
}
