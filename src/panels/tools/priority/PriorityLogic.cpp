/*
 * Turns a snapshot of the priority manager into the texts, flags and numbers that the panel draws.
 * PrioritySnapshot::of gathers the manager's state and the login-agent checks once, and the target
 * readings are then computed from that value without going back to the manager. A slider value
 * travels as a double: niceBinding picks it, chosenNice makes it whole, and the warning and
 * command are derived from the whole number. The functions hold no state; the user's choices live
 * in a hash that the caller owns.
 */
#include "panels/tools/priority/PriorityLogic.h"

#include "core/NumberFormat.h"

#include <cmath>
#include <limits>

PrioritySnapshot PrioritySnapshot::of(const PriorityManager& m,
                                      const std::function<bool(const QString& path)>& exists) {
    // Positional initialisers, so their order must match the field order of PrioritySnapshot. The
    // empty braces stand for agentsPresent, which the loop below fills with one `exists` call per
    // catalog target.
    PrioritySnapshot s{m.processes(),  m.liveProcesses(),  m.busy(), m.busyTargets(),
                       m.refreshing(), m.refreshingLive(), {},       m.refreshed()};
    for (const PriorityTarget& target : PriorityCatalog::targets())
        if (exists(m.plistPath(target.id))) s.agentsPresent.insert(target.id);
    return s;
}

namespace PriorityLogic {

QList<PriorityProcess> running(const PrioritySnapshot& s, const PriorityTarget& target) {
    QList<PriorityProcess> list;
    for (const PriorityProcess& p : s.processes)
        if (p.targetID == target.id) list.append(p);
    return list;
}

std::optional<qint64> currentNice(const PrioritySnapshot& s, const PriorityTarget& target) {
    // The first process listed for the target speaks for all of them, even if others run at
    // another nice. With no process there is no value, which callers must tell apart from nice 0.
    for (const PriorityProcess& p : s.processes)
        if (p.targetID == target.id) return p.nice;
    return std::nullopt;
}

double niceBinding(const QHash<QString, double>& choices, const PriorityTarget& target,
                   std::optional<qint64> current) {
    // Looked up with find rather than value(), so a stored choice of 0 still counts as a choice.
    // With a choice of -3 and a current nice of 10 the result is -3; without the choice it is 10.
    const auto it = choices.constFind(target.id);
    if (it != choices.constEnd()) return it.value();
    return double(current.value_or(target.suggestedNice));
}

void setNiceBinding(QHash<QString, double>& choices, const PriorityTarget& target, double value) {
    choices.insert(target.id, value);
}

qint64 chosenNice(double value) {
    return wholeRounded(value);
}

QString pillText(qint64 count, std::optional<qint64> nice) {
    // With no process running, any nice passed in is ignored. A count of 3 at nice -5 reads "3
    // running · nice -5".
    if (count < 1) return QStringLiteral("Not running");
    QString text = QString::number(count) + QStringLiteral(" running");
    if (nice) text += QStringLiteral(" · nice ") + QString::number(*nice);
    return text;
}

QString targetButton(const PriorityTarget& target) {
    return target.boost ? QStringLiteral("Boost") : QStringLiteral("Yield");
}

bool showsWarning(qint64 chosen) {
    // Strictly below -5, so the value the Boost row button applies shows no warning while -6 does.
    return chosen < -5;
}

QString warningText() {
    return QStringLiteral("Very high priority can make the system feel sluggish.");
}

QString commandText(qint64 chosen, const QString& pattern) {
    return QStringLiteral("renice ") + QString::number(chosen) + QStringLiteral(" -p $(pgrep -f \"") +
           pattern + QStringLiteral("\")");
}

QString cpuText(double cpu) {
    return formatFixed(cpu, 1, {.width = 5}) + QLatin1Char('%');
}

bool cpuAccent(double cpu) {
    return cpu >= 50;
}

std::optional<QString> nicePill(qint64 nice) {
    if (nice == 0) return std::nullopt;
    return QStringLiteral("nice ") + QString::number(nice);
}

QList<RowButton> rowButtons(qint64 nice) {
    // A button whose nice the process already has stays in the list but is disabled, so Boost and
    // Yield keep their places. At nice 10 the row has Boost enabled, Yield disabled and Reset
    // added; at 0 it has the first two, both enabled.
    QList<RowButton> buttons{
        {QStringLiteral("Boost"), -5, nice != -5, QStringLiteral("Raise priority (nice −5) — needs admin")},
        {QStringLiteral("Yield"), 10, nice != 10,
         QStringLiteral("Lower priority (nice 10) so it stops hogging CPU")},
    };
    if (nice != 0)
        buttons.append({QStringLiteral("Reset"), 0, true, QStringLiteral("Back to the default (nice 0)")});
    return buttons;
}

QString liveAccessibilityLabel(const PriorityProcess& p) {
    // The truncated share printed with no fraction: no integer conversion that a huge value
    // would overflow (+ 0.0 turns a truncated -0 into 0).
    return p.name + QStringLiteral(", pid ") + QString::number(p.id) + QStringLiteral(", ") +
           formatFixed(std::trunc(p.cpu) + 0.0, 0) + QStringLiteral(" percent CPU, nice ") +
           QString::number(p.nice);
}

QString emptyLiveText(bool refreshingLive) {
    return refreshingLive ? QStringLiteral("Scanning…") : QStringLiteral("No processes found.");
}

QString resetTitle() {
    return QStringLiteral("Reset every process priority to default?");
}

QString resetMessage() {
    return QStringLiteral(
        "Sets every known process back to nice 0 and removes all \"Apply at login\" LaunchAgents.");
}

} // namespace PriorityLogic
