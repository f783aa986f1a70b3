#include "tweaks/AdBlockManager.h"

#include "core/Brand.h"
#include "core/CommandRunner.h"
#include "core/FileOps.h"
#include "core/Log.h"
#include "core/PlistText.h"
#include "core/SerialQueue.h"
#include "core/ShellQuote.h"
#include "core/XmlEscape.h"
#include "tweaks/AdBlock.h"

#include <QDir>
#include <QFile>

namespace {

SerialQueue& agentWorker() {
    // The agent's files and launchctl calls happen in the order they were asked for.
    static SerialQueue queue(QStringLiteral("app.zenlar.adblock.agent"));
    return queue;
}

} // namespace

AdBlockManager::AdBlockManager(QObject* parent)
    : QObject(parent), m_launchAgentDir(QDir::homePath() + QStringLiteral("/Library/LaunchAgents")),
      m_supportDir(Brand::supportDir()) {
    m_autoUpdating = QFile::exists(agentPlistPath()) || QFile::exists(formerAgentPlistPath());
}

QString AdBlockManager::agentPlistPath() const {
    return m_launchAgentDir + QLatin1Char('/') + QLatin1String(agentLabel) + QStringLiteral(".plist");
}

QString AdBlockManager::formerAgentPlistPath() const {
    return m_launchAgentDir + QLatin1Char('/') + QLatin1String(formerAgentLabel) + QStringLiteral(".plist");
}

QString AdBlockManager::scriptPath() const {
    return m_supportDir + QStringLiteral("/adblock-update.sh");
}

QFuture<void> AdBlockManager::reconcile(bool adBlockApplied) {
    // While agent work is still queued the files do not show its outcome yet: judge by what
    // the queued work will leave behind, so a quick on, off, on ends the way it was last asked.
    const bool present = m_pendingWork > 0
                             ? m_presentAfterPendingWork
                             : QFile::exists(agentPlistPath()) || QFile::exists(formerAgentPlistPath());
    if (adBlockApplied && !present) {
        QFuture<void> work = install();
        Log::audit(QStringLiteral("adblock.autoUpdate"),
                   {{QStringLiteral("enabled"), QStringLiteral("yes")},
                    {QStringLiteral("schedule"), QStringLiteral("weekly-mon-03:00")}},
                   Log::Outcome::ok);
        return work;
    }
    if (!adBlockApplied && present) {
        QFuture<void> work = remove();
        Log::audit(QStringLiteral("adblock.autoUpdate"), {{QStringLiteral("enabled"), QStringLiteral("no")}},
                   Log::Outcome::ok);
        return work;
    }
    return QtFuture::makeReadyFuture();
}

QFuture<void> AdBlockManager::install() {
    setAutoUpdating(true);
    return track(true, runOnAgentWorker(
                           [script = scriptPath(), plist = agentPlistPath(), support = m_supportDir,
                            agents = m_launchAgentDir] { installOffMain(script, plist, support, agents); }));
}

QFuture<void> AdBlockManager::remove() {
    setAutoUpdating(false);
    return track(false, runOnAgentWorker([plists = QStringList{agentPlistPath(), formerAgentPlistPath()},
                                          script = scriptPath()] {
                     for (const QString& plist : plists) {
                         CommandRunner::shell(QStringLiteral("launchctl unload ") + shellQuote(plist) +
                                              QStringLiteral(" 2>/dev/null"));
                         QFile::remove(plist);
                     }
                     QFile::remove(script);
                 }));
}

QFuture<void> AdBlockManager::track(bool presentAfter, QFuture<void> work) {
    m_presentAfterPendingWork = presentAfter;
    ++m_pendingWork;
    return work.then(this, [this] { --m_pendingWork; });
}

void AdBlockManager::setAutoUpdating(bool on) {
    if (m_autoUpdating == on) return;
    m_autoUpdating = on;
    emit changed();
}

void AdBlockManager::installOffMain(const QString& script, const QString& plist, const QString& supportDir,
                                    const QString& launchAgentDir) {
    QDir().mkpath(supportDir);
    QDir().mkpath(launchAgentDir);

    if (!FileOps::writeUtf8(script,
                            QStringLiteral("#!/bin/zsh\n") + AdBlock::rebuildCommand() + QLatin1Char('\n')))
        return;
    CommandRunner::shell(QStringLiteral("chmod +x ") + shellQuote(script));

    if (!FileOps::writeUtf8(plist, plistText(script))) return;
    CommandRunner::shell(QStringLiteral("launchctl unload ") + shellQuote(plist) +
                         QStringLiteral(" 2>/dev/null; launchctl load ") + shellQuote(plist));
}

QFuture<void> AdBlockManager::runOnAgentWorker(std::function<void()> work) {
    return agentWorker().run(std::move(work));
}

QString AdBlockManager::runLine(const QString& script) {
    return QStringLiteral("/usr/bin/sudo -n /bin/zsh ") + shellQuote(script) +
           QStringLiteral(" 2>/dev/null; true");
}

QString AdBlockManager::plistText(const QString& script) {
    const QStringList body = {
        QStringLiteral(R"~(<dict>)~"),
        QStringLiteral(R"~(    <key>Label</key>)~"),
        QStringLiteral(R"~(    <string>app.zenlar.adblock</string>)~"),
        QStringLiteral(R"~(    <key>ProgramArguments</key>)~"),
        QStringLiteral(R"~(    <array>)~"),
        QStringLiteral(R"~(        <string>/bin/sh</string>)~"),
        QStringLiteral(R"~(        <string>-c</string>)~"),
        QStringLiteral(R"~(        <string>)~") + xmlEscape(runLine(script)) +
            QStringLiteral(R"~(</string>)~"),
        QStringLiteral(R"~(    </array>)~"),
        QStringLiteral(R"~(    <key>StartCalendarInterval</key>)~"),
        QStringLiteral(R"~(    <dict>)~"),
        QStringLiteral(R"~(        <key>Weekday</key><integer>1</integer>)~"),
        QStringLiteral(R"~(        <key>Hour</key><integer>3</integer>)~"),
        QStringLiteral(R"~(        <key>Minute</key><integer>0</integer>)~"),
        QStringLiteral(R"~(    </dict>)~"),
        QStringLiteral(R"~(    <key>RunAtLoad</key>)~"),
        QStringLiteral(R"~(    <false/>)~"),
        QStringLiteral(R"~(    <key>KeepAlive</key>)~"),
        QStringLiteral(R"~(    <false/>)~"),
        QStringLiteral(R"~(</dict>)~"),
        QStringLiteral(R"~(</plist>)~"),
    };
    return (plistHeaderLines() + body).join(QLatin1Char('\n'));
}
