#pragma once
// The shell lines the services manager runs: the reads of a scan and the control commands.

#include "managers/LaunchService.h"

#include <QString>

namespace ServicesCommands {

QString printCommand(const QString& domainTarget);
QString listeningPortsCommand();
QString processTableCommand();
QString stopCommand(const LaunchService& job);
QString enableCommand(const LaunchService& job);
QString disableCommand(const LaunchService& job);

} // namespace ServicesCommands
