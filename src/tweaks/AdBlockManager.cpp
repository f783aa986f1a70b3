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

// The agent's shell runs as root with -f, so no startup file of the user's runs in it; the
// script sets its own PATH before anything else for the same reason.
QString scriptText() {
    return QStringLiteral("#!/bin/zsh\nexport PATH=/usr/bin:/bin:/usr/sbin:/sbin\n") +
           AdBlock::rebuildCommand() + QLatin1Char('\n');
}

// Writes the update script and makes it runnable; the step that failed, empty on success.
QString writeScript(const QString& script, const QString& supportDir, const Runner& shell) {
    if (!QDir().mkpath(supportDir)) return QStringLiteral("support-folder");
    if (!FileOps::writeUtf8(script, scriptText())) return QStringLiteral("script");
    shell(QStringLiteral("chmod +x ") + shellQuote(script));
    return QString();
}

// Writes the property list; the step that failed, empty on success.
QString writePlist(const QString& plist, const QString& script, const QString& launchAgentDir) {
    if (!QDir().mkpath(launchAgentDir)) return QStringLiteral("launch-agents-folder");
    FileOps::removeWriteLeftovers(plist);
    if (!FileOps::writeUtf8(plist, AdBlockManager::plistText(script))) return QStringLiteral("property-list");
    return QString();
}

bool jobLoaded(const Runner& read) {
    return read(QStringLiteral("launchctl list ") + QLatin1String(AdBlockManager::agentLabel)).exitCode == 0;
}

// (Re)loads the agent; true when launchd then lists its job. launchctl load reports a failure in
// words only and exits 0: the job list tells.
bool load(const QString& plist, const AdBlockManager::Environment& env) {
    env.shell(QStringLiteral("launchctl unload ") + shellQuote(plist) +
              QStringLiteral(" 2>/dev/null; launchctl load ") + shellQuote(plist));
    return jobLoaded(env.read);
}

// True when the file holds exactly `text`; reads no more than that.
bool holds(const QString& path, const QString& text) {
    const QByteArray expected = text.toUtf8();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(expected.size() + 1) == expected;
}

const QMap<QString, QString> kInstallFields = {
    {QStringLiteral("enabled"), QStringLiteral("yes")},
    {QStringLiteral("schedule"), QStringLiteral("weekly-mon-03:00")}};

// Written on the agent worker, not on the manager's thread: the trail keeps what happened even
// when the manager is gone by now.
void audit(QMap<QString, QString> fields, const QString& failed) {
    if (!failed.isEmpty()) fields.insert(QStringLiteral("error"), failed);
    Log::audit(QStringLiteral("adblock.autoUpdate"), fields,
               failed.isEmpty() ? Log::Outcome::ok : Log::Outcome::failed);
}

} // namespace

AdBlockManager::Environment AdBlockManager::system() {
    return Environment{CommandRunner::shellRunner(kChangeTimeLimit),
                       CommandRunner::shellRunner(kReadTimeLimit)};
}

AdBlockManager::AdBlockManager(Environment environment, QObject* parent)
    : QObject(parent), m_env(std::move(environment)),
      m_launchAgentDir(QDir::homePath() + QStringLiteral("/Library/LaunchAgents")),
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
    if (adBlockApplied) return renew();
    return Background::ready();
}

QFuture<void> AdBlockManager::renew() {
    // An agent installed by an earlier version runs the files it was installed with, and one whose
    // load failed has no job: the files are written anew where they differ, and the job loaded
    // where it is missing. A load that keeps failing is audited once a run, not at every switch.
    return track(true, [plist = agentPlistPath(), script = scriptPath(), support = m_supportDir,
                        agents = m_launchAgentDir, audited = m_loadFailureAudited, env = m_env] {
        if (!QFile::exists(plist)) return QString();
        if (!holds(script, scriptText())) {
            const QString failed = writeScript(script, support, env.shell);
            if (failed.isEmpty())
                Log::info(QStringLiteral("ad-block agent script updated: ") + script);
            else
                Log::error(QStringLiteral("ad-block agent script not updated (") + failed +
                           QStringLiteral("): ") + script);
        }
        bool rewritten = false;
        if (!holds(plist, plistText(script))) {
            const QString failed = writePlist(plist, script, agents);
            rewritten = failed.isEmpty();
            if (rewritten)
                Log::info(QStringLiteral("ad-block agent property list updated: ") + plist);
            else
                Log::error(QStringLiteral("ad-block agent property list not updated (") + failed +
                           QStringLiteral("): ") + plist);
        }
        if (!rewritten && jobLoaded(env.read)) return QString();
        if (load(plist, env)) {
            if (!rewritten) Log::info(QStringLiteral("ad-block agent loaded again: ") + plist);
            return QString();
        }
        Log::error(QStringLiteral("ad-block agent not loaded: ") + plist);
        if (!audited->exchange(true)) audit(kInstallFields, QStringLiteral("load"));
        return QStringLiteral("load");
    });
}

QFuture<void> AdBlockManager::install() {
    setAutoUpdating(true);
    return track(true, [script = scriptPath(), plist = agentPlistPath(), support = m_supportDir,
                        agents = m_launchAgentDir, audited = m_loadFailureAudited, env = m_env] {
        QString failed;
        installOffMain(env, script, plist, support, agents, &failed);
        if (failed == QLatin1String("load")) *audited = true;
        audit(kInstallFields, failed);
        return failed;
    });
}

QFuture<void> AdBlockManager::remove() {
    setAutoUpdating(false);
    return track(false, [plists = QStringList{agentPlistPath(), formerAgentPlistPath()},
                         script = scriptPath(), shell = m_env.shell] {
        for (const QString& plist : plists) {
            shell(QStringLiteral("launchctl unload ") + shellQuote(plist) + QStringLiteral(" 2>/dev/null"));
            QFile::remove(plist);
        }
        QFile::remove(script);
        QString failed;
        if (QFileInfo::exists(plists.first()) || QFileInfo::exists(plists.last()))
            failed = QStringLiteral("property-list");
        else if (QFileInfo::exists(script))
            failed = QStringLiteral("script");
        audit({{QStringLiteral("enabled"), QStringLiteral("no")}}, failed);
        return failed;
    });
}

QFuture<void> AdBlockManager::track(bool presentAfter, std::function<QString()> work) {
    m_presentAfterPendingWork = presentAfter;
    ++m_pendingWork;
    return agentWorker().run(this, std::move(work), [this, presentAfter](const QString& failed) {
        --m_pendingWork;
        // The agent counts only with its job loaded; work queued after this decides instead.
        if (presentAfter && m_pendingWork == 0) setAutoUpdating(failed.isEmpty());
    });
}

void AdBlockManager::setAutoUpdating(bool on) {
    if (m_autoUpdating == on) return;
    m_autoUpdating = on;
    emit changed();
}

bool AdBlockManager::installOffMain(const QString& script, const QString& plist, const QString& supportDir,
                                    const QString& launchAgentDir, QString* failedStep) {
    return installOffMain(system(), script, plist, supportDir, launchAgentDir, failedStep);
}

bool AdBlockManager::installOffMain(const Environment& environment, const QString& script,
                                    const QString& plist, const QString& supportDir,
                                    const QString& launchAgentDir, QString* failedStep) {
    QString failed = writeScript(script, supportDir, environment.shell);
    if (failed.isEmpty()) failed = writePlist(plist, script, launchAgentDir);
    if (failed.isEmpty() && !load(plist, environment)) failed = QStringLiteral("load");
    if (failedStep) *failedStep = failed;
    return failed.isEmpty();
}

QFuture<void> AdBlockManager::runOnAgentWorker(std::function<void()> work) {
    return agentWorker().run(std::move(work));
}

QString AdBlockManager::runLine(const QString& script) {
    return QStringLiteral("/usr/bin/sudo -n /bin/zsh -f ") + shellQuote(script) +
           QStringLiteral(" 2>/dev/null; true");
}

QStringList AdBlockManager::revertScriptLines() {
    const QString agents = QStringLiteral(R"~("$HOME/Library/LaunchAgents/)~");
    return {
        QStringLiteral("# Remove the zenlar ad-block LaunchAgent (both current and pre-rename names):"),
        QStringLiteral("for f in ") + agents + QLatin1String(agentLabel) + QStringLiteral(R"~(.plist" )~") +
            agents + QLatin1String(formerAgentLabel) +
            QStringLiteral(
                R"~(.plist"; do [ -f "$f" ] && { launchctl unload "$f" 2>/dev/null; rm -f "$f"; }; done; )~"
                R"~(rm -f "$HOME/Library/Application Support/zenlar/adblock-update.sh" )~"
                R"~("$HOME/Library/Application Support/Corvanel/adblock-update.sh"; true)~"),
    };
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
