#pragma once
// What pgrep and ps print about the catalog's processes, read into pids and process rows.

#include "core/CommandResult.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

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

namespace PriorityReadings {

// A whole field of an optional sign and decimal digits that fit the type.
std::optional<qint32> readPid(QStringView field);
std::optional<qint64> readNice(QStringView field);
// A decimal number as the C locale writes it: no "1,5", no "inf" or "nan".
std::optional<double> readCpu(QStringView field);
// The last path component, a trailing "/" ignored.
QString processName(const QString& command);

// The pids of one pgrep run; nothing after a non-zero exit.
QList<qint32> pidsFromPgrep(const CommandResult& pgrep);
// The target list from "ps -o pid=,nice=,comm=": in `pids` order, then sorted by catalog
// position and pid; pids ps did not report are left out.
QList<PriorityProcess> processesFromPs(const CommandResult& ps, const QList<qint32>& pids,
                                       const QHash<qint32, QString>& targetOf);
// The live list from "ps -Ao pid=,nice=,%cpu=,comm= -r", in ps's order, at most `limit` rows,
// without pids below 2 and `ownPid`.
QList<PriorityProcess> liveFromPs(const CommandResult& ps, qint64 limit, qint64 ownPid);
std::optional<qint64> niceFromPs(const CommandResult& ps);

} // namespace PriorityReadings
