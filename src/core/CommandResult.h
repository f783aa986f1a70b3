#pragma once

#include <QString>
#include <QtGlobal>

// The outcome of one command run. Both texts are decoded as UTF-8 (bad bytes repaired) and
// trimmed at both ends; a process that cannot be started has exitCode -1 and an error text that
// begins "launch failed: ". A run stopped at its time limit has `stopped` set, a non-zero exit
// code and an error text saying so; one stopped because its output passed a cap has `capped`.
// A process ended by a signal has its number in `signal` and, as its exit code, that number too.
struct CommandResult {
    QString output;
    QString error;
    qint32 exitCode = 0;
    bool stopped = false;
    bool capped = false;
    qint32 signal = 0; // 0 when the process exited, or was left running

    // The administrator prompt was dismissed: "User canceled" anywhere in the error text.
    bool userCancelled() const {
        return error.contains(QStringLiteral("User canceled"), Qt::CaseInsensitive);
    }

    // What a failure sentence ends with: the error text, else the output.
    QString detail() const { return error.isEmpty() ? output : error; }

    bool operator==(const CommandResult&) const = default;
};
