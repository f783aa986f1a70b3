#include "tweaks/AdBlockManager.h"

#include "core/Background.h"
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
#include <QFileInfo>

namespace {

SerialQueue& agentWorker() {
    // The agent's files and launchctl calls happen in the order they were asked for.
    static SerialQueue queue(QStringLiteral("app.zenlar.adblock.agent"));
    return queue;
}

QString scriptText() {
    return QStringLiteral("#!/bin/zsh\n") + AdBlock::rebuildCommand() + QLatin1Char('\n');
}

// Writes the update script and makes it runnable; the step that failed, empty on success.
QString writeScript(const QString& script, const QString& supportDir) {
    if (!QDir().mkpath(supportDir)) return QStringLiteral("support-folder");
    if (!FileOps::writeUtf8(script, scriptText())) return QStringLiteral("script");
    CommandRunner::shell(QStringLiteral("chmod +x ") + shellQuote(script));
    return QString();
}

// True when the file holds exactly `text`; reads no more than that.
bool holds(const QString& path, const QString& text) {
    const QByteArray expected = text.toUtf8();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(expected.size() + 1) == expected;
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
    if (adBlockApplied && !present) return install();
    if (!adBlockApplied && present) return remove();
    if (adBlockApplied) return renewScript();
    return Background::ready();
}

QFuture<void> AdBlockManager::renewScript() {
    // An agent installed by an earlier version runs the script it was installed with.
    return runOnAgentWorker([plist = agentPlistPath(), script = scriptPath(), support = m_supportDir] {
        if (!QFile::exists(plist) || holds(script, scriptText())) return;
        const QString failed = writeScript(script, support);
        if (failed.isEmpty())
            Log::info(QStringLiteral("ad-block agent script updated: ") + script);
        else
            Log::error(QStringLiteral("ad-block agent script not updated (") + failed +
                       QStringLiteral("): ") + script);
    });
}

QFuture<void> AdBlockManager::install() {
    setAutoUpdating(true);
    return track(
        true,
        {{QStringLiteral("enabled"), QStringLiteral("yes")},
         {QStringLiteral("schedule"), QStringLiteral("weekly-mon-03:00")}},
        [script = scriptPath(), plist = agentPlistPath(), support = m_supportDir, agents = m_launchAgentDir] {
            QString failed;
            installOffMain(script, plist, support, agents, &failed);
            return failed;
        });
}

QFuture<void> AdBlockManager::remove() {
    setAutoUpdating(false);
    return track(false, {{QStringLiteral("enabled"), QStringLiteral("no")}},
                 [plists = QStringList{agentPlistPath(), formerAgentPlistPath()}, script = scriptPath()] {
                     for (const QString& plist : plists) {
                         CommandRunner::shell(QStringLiteral("launchctl unload ") + shellQuote(plist) +
                                              QStringLiteral(" 2>/dev/null"));
                         QFile::remove(plist);
                     }
                     QFile::remove(script);
                     for (const QString& plist : plists)
                         if (QFileInfo::exists(plist)) return QStringLiteral("property-list");
                     return QFileInfo::exists(script) ? QStringLiteral("script") : QString();
                 });
}

QFuture<void> AdBlockManager::track(bool presentAfter, const QMap<QString, QString>& fields,
                                    std::function<QString()> work) {
    m_presentAfterPendingWork = presentAfter;
    ++m_pendingWork;
    return agentWorker().run(
        this,
        [fields, work = std::move(work)] {
            const QString failed = work();
            QMap<QString, QString> event = fields;
            if (!failed.isEmpty()) event.insert(QStringLiteral("error"), failed);
            // Written here, not on the manager's thread: the trail keeps what happened even when
            // the manager is gone by now.
            Log::audit(QStringLiteral("adblock.autoUpdate"), event,
                       failed.isEmpty() ? Log::Outcome::ok : Log::Outcome::failed);
            return failed;
        },
        [this, presentAfter](const QString& failed) {
            --m_pendingWork;
            // A failed install leaves no agent to count on; work queued after it decides instead.
            if (presentAfter && !failed.isEmpty() && m_pendingWork == 0) setAutoUpdating(false);
        });
}

void AdBlockManager::setAutoUpdating(bool on) {
    if (m_autoUpdating == on) return;
    m_autoUpdating = on;
    emit changed();
}

bool AdBlockManager::installOffMain(const QString& script, const QString& plist, const QString& supportDir,
                                    const QString& launchAgentDir, QString* failedStep) {
    auto fail = [failedStep](const char* step) {
        if (failedStep) *failedStep = QString::fromLatin1(step);
        return false;
    };
    if (const QString step = writeScript(script, supportDir); !step.isEmpty()) {
        if (failedStep) *failedStep = step;
        return false;
    }
    if (!QDir().mkpath(launchAgentDir)) return fail("launch-agents-folder");
    FileOps::removeWriteLeftovers(plist);
    if (!FileOps::writeUtf8(plist, plistText(script))) return fail("property-list");
    // launchctl load reports a failure in words only and exits 0: judge by the job list.
    CommandRunner::shell(QStringLiteral("launchctl unload ") + shellQuote(plist) +
                         QStringLiteral(" 2>/dev/null; launchctl load ") + shellQuote(plist));
    if (CommandRunner::shell(QStringLiteral("launchctl list ") + QLatin1String(agentLabel)).exitCode != 0)
        return fail("load");
    if (failedStep) failedStep->clear();
    return true;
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
