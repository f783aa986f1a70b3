#pragma once
// The login agent that renices a target's processes at login: its name, its script and its
// plist text, and which files of a folder are such agents.

#include <QString>
#include <QStringList>

namespace PriorityAgent {

QString agentLabel(const QString& id);
QString agentScript(const QString& pattern, qint64 nice);
QString agentPlistText(const QString& id, const QString& pattern, qint64 nice);
bool isManagedAgentName(const QString& name);
// The managed agent names in a folder, in listing order; none when it cannot be listed.
QStringList managedAgentNames(const QString& folder);
// Rewrites each catalog target's agent in `folder` whose text differs from this version's
// for the nice value it holds (an earlier version's root shell read the user's startup
// files). Only regular files whose nice value can be read are touched; nothing is loaded:
// launchd reads the new text at the next login. Returns the labels rewritten.
QStringList renewAgents(const QString& folder);

} // namespace PriorityAgent
