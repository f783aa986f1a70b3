/*
 * Holds the fixed table of renice targets and the name prefixes of their agents, each built on
 * first use and then shared by reference. The order of both lists matters: a process matched by
 * two patterns goes to the earlier target, and new agents are named with the first prefix.
 */
#include "managers/PriorityCatalog.h"

#include <QHashFunctions>

// Covers the same seven fields as the defaulted comparison, so equal targets hash alike.
size_t qHash(const PriorityTarget& target, size_t seed) {
    return qHashMulti(seed, target.id, target.label, target.blurb, target.icon, target.pattern,
                      target.suggestedNice, target.boost);
}

// An id becomes part of the agent's file name. After changing one, the switch no longer addresses
// the file installed under the old id, though a reset still finds it by prefix.
const QList<PriorityTarget>& PriorityCatalog::targets() {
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

// The closing dot belongs to each prefix, because the id is appended directly.
const QStringList& PriorityCatalog::agentPrefixes() {
    static const QStringList list = {QStringLiteral("app.zenlar.priority."),
                                     QStringLiteral("com.corvanel.priority.")};
    return list;
}
