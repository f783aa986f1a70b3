#pragma once
// Keeps the weekly ad-block login agent in step with the "hosts-adblock" tweak.

#include "core/Runner.h"

#include <QFuture>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class AdBlockManager : public QObject {
    Q_OBJECT
public:
    static constexpr const char* agentLabel = "app.zenlar.adblock";
    static constexpr const char* formerAgentLabel = "com.corvanel.adblock";

    // Everything the agent work runs outside the files; system() gives the real one.
    struct Environment {
        Runner shell; // as the logged-in user: chmod, launchctl load and unload (changes)
        Runner read;  // as the logged-in user: launchctl list (a read, with a read's shorter limit)
    };
    static Environment system();

    // Sets the two folders and autoUpdating from the property lists on disk; runs nothing.
    explicit AdBlockManager(Environment environment = system(), QObject* parent = nullptr);

    const QString& launchAgentDir() const { return m_launchAgentDir; }
    const QString& supportDir() const { return m_supportDir; }
    bool autoUpdating() const { return m_autoUpdating; }

    QString agentPlistPath() const;
    QString formerAgentPlistPath() const;
    QString scriptPath() const;

    // Installs or removes the agent to match the tweak; an agent kept for an applied tweak gets
    // the current update script and property list when its own differ, and is loaded again when
    // launchd lists no job for it. The returned future finishes when the queued agent work has
    // run (already finished when nothing was needed). The audit event is written once that work
    // has ended, with its real outcome (a failed load of a kept agent once a run); an agent left
    // without a loaded job turns autoUpdating off.
    QFuture<void> reconcile(bool adBlockApplied);

    // Writes the script and property list and (re)loads the agent. Blocks the caller. True when
    // both files were written and launchctl then lists the job as loaded; otherwise false, with
    // the step that failed in `failedStep` ("support-folder", "script", "launch-agents-folder",
    // "property-list" or "load").
    static bool installOffMain(const QString& script, const QString& plist, const QString& supportDir,
                               const QString& launchAgentDir, QString* failedStep = nullptr);
    // The same through the environment's runner.
    static bool installOffMain(const Environment& environment, const QString& script, const QString& plist,
                               const QString& supportDir, const QString& launchAgentDir,
                               QString* failedStep = nullptr);

    // Every piece of agent file and launchctl work runs here, one at a time, in the order
    // it was queued, so a quick on/off/on ends the way it was last asked.
    static QFuture<void> runOnAgentWorker(std::function<void()> work);

    // The agent's property-list text for a script path.
    static QString plistText(const QString& script);
    // "/usr/bin/sudo -n /bin/zsh -f '<script>' 2>/dev/null; true"
    static QString runLine(const QString& script);
    // The emergency revert script's two lines, run as the user: both agents unloaded and
    // removed, both update scripts deleted, whether or not any is there.
    static QStringList revertScriptLines();

signals:
    void changed();

private:
    QFuture<void> install();
    QFuture<void> remove();
    QFuture<void> renew();
    void setAutoUpdating(bool on);
    // Queues `work` (which writes its audit event and returns the failed step, empty on success)
    // on the agent worker. The pending count is settled on this object's thread; a manager
    // destroyed meanwhile drops that notice.
    QFuture<void> track(bool presentAfter, std::function<QString()> work);

    Environment m_env;
    QString m_launchAgentDir;
    QString m_supportDir;
    bool m_autoUpdating = false;
    int m_pendingWork = 0;
    bool m_presentAfterPendingWork = false;
    // Shared with the queued work, which may outlive the manager.
    std::shared_ptr<std::atomic_bool> m_loadFailureAudited = std::make_shared<std::atomic_bool>(false);
};
