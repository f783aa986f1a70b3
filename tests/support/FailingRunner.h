#pragma once
// Runners for tests outside the simulated Mac, where a real command would reach this machine:
// calling one fails the test and runs nothing.

#include "core/Runner.h"
#include "core/ToolRead.h"

#include <QString>

// `role` names the seam in the failure ("shell", "admin"). The result is a command that could
// not be started.
Runner failingRunner(const QString& role);
ToolRunner failingToolRunner();

// `environment` with each of its shell, admin and readTool roles failing the test when called.
template <typename Environment> Environment withFailingRunners(Environment environment) {
    if constexpr (requires { environment.shell; }) environment.shell = failingRunner(QStringLiteral("shell"));
    if constexpr (requires { environment.admin; }) environment.admin = failingRunner(QStringLiteral("admin"));
    if constexpr (requires { environment.readTool; }) environment.readTool = failingToolRunner();
    return environment;
}
