/*
 * Both runners end in refuse, which records a test failure and returns exit code -1, so the
 * calling code goes on as after a failed launch.
 */
#include "support/FailingRunner.h"

#include <gtest/gtest.h>

namespace {

CommandResult refuse(const QString& role, const QString& command) {
    // ADD_FAILURE is not fatal, so this function can still return a value; FAIL works only in void
    // functions.
    ADD_FAILURE() << "a test outside the simulated Mac ran " << role.toStdString() << ": "
                  << command.toStdString();
    return {QString(), QStringLiteral("launch failed: no command runs in this test"), -1};
}

} // namespace

Runner failingRunner(const QString& role) {
    return [role](const QString& command) { return refuse(role, command); };
}

ToolRunner failingToolRunner() {
    return [](const QString& command, CommandRunner::ReadBounds) {
        return refuse(QStringLiteral("readTool"), command);
    };
}
