#pragma once
// What the process-priority panel shows, as plain values over a snapshot of the manager: the
// widgets only draw these.

#include "managers/PriorityManager.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// The manager's published state at one moment, with which targets have a login agent on disk.
struct PrioritySnapshot {
    QList<PriorityProcess> processes;
    QList<PriorityProcess> liveProcesses;
    QSet<qint32> busy;
    QSet<QString> busyTargets;
    bool refreshing = false;
    bool refreshingLive = false;
    QSet<QString> agentsPresent; // target ids
    bool refreshed = false;      // the targets' list has been read once: their counts are known

    // `exists` is asked for each target's agent file.
    static PrioritySnapshot of(const PriorityManager& manager,
                               const std::function<bool(const QString& path)>& exists);
    bool operator==(const PrioritySnapshot&) const = default;
};

namespace PriorityLogic {

// A target card's readings.
QList<PriorityProcess> running(const PrioritySnapshot& snapshot, const PriorityTarget& target);
std::optional<qint64> currentNice(const PrioritySnapshot& snapshot, const PriorityTarget& target);

// The slider's value: the user's choice, else the current nice, else the suggestion.
double niceBinding(const QHash<QString, double>& choices, const PriorityTarget& target,
                   std::optional<qint64> current);
void setNiceBinding(QHash<QString, double>& choices, const PriorityTarget& target, double value);
// Rounded to the nearest whole number, halves away from zero.
qint64 chosenNice(double value);

QString pillText(qint64 count, std::optional<qint64> nice);
QString targetButton(const PriorityTarget& target);
bool showsWarning(qint64 chosen);
QString warningText();
// The absolute renice form: "-n" would add to the current value on macOS.
QString commandText(qint64 chosen, const QString& pattern);

// A busiest row.
QString cpuText(double cpu);
bool cpuAccent(double cpu);
std::optional<QString> nicePill(qint64 nice);
struct RowButton {
    QString text;
    qint64 to = 0;
    bool enabled = true;
    QString help;
    friend bool operator==(const RowButton&, const RowButton&) = default;
};
// Boost and Yield, then Reset while the nice is not 0.
QList<RowButton> rowButtons(qint64 nice);
QString liveAccessibilityLabel(const PriorityProcess& process);
QString emptyLiveText(bool refreshingLive);

// The emergency reset's confirmation.
QString resetTitle();
QString resetMessage();

} // namespace PriorityLogic
