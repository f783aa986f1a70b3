// The weekly ad-block agent follows the tweak: files, launchctl and the audit trail.

#include "tweaks/AdBlockManager.h"
#include "SimMac.h"
#include "core/CommandRunner.h"
#include "core/Log.h"
#include "core/ShellQuote.h"
#include "support/SmallDisk.h"
#include "tweaks/AdBlock.h"

#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <functional>
#include <future>

namespace {

const QString kFormerPlist = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n    <key>Label</key>\n"
    "    <string>com.corvanel.adblock</string>\n</dict>\n</plist>");

// The update script as this version writes it.
QByteArray currentScript() {
    return ("#!/bin/zsh\nexport PATH=/usr/bin:/bin:/usr/sbin:/sbin\n" + AdBlock::rebuildCommand() + "\n")
        .toUtf8();
}

// The property list as versions whose root shell read the user's startup files wrote it.
QString earlierPlist(const QString& script) {
    QString text = AdBlockManager::plistText(script);
    text.replace(QStringLiteral("/bin/zsh -f "), QStringLiteral("/bin/zsh "));
    return text;
}

// The launchctl loads among calls.
int loads(const sim::Calls& calls) {
    int n = 0;
    for (const QStringList& call : calls.of(QStringLiteral("launchctl")))
        n += !call.isEmpty() && call.first() == QLatin1String("load");
    return n;
}

bool loaded(const char* label) {
    const CommandResult r = CommandRunner::shell(QStringLiteral("launchctl list"));
    for (const QString& line : r.output.split(QLatin1Char('\n')))
        if (line.section(QLatin1Char('\t'), 2) == QLatin1String(label)) return true;
    return false;
}

class AgentTest : public MacSimTest {
protected:
    void SetUp() override {
        MacSimTest::SetUp();
        if (HasFatalFailure()) return;
        // The log file is fixed at its first use: keep it in the sandbox's own home, which
        // outlives the temporary ones.
        Log::filePath();
        m_home = std::make_unique<TemporaryHome>();
    }
    void TearDown() override {
        // Leave no job of this home loaded for the next test.
        if (m_home)
            for (const char* name : {"app.zenlar.adblock", "com.corvanel.adblock"})
                CommandRunner::shell(
                    QStringLiteral("launchctl unload ") +
                    shellQuote(m_home->file(
                        QStringLiteral("Library/LaunchAgents/%1.plist").arg(QLatin1String(name)))) +
                    QStringLiteral(" 2>/dev/null"));
        m_home.reset();
    }

    // A fresh home, for the next row of a table; false when the fixture could not be set up.
    bool restart() {
        TearDown();
        SetUp();
        return !HasFatalFailure();
    }
    void placeCurrent(const AdBlockManager& m) {
        ASSERT_TRUE(AdBlockManager::installOffMain(m.scriptPath(), m.agentPlistPath(), m.supportDir(),
                                                   m.launchAgentDir()));
        ASSERT_TRUE(loaded("app.zenlar.adblock"));
    }
    void placeFormer(const AdBlockManager& m) {
        QDir().mkpath(m.launchAgentDir());
        sim::write(m.formerAgentPlistPath(), kFormerPlist.toUtf8());
        CommandRunner::shell(QStringLiteral("launchctl load ") + shellQuote(m.formerAgentPlistPath()));
        ASSERT_TRUE(loaded("com.corvanel.adblock"));
    }

    std::unique_ptr<TemporaryHome> m_home;
};

} // namespace

TEST_F(AgentTest, ReconcileTable) {
    enum Agent { none, current, former, both };
    const struct {
        const char* name;
        bool applied;
        Agent before;
        bool installed;  // current agent and script present (and loaded) afterwards
        bool formerLeft; // former agent still present afterwards
        const char* audit;
    } rows[] = {
        {"applied, no agent", true, none, true, false,
         "event=adblock.autoUpdate enabled=yes schedule=weekly-mon-03:00 result=ok"},
        {"applied, current agent", true, current, true, false, nullptr},
        {"applied, former agent", true, former, false, true, nullptr},
        {"not applied, current agent", false, current, false, false,
         "event=adblock.autoUpdate enabled=no result=ok"},
        {"not applied, former agent", false, former, false, false,
         "event=adblock.autoUpdate enabled=no result=ok"},
        {"not applied, both agents", false, both, false, false,
         "event=adblock.autoUpdate enabled=no result=ok"},
        {"not applied, no agent", false, none, false, false, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(restart());
        {
            AdBlockManager probe;
            if (row.before == current || row.before == both) placeCurrent(probe);
            if (row.before == former || row.before == both) placeFormer(probe);
        }
        AdBlockManager m;
        EXPECT_EQ(m.launchAgentDir(), m_home->file(QStringLiteral("Library/LaunchAgents")));
        EXPECT_EQ(m.supportDir(), m_home->file(QStringLiteral("Library/Application Support/zenlar")));
        EXPECT_EQ(m.autoUpdating(), row.before != none);

        QSignalSpy changed(&m, &AdBlockManager::changed);
        LogCapture log;
        ASSERT_TRUE(await(m.reconcile(row.applied)));

        EXPECT_EQ(QFile::exists(m.agentPlistPath()), row.installed);
        EXPECT_EQ(QFile::exists(m.scriptPath()), row.installed);
        EXPECT_EQ(loaded("app.zenlar.adblock"), row.installed);
        EXPECT_EQ(QFile::exists(m.formerAgentPlistPath()), row.formerLeft);
        EXPECT_EQ(loaded("com.corvanel.adblock"), row.formerLeft);
        EXPECT_EQ(m.autoUpdating(), row.installed || row.formerLeft);
        EXPECT_EQ(log.auditLines(), row.audit ? QStringList{QString::fromLatin1(row.audit)} : QStringList{});
        EXPECT_EQ(changed.count(), (row.before != none) != (row.installed || row.formerLeft) ? 1 : 0);
    }
}

TEST_F(AgentTest, InstallWritesScriptAndAgentAndLoadsIt) {
    AdBlockManager m;
    ASSERT_TRUE(await(m.reconcile(true)));
    EXPECT_EQ(sim::read(m.scriptPath()), currentScript());
    EXPECT_TRUE(QFileInfo(m.scriptPath()).isExecutable());
    EXPECT_EQ(QString::fromUtf8(sim::read(m.agentPlistPath())), AdBlockManager::plistText(m.scriptPath()));
    EXPECT_TRUE(loaded("app.zenlar.adblock"));

    // What launchd would run on Monday: the run line through /bin/sh, with password-less sudo. The
    // root shell runs neither the user's own startup file nor a command of the user's PATH.
    const QString planted = m_home->file(QStringLiteral("planted-ran"));
    sim::write(m_home->file(QStringLiteral(".zshenv")),
               ("print zshenv >> " + shellQuote(planted) + "\n").toUtf8());
    const QString bin = m_home->file(QStringLiteral("bin"));
    sim::write(bin + QStringLiteral("/curl"),
               ("#!/bin/sh\necho curl >> " + shellQuote(planted) + "\nexit 1\n").toUtf8());
    ASSERT_TRUE(QFile::setPermissions(bin + QStringLiteral("/curl"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray hosts = sim::read(QStringLiteral("/etc/hosts"));
    MacSim::setKnob(QStringLiteral("sudo-nopasswd"));
    // Started without a shell of the user's own, which would read that file itself.
    QProcess launchd;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    launchd.setProcessEnvironment(env);
    launchd.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), AdBlockManager::runLine(m.scriptPath())});
    EXPECT_TRUE(launchd.waitForFinished(60000));
    MacSim::clearKnob(QStringLiteral("sudo-nopasswd"));
    const QByteArray rebuilt = sim::read(QStringLiteral("/etc/hosts"));
    sim::write(QStringLiteral("/etc/hosts"), hosts);
    EXPECT_EQ(launchd.exitCode(), 0);
    EXPECT_EQ(sim::read(planted), QByteArray());
    EXPECT_TRUE(rebuilt.startsWith(hosts));
    EXPECT_TRUE(rebuilt.mid(hosts.size()).startsWith("# zenlar-adblock-start\n")) << rebuilt.toStdString();
    EXPECT_TRUE(rebuilt.contains("\n0.0.0.0 ads.example.com\n")) << rebuilt.toStdString();
}

TEST_F(AgentTest, PathsWithQuotesAndAmpersandsStayOneShellWord) {
    const QString base = m_home->file(QStringLiteral("o'neil & co"));
    const QString support = base + QStringLiteral("/Application Support/zenlar");
    const QString agents = base + QStringLiteral("/Launch 'Agents'");
    const QString script = support + QStringLiteral("/adblock-update.sh");
    const QString plist = agents + QStringLiteral("/app.zenlar.adblock.plist");

    sim::Calls calls;
    EXPECT_TRUE(AdBlockManager::installOffMain(script, plist, support, agents));
    EXPECT_TRUE(QFileInfo(script).isExecutable());
    EXPECT_EQ(QString::fromUtf8(sim::read(plist)), AdBlockManager::plistText(script));
    EXPECT_EQ(calls.of(QStringLiteral("launchctl")),
              (QList<QStringList>{{QStringLiteral("unload"), plist},
                                  {QStringLiteral("load"), plist},
                                  {QStringLiteral("list"), QStringLiteral("app.zenlar.adblock")}}));
    EXPECT_TRUE(loaded("app.zenlar.adblock"));
    CommandRunner::shell(QStringLiteral("launchctl unload ") + shellQuote(plist));
}

TEST_F(AgentTest, FailedScriptWriteLoadsNothing) {
    // The support path is a file, so the script cannot be written.
    const QString blocker = m_home->file(QStringLiteral("not-a-folder"));
    sim::write(blocker, "x");
    const QString agents = m_home->file(QStringLiteral("Library/LaunchAgents"));
    sim::Calls calls;
    QString failed;
    EXPECT_FALSE(AdBlockManager::installOffMain(blocker + QStringLiteral("/adblock-update.sh"),
                                                agents + QStringLiteral("/app.zenlar.adblock.plist"), blocker,
                                                agents, &failed));
    EXPECT_EQ(failed, QStringLiteral("support-folder"));
    EXPECT_FALSE(QFile::exists(agents + QStringLiteral("/app.zenlar.adblock.plist")));
    EXPECT_TRUE(calls.of(QStringLiteral("launchctl")).isEmpty());
}

TEST_F(AgentTest, QuickSwitchesEndAsLastAsked) {
    {
        AdBlockManager m;
        m.reconcile(true);
        m.reconcile(false);
        ASSERT_TRUE(await(m.reconcile(true)));
        EXPECT_TRUE(m.autoUpdating());
        EXPECT_TRUE(QFile::exists(m.agentPlistPath()));
        EXPECT_TRUE(QFile::exists(m.scriptPath()));
        EXPECT_TRUE(loaded("app.zenlar.adblock"));
    }
    {
        AdBlockManager m;
        LogCapture log;
        m.reconcile(false);
        m.reconcile(true);
        ASSERT_TRUE(await(m.reconcile(false)));
        EXPECT_FALSE(m.autoUpdating());
        EXPECT_FALSE(QFile::exists(m.agentPlistPath()));
        EXPECT_FALSE(QFile::exists(m.scriptPath()));
        EXPECT_FALSE(loaded("app.zenlar.adblock"));
        EXPECT_EQ(log.auditLines(),
                  (QStringList{QStringLiteral("event=adblock.autoUpdate enabled=no result=ok"),
                               QStringLiteral("event=adblock.autoUpdate enabled=yes "
                                              "schedule=weekly-mon-03:00 result=ok"),
                               QStringLiteral("event=adblock.autoUpdate enabled=no result=ok")}));
    }
}

TEST_F(AgentTest, AuditTellsWhatTheAgentWorkDid) {
    const QString yes = QStringLiteral("event=adblock.autoUpdate enabled=yes ");
    const struct {
        const char* name;
        std::function<void(const AdBlockManager&)> arrange;
        bool applied;
        QString audit;
        bool autoUpdating; // afterwards: a failed install counts on no agent
    } rows[] = {
        // A file where the support folder should be: the tests run as root, so no mode stops it.
        {"support folder cannot be made", [](const AdBlockManager& m) { sim::write(m.supportDir(), "x"); },
         true, yes + "error=support-folder schedule=weekly-mon-03:00 result=failed", false},
        // A folder (not empty) in the script's place: the write fails outright.
        {"script cannot be written",
         [](const AdBlockManager& m) { sim::write(m.scriptPath() + QStringLiteral("/keep"), "x"); }, true,
         yes + "error=script schedule=weekly-mon-03:00 result=failed", false},
        {"launchd leaves the job unloaded",
         [](const AdBlockManager&) { MacSim::setKnob(QStringLiteral("launchctl-load-fails")); }, true,
         yes + "error=load schedule=weekly-mon-03:00 result=failed", false},
        {"installed", [](const AdBlockManager&) {}, true, yes + "schedule=weekly-mon-03:00 result=ok", true},
        // A folder (not empty) in the property list's place cannot be removed as a file.
        {"property list stays",
         [](const AdBlockManager& m) { sim::write(m.agentPlistPath() + QStringLiteral("/keep"), "x"); },
         false, QStringLiteral("event=adblock.autoUpdate enabled=no error=property-list result=failed"),
         false},
        {"removed", [this](const AdBlockManager& m) { placeCurrent(m); }, false,
         QStringLiteral("event=adblock.autoUpdate enabled=no result=ok"), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(restart());
        {
            AdBlockManager before;
            row.arrange(before);
        }
        AdBlockManager m;
        LogCapture log;
        QSignalSpy changed(&m, &AdBlockManager::changed);
        ASSERT_TRUE(await(m.reconcile(row.applied)));
        EXPECT_EQ(log.auditLines(), QStringList{row.audit});
        EXPECT_EQ(m.autoUpdating(), row.autoUpdating);
        // A failed install announces both turns: on as it starts, off once it has failed.
        EXPECT_EQ(changed.count(), row.applied && !row.autoUpdating ? 2 : 1);
        MacSim::clearKnob(QStringLiteral("launchctl-load-fails"));
    }
}

// A launchctl that never answers: each call ends at its limit, the install fails at the load as
// a failed load does, and the serial agent worker is free for the next work.
TEST_F(AgentTest, AHungLaunchctlFailsTheLoadAndFreesTheWorker) {
    const AdBlockManager::Environment env{CommandRunner::shellRunner(std::chrono::milliseconds(200)),
                                          CommandRunner::shellRunner(std::chrono::milliseconds(200))};
    AdBlockManager m(env);
    LogCapture log;
    MacSim::setKnob(QStringLiteral("hang-launchctl"));
    ASSERT_TRUE(await(m.reconcile(true), 60000));
    EXPECT_EQ(log.auditLines(),
              QStringList{
                  "event=adblock.autoUpdate enabled=yes error=load schedule=weekly-mon-03:00 result=failed"});
    EXPECT_FALSE(m.autoUpdating());
    EXPECT_EQ(processesWithArgument("100000"), 0);
    MacSim::clearKnob(QStringLiteral("hang-launchctl")); // the fixture's own unload runs unbounded
    bool ran = false;
    ASSERT_TRUE(await(AdBlockManager::runOnAgentWorker([&ran] { ran = true; })));
    EXPECT_TRUE(ran);
}

// An agent whose job launchd did not load counts as absent: each later reconcile loads it again,
// rewriting nothing that already matches, and a load that keeps failing is audited once a run.
TEST_F(AgentTest, AgentWithoutALoadedJobIsLoadedAgain) {
    const QString failedLoad = QStringLiteral(
        "event=adblock.autoUpdate enabled=yes error=load schedule=weekly-mon-03:00 result=failed");
    MacSim::setKnob(QStringLiteral("launchctl-load-fails"));
    QString plist;
    {
        AdBlockManager m;
        plist = m.agentPlistPath();
        LogCapture log;
        ASSERT_TRUE(await(m.reconcile(true)));
        EXPECT_TRUE(QFile::exists(plist));
        EXPECT_FALSE(m.autoUpdating());
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            sim::Calls calls;
            ASSERT_TRUE(await(m.reconcile(true)));
            EXPECT_EQ(loads(calls), 1);
            EXPECT_FALSE(m.autoUpdating());
        }
        EXPECT_EQ(log.auditLines(), QStringList{failedLoad});
    }
    // The next run finds the property list and no job: it audits its own first failure.
    {
        AdBlockManager m;
        EXPECT_TRUE(m.autoUpdating());
        LogCapture log;
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(await(m.reconcile(true)));
        EXPECT_EQ(log.auditLines(), QStringList{failedLoad});
        EXPECT_FALSE(m.autoUpdating());

        // Once launchd takes it, the job is there and the files as they were.
        MacSim::clearKnob(QStringLiteral("launchctl-load-fails"));
        const QDateTime written = QFileInfo(plist).lastModified();
        QSignalSpy changed(&m, &AdBlockManager::changed);
        sim::Calls calls;
        ASSERT_TRUE(await(m.reconcile(true)));
        EXPECT_EQ(loads(calls), 1);
        EXPECT_TRUE(loaded("app.zenlar.adblock"));
        EXPECT_TRUE(m.autoUpdating());
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(QFileInfo(plist).lastModified(), written);
        EXPECT_EQ(log.auditLines(), QStringList{failedLoad});

        // Loaded, it is left alone.
        sim::Calls later;
        ASSERT_TRUE(await(m.reconcile(true)));
        EXPECT_EQ(loads(later), 0);
    }
}

TEST_F(AgentTest, ManagerGoneBeforeItsWorkRanDropsTheNotice) {
    // Hold the agent worker, so the manager's work is still queued when the manager goes.
    std::promise<void> gate;
    QFuture<void> held =
        AdBlockManager::runOnAgentWorker([opened = gate.get_future().share()] { opened.wait(); });
    LogCapture log;
    QFuture<void> work;
    QString plist;
    {
        AdBlockManager m;
        plist = m.agentPlistPath();
        work = m.reconcile(true);
        EXPECT_FALSE(work.isFinished());
    }
    gate.set_value();
    ASSERT_TRUE(await(held));
    // The queued install still runs and leaves its record; only the manager's notice is dropped.
    ASSERT_TRUE(await(AdBlockManager::runOnAgentWorker([] {})));
    EXPECT_TRUE(await(work));
    EXPECT_TRUE(QFile::exists(plist));
    EXPECT_EQ(log.auditLines(),
              QStringList{QStringLiteral(
                  "event=adblock.autoUpdate enabled=yes schedule=weekly-mon-03:00 result=ok")});
}

// A full disk under the agent's folders: what stood there keeps its bytes, the install fails and
// turns auto-updating back off, and once there is room the next reconcile installs it.
TEST_F(AgentTest, FullDiskFailsTheInstallAndKeepsWhatWasThere) {
    const QByteArray formerScript = "#!/bin/zsh\ncat \"$T\" > /etc/hosts\n";
    const struct {
        const char* name;
        QString folder; // below the home folder
        const char* step;
    } rows[] = {
        {"support folder", QStringLiteral("Library/Application Support/zenlar"), "script"},
        {"launch-agents folder", QStringLiteral("Library/LaunchAgents"), "property-list"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(restart());
        sim::SmallDisk disk(m_home->file(row.folder), qint64{64} * 1024);
        ASSERT_TRUE(disk.ready());
        AdBlockManager m;
        sim::write(m.scriptPath(), formerScript);
        disk.fill();

        LogCapture log;
        ASSERT_TRUE(await(m.reconcile(true)));
        EXPECT_EQ(log.auditLines(),
                  QStringList{QStringLiteral("event=adblock.autoUpdate enabled=yes error=%1 "
                                             "schedule=weekly-mon-03:00 result=failed")
                                  .arg(QLatin1String(row.step))});
        EXPECT_FALSE(m.autoUpdating());
        // The script that stood on the full disk keeps its bytes; no property list is left
        // behind, half-written or empty, to pass for an installed agent.
        if (QLatin1String(row.step) == QLatin1String("script")) {
            EXPECT_EQ(sim::read(m.scriptPath()), formerScript);
        }
        EXPECT_FALSE(QFile::exists(m.agentPlistPath()));
        EXPECT_FALSE(loaded("app.zenlar.adblock"));

        disk.freeSpace();
        LogCapture after;
        ASSERT_TRUE(await(m.reconcile(true)));
        EXPECT_EQ(after.auditLines(), QStringList{QStringLiteral("event=adblock.autoUpdate enabled=yes "
                                                                 "schedule=weekly-mon-03:00 result=ok")});
        EXPECT_TRUE(m.autoUpdating());
        EXPECT_EQ(sim::read(m.scriptPath()), currentScript());
        EXPECT_TRUE(loaded("app.zenlar.adblock"));
    }
}

// An agent that stays for an applied tweak runs the files it was installed with: a script or a
// property list that differs from the current one is written anew (a new property list loaded in
// place of the old), one that matches is left alone.
TEST_F(AgentTest, KeptAgentGetsTheCurrentFiles) {
    const QByteArray current = currentScript();
    const QByteArray former = "#!/bin/zsh\nL=$(mktemp); cat \"$T\" > /etc/hosts; true\n";
    const struct {
        const char* name;
        bool agent;          // the current agent is installed
        const char* script;  // what the script holds beforehand; nullptr: no script
        bool earlierPlist;   // the property list of an earlier version stands (and is loaded)
        QByteArray after;    // what the script holds afterwards
        QStringList updated; // what the log says was updated: "script", "property list"
    } rows[] = {
        {"former script", true, former.constData(), false, current, {QStringLiteral("script")}},
        {"no script", true, nullptr, false, current, {QStringLiteral("script")}},
        {"current files", true, current.constData(), false, current, {}},
        {"earlier property list",
         true,
         current.constData(),
         true,
         current,
         {QStringLiteral("property list")}},
        {"both earlier",
         true,
         former.constData(),
         true,
         current,
         {QStringLiteral("script"), QStringLiteral("property list")}},
        {"former agent only", false, former.constData(), false, former, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(restart());
        {
            AdBlockManager probe;
            if (row.agent)
                placeCurrent(probe);
            else
                placeFormer(probe);
            QFile::remove(probe.scriptPath());
            if (row.script) sim::write(probe.scriptPath(), row.script);
            if (row.earlierPlist) {
                sim::write(probe.agentPlistPath(), earlierPlist(probe.scriptPath()).toUtf8());
                CommandRunner::shell(
                    QStringLiteral("launchctl unload ") + shellQuote(probe.agentPlistPath()) +
                    QStringLiteral("; launchctl load ") + shellQuote(probe.agentPlistPath()));
            }
        }
        AdBlockManager m;
        const QFileInfo before(m.scriptPath());
        const QByteArray plistBefore = sim::read(m.agentPlistPath());
        LogCapture log;
        sim::Calls calls;
        ASSERT_TRUE(await(m.reconcile(true)));
        EXPECT_EQ(sim::read(m.scriptPath()), row.after);
        EXPECT_EQ(sim::read(m.agentPlistPath()),
                  row.agent ? AdBlockManager::plistText(m.scriptPath()).toUtf8() : plistBefore);
        EXPECT_TRUE(log.auditLines().isEmpty());
        QStringList expected;
        for (const QString& what : row.updated)
            expected.append(QStringLiteral("[INFO] ad-block agent ") + what + QStringLiteral(" updated: ") +
                            (what == QLatin1String("script") ? m.scriptPath() : m.agentPlistPath()));
        EXPECT_EQ(log.fileMessages().filter(QStringLiteral("ad-block agent")), expected);
        // Only a new property list is loaded again.
        EXPECT_EQ(loads(calls), row.earlierPlist ? 1 : 0);
        EXPECT_EQ(loaded("app.zenlar.adblock"), row.agent);
        EXPECT_EQ(m.autoUpdating(), true);
        if (row.updated.contains(QStringLiteral("script"))) {
            EXPECT_TRUE(QFileInfo(m.scriptPath()).isExecutable());
        } else if (row.script) {
            EXPECT_EQ(QFileInfo(m.scriptPath()).lastModified(), before.lastModified());
        }
    }

    // A script that cannot be written is an error in the log; the agent stays as it is.
    ASSERT_TRUE(restart());
    AdBlockManager m;
    placeCurrent(m);
    QFile::remove(m.scriptPath());
    sim::write(m.scriptPath() + QStringLiteral("/keep"), "x");
    LogCapture log;
    ASSERT_TRUE(await(m.reconcile(true)));
    EXPECT_EQ(
        log.fileMessages().filter(QStringLiteral("ad-block agent script")),
        QStringList{QStringLiteral("[ERROR] ad-block agent script not updated (script): ") + m.scriptPath()});
    EXPECT_TRUE(loaded("app.zenlar.adblock"));
}
