#pragma once
// The latency-sensitive programs whose processes get a chosen nice value, and the name
// prefixes of their login agents.

#include <QList>
#include <QString>
#include <QStringList>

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

namespace PriorityCatalog {

// The six targets in the order the panel shows them and the target list sorts by.
const QList<PriorityTarget>& targets();
// Name prefixes of priority agents: ours, then those written under the former product
// name (counted and removed, never written).
const QStringList& agentPrefixes();

} // namespace PriorityCatalog
