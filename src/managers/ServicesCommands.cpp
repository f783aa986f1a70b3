/*
 * Builds the shell lines for launchctl, lsof and ps without running them; the control commands
 * quote each target and path, so blanks or shell characters in a label stay part of one argument.
 */
#include "managers/ServicesCommands.h"

#include "core/ShellQuote.h"
#include "managers/ServicesManager.h"

QString ServicesCommands::printCommand(const QString& domainTarget) {
    return QStringLiteral("/bin/launchctl print ") + domainTarget + QStringLiteral(" 2>/dev/null");
}

QString ServicesCommands::listeningPortsCommand() {
    return QStringLiteral("/usr/sbin/lsof -nP -iTCP -sTCP:LISTEN 2>/dev/null");
}

QString ServicesCommands::processTableCommand() {
    return QStringLiteral("/bin/ps -Ao pid=,ppid=,%cpu=,rss=");
}

QString ServicesCommands::stopCommand(const LaunchService& job) {
    return QStringLiteral("/bin/launchctl bootout ") + shellQuote(ServicesManager::target(job));
}

QString ServicesCommands::enableCommand(const LaunchService& job) {
    QString line = QStringLiteral("/bin/launchctl enable ") + shellQuote(ServicesManager::target(job));
    // A job known only to launchd has no file to bootstrap from, so its line ends after the enable
    // and keeps that exit code.
    if (job.origin != LaunchService::Origin::plist) return line;
    return line + QStringLiteral("; /bin/launchctl bootstrap ") +
           shellQuote(ServicesManager::domainTarget(job.domain)) + QLatin1Char(' ') +
           shellQuote(job.plistPath) + QStringLiteral(" 2>&1 || true");
}

QString ServicesCommands::disableCommand(const LaunchService& job) {
    const QString t = shellQuote(ServicesManager::target(job));
    // The semicolon runs bootout even if disable fails, and "|| true" makes the line exit with 0,
    // also when the job was not loaded.
    return QStringLiteral("/bin/launchctl disable ") + t + QStringLiteral("; /bin/launchctl bootout ") + t +
           QStringLiteral(" 2>&1 || true");
}
