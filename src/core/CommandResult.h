#pragma once

#include <QString>
#include <QtGlobal>

// The outcome of one command run. Both texts are decoded as UTF-8 (bad bytes repaired) and
// trimmed at both ends; a process that cannot be started has exitCode -1 and an error text that
// begins "launch failed: ".
struct CommandResult {
    QString output;
    QString error;
    qint32 exitCode = 0;

    bool operator==(const CommandResult&) const = default;
};
