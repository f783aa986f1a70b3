#pragma once
// A command run as a user types it in Terminal, for the simulated Mac's sudo: in a session of
// its own without a controlling terminal (so a password prompt reads standard input, as it
// does in the sandbox), with the given text on its standard input.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace sim {

struct TypedRun {
    bool finished = false; // within the time limit
    int exitCode = -1;
    QString output;
    QString error;
};

TypedRun runTyped(const QStringList& argv, const QByteArray& input, int timeLimitMs = 300000);

} // namespace sim
