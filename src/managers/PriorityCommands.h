#pragma once
// The shell lines the priority manager runs, and its section of the emergency revert script.

#include <QList>
#include <QString>
#include <QStringList>

namespace PriorityCommands {

QString pgrepLine(const QString& pattern);
QString psTargetsLine(const QList<qint32>& pids);
QString psLiveLine();
QString psNiceLine(qint32 pid);
// The absolute form: renice's "-n" would add to the current value instead of setting it.
QString reniceLine(qint64 nice, const QList<qint32>& pids);
QString loadLine(const QString& path);
QString unloadLine(const QString& path);
QString bootoutLine(const QString& path);

// The emergency revert script's priority section, ten lines without line ends: every
// catalog target back to nice 0, then every priority login agent removed (current and
// former product names). Reads no state.
QStringList revertScriptLines();

} // namespace PriorityCommands
