#pragma once

#include "core/CommandResult.h"

#include <QString>
#include <functional>

// Runs one command line, blocking, and hands back its outcome: the role every seam to the
// system shares (CommandRunner::shell as the logged-in user, CommandRunner::admin as root).
using Runner = std::function<CommandResult(const QString& command)>;
