#pragma once
// What launchctl, ps and lsof print about the jobs, and what a job's property list says, read
// into domain states, process tables and port maps.

#include "managers/LaunchService.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>

namespace ServicesReadings {

// What one "launchctl print" of a domain yields.
struct DomainState {
    QHash<QString, qint32> running;    // label -> pid
    QHash<QString, qint64> lastStatus; // label -> last exit status
    QSet<QString> disabled;
    QSet<QString> known;
    bool read = false; // the print succeeded; otherwise the four fields are empty

    bool operator==(const DomainState&) const = default;
};

// Process rows of "ps -Ao pid=,ppid=,%cpu=,rss=".
struct ProcessTable {
    QHash<qint32, QList<qint32>> children;         // in output order
    QHash<qint32, std::pair<double, double>> cost; // pid -> (cpu percent, megabytes)
};

using PortMap = QHash<qint32, QSet<qint64>>;

DomainState parseDomainState(const QString& output);
PortMap parseListeningPorts(const QString& output);
ProcessTable parseProcessTable(const QString& output);
// (label, program) from a parsed property list (nothing when it did not parse).
std::pair<QString, QString> plistJob(const std::optional<QVariant>& root, const QString& fallbackLabel);
// Each running job with the cost and ports of its process tree summed.
QList<LaunchService> attachRuntime(QList<LaunchService> jobs, const ProcessTable& table,
                                   const PortMap& ports);

} // namespace ServicesReadings
