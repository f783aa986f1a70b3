#include "support/MacSim.h"
#include "support/SimFiles.h"
#include "support/TestSupport.h"
#include "support/TypedRun.h"

#include "app/AppModel.h"
#include "app/LegacyMigration.h"
#include "core/CommandRunner.h"
#include "core/Defaults.h"
#include "core/ShellQuote.h"
#include "managers/PriorityCommands.h"
#include "platform/AppActivatorFake.h"
#include "tweaks/TweakCatalog.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>

namespace {

const QString kKey = QStringLiteral("hosts-adblock");

QString agents() {
    return QDir::homePath() + QStringLiteral("/Library/LaunchAgents");
}
QString currentAgent() {
    return agents() + QStringLiteral("/app.zenlar.adblock.plist");
}
QString formerAgent() {
    return agents() + QStringLiteral("/com.corvanel.adblock.plist");
}
QString script() {
    return QDir::homePath() + QStringLiteral("/Library/Application Support/zenlar/adblock-update.sh");
}

void touch(const QString& path, const QByteArray& text = "<plist/>") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

void setHostsBlock(bool on) {
    CommandRunner::shell(on ? QStringLiteral("print '# zenlar-adblock-start' >> /etc/hosts")
                            : QStringLiteral("sed -i '/adblock-start/d' /etc/hosts"));
}

// The load and unload calls of launchctl, in order (the scan's reads left out).
QStringList launchctlLines() {
    QStringList lines;
    for (const QStringList& args : MacSim::argumentsOf(QStringLiteral("launchctl")))
        if (args.value(0) == QLatin1String("load") || args.value(0) == QLatin1String("unload"))
            lines << args.join(QLatin1Char(' '));
    return lines;
}

// The real catalog but a "hosts-adblock" that switches a marker in /etc/hosts as the user
// (or fails to, with `failing`).
AppModel::Parts partsWithAdBlock(bool failing = false) {
    AppModel::Parts parts;
    QList<Tweak> tweaks;
    for (Tweak t : TweakCatalog::all()) {
        if (t.key == kKey) {
            t.privilege = Privilege::user;
            t.applyCommand = failing ? QStringLiteral("false")
                                     : QStringLiteral("print '# zenlar-adblock-start' >> /etc/hosts");
            t.revertCommand =
                failing ? QStringLiteral("false") : QStringLiteral("sed -i '/adblock-start/d' /etc/hosts");
        }
        tweaks << t;
    }
    parts.engine.tweaks = tweaks;
    return parts;
}

class ModelMacSim : public MacSimTest {
protected:
    void SetUp() override {
        MacSimTest::SetUp();
        QDir(agents()).removeRecursively();
        QFile::remove(script());
        setHostsBlock(false);
    }
    void TearDown() override { setHostsBlock(false); }
};

TEST_F(ModelMacSim, BootsFirstReconcileFollowsTheScannedState) {
    struct Case {
        const char* name;
        bool applied;
        bool formerAgent;
        bool agentAfter;
    };
    for (const Case& c : {Case{"applied, no agent: installed", true, false, true},
                          Case{"not applied, former agent: removed", false, true, false}}) {
        SCOPED_TRACE(c.name);
        SetUp();
        setHostsBlock(c.applied);
        if (c.formerAgent) touch(formerAgent());
        AppModel model(partsWithAdBlock());
        ASSERT_TRUE(await(model.bootChain(), 60000));
        EXPECT_EQ(model.engine().stateOf(kKey), c.applied ? TweakState::applied : TweakState::notApplied);
        EXPECT_EQ(QFileInfo::exists(currentAgent()), c.agentAfter);
        EXPECT_FALSE(QFileInfo::exists(formerAgent()));
        EXPECT_EQ(QFileInfo::exists(script()), c.agentAfter);
    }
}

// A sudo that never answers cannot hold boot up: the probe ends at its limit, reads as locked,
// and the scan follows.
TEST_F(ModelMacSim, AHungSudoAtBootStillReachesTheScanWithAdminLocked) {
    MacSim::setKnob(QStringLiteral("sudo-nopasswd"));
    MacSim::setKnob(QStringLiteral("hang-sudo"));
    AppModel::Parts parts = partsWithAdBlock();
    parts.engine.hasPasswordlessAdmin = [] {
        return CommandRunner::hasPasswordlessAdminWithin(std::chrono::milliseconds(200));
    };
    AppModel model(std::move(parts));
    ASSERT_TRUE(await(model.bootChain(), 60000));
    EXPECT_FALSE(model.engine().adminUnlocked());
    EXPECT_FALSE(model.engine().isRefreshing());
    EXPECT_EQ(model.engine().state().size(), model.engine().tweaks().size());
    EXPECT_EQ(model.engine().stateOf(kKey), TweakState::notApplied);
    EXPECT_EQ(processesWithArgument("100000"), 0);
}

// Switching "hosts-adblock" through the engine brings the agent in line with the state read
// again after the command, whether the command worked or not; another key touches nothing.
TEST_F(ModelMacSim, SwitchingTheAdBlockTweakReconcilesTheAgentWithTheRereadState) {
    // One model for every row, over the two tweaks it switches (a short boot scan); the
    // tweak's commands fail while a flag file exists.
    const QString failFlag = QDir::homePath() + QStringLiteral("/adblock-fails");
    AppModel::Parts parts = partsWithAdBlock();
    parts.engine.tweaks.removeIf([](const Tweak& t) { return t.key != kKey && t.key != "reduce-motion"; });
    for (Tweak& t : parts.engine.tweaks)
        if (t.key == kKey) {
            t.applyCommand = QStringLiteral("[[ -e ") + shellQuote(failFlag) +
                             QStringLiteral(" ]] && exit 1; ") + t.applyCommand;
            t.revertCommand = QStringLiteral("[[ -e ") + shellQuote(failFlag) +
                              QStringLiteral(" ]] && exit 1; ") + t.revertCommand;
        }
    AppModel model(std::move(parts));
    ASSERT_TRUE(await(model.bootChain(), 60000));
    const auto byKey = [&](const QString& key) {
        return *std::find_if(model.engine().tweaks().cbegin(), model.engine().tweaks().cend(),
                             [&](const Tweak& t) { return t.key == key; });
    };
    const Tweak adBlock = byKey(kKey);

    struct Case {
        const char* name;
        bool failing;
        bool on;    // the marker before the switch
        bool agent; // the current agent before the switch
        bool formerAgent;
        TweakState target;
        bool agentAfter;
    };
    for (const Case& c : {
             Case{"on: installed", false, false, false, false, TweakState::applied, true},
             Case{"off with the former agent: both and the script removed", false, true, true, true,
                  TweakState::notApplied, false},
             Case{"on fails: still off, the agent removed", true, false, true, false, TweakState::applied,
                  false},
             Case{"off fails: still on, the agent installed", true, true, false, false,
                  TweakState::notApplied, true},
         }) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(await(AdBlockManager::runOnAgentWorker([] {})));
        setHostsBlock(false);
        setHostsBlock(c.on);
        ASSERT_TRUE(await(model.engine().refresh(adBlock)));
        if (c.agent)
            touch(currentAgent());
        else
            QFile::remove(currentAgent());
        if (c.formerAgent) touch(formerAgent());
        if (c.failing) touch(failFlag, "");

        ASSERT_TRUE(await(model.engine().set(adBlock, c.target), 60000));
        QFile::remove(failFlag);
        EXPECT_EQ(model.engine().stateOf(kKey),
                  c.failing ? (c.on ? TweakState::applied : TweakState::notApplied) : c.target);
        ASSERT_TRUE(awaitCondition([&] { return QFileInfo::exists(currentAgent()) == c.agentAfter; }));
        ASSERT_TRUE(await(AdBlockManager::runOnAgentWorker([] {})));
        EXPECT_FALSE(QFileInfo::exists(formerAgent()));
        EXPECT_EQ(QFileInfo::exists(script()), c.agentAfter);
    }

    // Another key: no launchctl call, the agent's files as they were.
    MacSim::reset();
    ASSERT_TRUE(
        await(model.engine().set(byKey(QStringLiteral("reduce-motion")), TweakState::applied), 60000));
    ASSERT_TRUE(await(AdBlockManager::runOnAgentWorker([] {})));
    EXPECT_TRUE(launchctlLines().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(currentAgent()));
    EXPECT_TRUE(QFileInfo::exists(script()));
}

// Every full scan reconciles the agent from the state it read for the tweak; a read stopped at
// its limit (after a scan or a switch), or a scan that ends while the tweak is being switched,
// leaves the agent alone.
TEST_F(ModelMacSim, TheAgentFollowsOnlyAStateThatCouldBeRead) {
    const QString stuck = QDir::homePath() + QStringLiteral("/adblock-read-stuck");
    const QString gate = QDir::homePath() + QStringLiteral("/adblock-switch-gate");
    AppModel::Parts parts = partsWithAdBlock();
    parts.engine.tweaks.removeIf([](const Tweak& t) { return t.key != kKey; });
    Tweak& tweak = parts.engine.tweaks.first();
    tweak.applyCommand = QStringLiteral("until [[ -e ") + shellQuote(gate) +
                         QStringLiteral(" ]]; do sleep 0.05; done; ") + tweak.applyCommand;
    // While the flag exists the tweak's status read runs into its time limit.
    parts.engine.probeShell = [stuck](const QString& line, std::chrono::seconds limit) {
        if (QFileInfo::exists(stuck))
            return CommandRunner::shellWithin(QStringLiteral("sleep 60"), std::chrono::seconds(1));
        return CommandRunner::shellWithin(line, limit);
    };
    const Tweak adBlock = tweak;
    const auto agentLoaded = [] {
        return CommandRunner::shell(QStringLiteral("launchctl list app.zenlar.adblock")).exitCode == 0;
    };
    const auto settled = [] { return await(AdBlockManager::runOnAgentWorker([] {})); };

    // Boot: the block on but unreadable; the agent of an earlier run stays.
    setHostsBlock(true);
    touch(currentAgent());
    touch(script(), "");
    touch(stuck, "");
    AppModel model(std::move(parts));
    ASSERT_TRUE(await(model.bootChain(), 60000));
    ASSERT_TRUE(settled());
    EXPECT_EQ(model.engine().stateOf(kKey), TweakState::unknown);
    EXPECT_TRUE(QFileInfo::exists(currentAgent()));
    EXPECT_TRUE(QFileInfo::exists(script()));

    // Re-scan with the read working: the agent is renewed and loaded.
    QFile::remove(stuck);
    ASSERT_TRUE(await(model.engine().refreshAll(true), 60000));
    ASSERT_TRUE(settled());
    EXPECT_EQ(model.engine().stateOf(kKey), TweakState::applied);
    EXPECT_TRUE(agentLoaded());

    // Re-scan whose read reaches its limit: the agent stays.
    touch(stuck, "");
    ASSERT_TRUE(await(model.engine().refreshAll(true), 60000));
    ASSERT_TRUE(settled());
    QFile::remove(stuck);
    EXPECT_EQ(model.engine().stateOf(kKey), TweakState::unknown);
    EXPECT_TRUE(QFileInfo::exists(currentAgent()));
    EXPECT_TRUE(agentLoaded());

    // The block removed outside the application: the next Re-scan removes the agent.
    setHostsBlock(false);
    ASSERT_TRUE(await(model.engine().refreshAll(true), 60000));
    ASSERT_TRUE(settled());
    EXPECT_EQ(model.engine().stateOf(kKey), TweakState::notApplied);
    EXPECT_FALSE(QFileInfo::exists(currentAgent()));
    EXPECT_FALSE(QFileInfo::exists(script()));
    EXPECT_FALSE(agentLoaded());

    // A scan that ends while the tweak is being switched on leaves the agent to the switch.
    QFuture<void> switching = model.engine().set(adBlock, TweakState::applied);
    ASSERT_TRUE(model.engine().busy().contains(kKey));
    touch(currentAgent());
    ASSERT_TRUE(await(model.engine().refreshAll(true), 60000));
    ASSERT_TRUE(settled());
    EXPECT_EQ(model.engine().stateOf(kKey), TweakState::notApplied);
    EXPECT_TRUE(QFileInfo::exists(currentAgent()));
    touch(gate, "");
    ASSERT_TRUE(await(switching, 60000));
    ASSERT_TRUE(settled());
    EXPECT_EQ(model.engine().stateOf(kKey), TweakState::applied);
    EXPECT_TRUE(agentLoaded());

    // A switch whose read afterwards reaches its limit: the agent stays too.
    touch(stuck, "");
    ASSERT_TRUE(await(model.engine().set(adBlock, TweakState::notApplied), 60000));
    ASSERT_TRUE(settled());
    QFile::remove(stuck);
    EXPECT_EQ(model.engine().stateOf(kKey), TweakState::unknown);
    EXPECT_TRUE(agentLoaded());
    CommandRunner::shell(QStringLiteral("launchctl unload ") + shellQuote(currentAgent()));
}

// The emergency revert script, run in Terminal as written with the password typed, stops the
// weekly refresh too: the agent's program finds nothing left to run, although password-less
// administrator mode, which it needs, is still on.
TEST_F(ModelMacSim, TheRevertScriptRemovesTheAdBlockAgentSoItsProgramLeavesTheHostsFileAlone) {
    const QByteArray stockHosts = sim::read(QStringLiteral("/etc/hosts"));
    AppModel model;
    ASSERT_TRUE(await(model.bootChain(), 120000));
    ASSERT_TRUE(await(model.engine().unlockAdmin(), 60000));
    ASSERT_TRUE(model.engine().adminUnlocked());
    const QList<Tweak>& tweaks = model.engine().tweaks();
    const auto adBlock =
        std::find_if(tweaks.cbegin(), tweaks.cend(), [](const Tweak& t) { return t.key == kKey; });
    ASSERT_NE(adBlock, tweaks.cend());
    ASSERT_TRUE(await(model.engine().set(*adBlock, TweakState::applied), 120000));
    ASSERT_TRUE(await(AdBlockManager::runOnAgentWorker([] {})));
    ASSERT_EQ(model.engine().stateOf(kKey), TweakState::applied);
    // An agent of the former name, as a Mac not started since the rename may still have.
    const QString formerScript =
        QDir::homePath() + QStringLiteral("/Library/Application Support/Corvanel/adblock-update.sh");
    touch(formerAgent(), "<plist><dict><key>Label</key><string>com.corvanel.adblock</string></dict></plist>");
    touch(formerScript, "");
    CommandRunner::shell(QStringLiteral("launchctl load ") + shellQuote(formerAgent()));
    const auto listed = [] { return CommandRunner::shell(QStringLiteral("launchctl list")).output; };
    ASSERT_TRUE(listed().contains(QStringLiteral("\tapp.zenlar.adblock")));
    ASSERT_TRUE(listed().contains(QStringLiteral("\tcom.corvanel.adblock")));

    // The program line launchd would run, out of the property list.
    const QString plist = QString::fromUtf8(sim::read(currentAgent()));
    const QString start = QStringLiteral("<string>-c</string>");
    const qsizetype from = plist.indexOf(QStringLiteral("<string>"), plist.indexOf(start) + start.size());
    ASSERT_GT(from, 0);
    QString program = plist.mid(from + 8, plist.indexOf(QStringLiteral("</string>"), from) - from - 8);
    for (const auto& [entity, text] :
         {std::pair{"&apos;", "'"}, std::pair{"&quot;", "\""}, std::pair{"&gt;", ">"}, std::pair{"&lt;", "<"},
          std::pair{"&amp;", "&"}})
        program.replace(QLatin1String(entity), QLatin1String(text));
    ASSERT_EQ(program, AdBlockManager::runLine(script()));

    QDir().mkpath(QDir::homePath() + QStringLiteral("/Documents"));
    ASSERT_TRUE(await(model.engine().writeEmergencyRevertScript()));
    MacSim::setKnob(QStringLiteral("sudo-password"), QStringLiteral("opensesame"));
    const sim::TypedRun run = sim::runTyped(
        {QStringLiteral("/bin/bash"), QDir::homePath() + QStringLiteral("/Documents/zenlar_Revert.sh")},
        "opensesame\n");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.error.toStdString();

    EXPECT_FALSE(listed().contains(QStringLiteral("\tapp.zenlar.adblock")));
    EXPECT_FALSE(listed().contains(QStringLiteral("\tcom.corvanel.adblock")));
    EXPECT_FALSE(QFileInfo::exists(currentAgent()));
    EXPECT_FALSE(QFileInfo::exists(formerAgent()));
    EXPECT_FALSE(QFileInfo::exists(script()));
    EXPECT_FALSE(QFileInfo::exists(formerScript));
    EXPECT_EQ(sim::read(QStringLiteral("/etc/hosts")), stockHosts);

    // Monday, 03:00.
    ASSERT_TRUE(CommandRunner::hasPasswordlessAdmin());
    const CommandResult monday = CommandRunner::shell(QStringLiteral("/bin/sh -c ") + shellQuote(program));
    EXPECT_EQ(monday.exitCode, 0);
    EXPECT_EQ(sim::read(QStringLiteral("/etc/hosts")), stockHosts);
}

TEST_F(ModelMacSim, ThePromptRoadActivatesTheAppAndTheRevertScriptHoldsThePriorityLines) {
    AppActivatorFake activator;
    AppActivator::setCurrent(&activator);
    AppModel model(partsWithAdBlock());
    ASSERT_TRUE(await(model.bootChain(), 60000));
    CommandRunner::admin(QStringLiteral("true"));
    ASSERT_TRUE(awaitCondition([&] { return activator.calls.load() >= 1; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(activator.calls.load(), 1);
    AppActivator::setCurrent(nullptr);

    QDir().mkpath(QDir::homePath() + QStringLiteral("/Documents"));
    ASSERT_TRUE(await(model.engine().writeEmergencyRevertScript()));
    QFile f(QDir::homePath() + QStringLiteral("/Documents/zenlar_Revert.sh"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    for (const QString& line : PriorityCommands::revertScriptLines())
        EXPECT_TRUE(text.contains(line)) << line.toStdString();
    EXPECT_EQ(PriorityCommands::revertScriptLines().size(), 10);
}

TEST_F(ModelMacSim, TheMigrationReplacesTheFormerAgentBeforeAnyReconcile) {
    // A job held on the agent worker ahead of the replacement keeps boot's reconcile waiting.
    std::atomic<bool> release{false};
    AdBlockManager::runOnAgentWorker([&] {
        while (!release.load())
            QThread::usleep(1000);
    });
    Defaults::standard().setBool(QStringLiteral("migrated.from.corvanel"), true);
    touch(formerAgent());
    LegacyMigration::runIfNeeded();
    AppModel model(partsWithAdBlock()); // not applied
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(model.bootChain().isFinished());
    EXPECT_TRUE(launchctlLines().isEmpty());
    release = true;
    ASSERT_TRUE(await(model.bootChain(), 60000));
    ASSERT_TRUE(await(AdBlockManager::runOnAgentWorker([] {})));
    EXPECT_FALSE(QFileInfo::exists(formerAgent()));
    EXPECT_FALSE(QFileInfo::exists(currentAgent()));
    EXPECT_FALSE(QFileInfo::exists(script()));
    const QStringList calls = launchctlLines();
    ASSERT_GE(calls.size(), 4) << calls.join(QLatin1String(" | ")).toStdString();
    EXPECT_EQ(calls[0], QStringLiteral("unload ") + formerAgent());
    EXPECT_EQ(calls[1], QStringLiteral("unload ") + currentAgent());
    EXPECT_EQ(calls[2], QStringLiteral("load ") + currentAgent());
    EXPECT_EQ(calls[3], QStringLiteral("unload ") + currentAgent()); // the reconcile's, after
}

TEST_F(ModelMacSim, TheFormerAgentIsReplacedAtEveryStartWhileItExists) {
    Defaults::standard().setBool(QStringLiteral("migrated.from.corvanel"), true);
    touch(formerAgent());
    LogCapture log;
    LegacyMigration::runIfNeeded();
    ASSERT_TRUE(await(LegacyMigration::agentReplacement()));
    EXPECT_FALSE(QFileInfo::exists(formerAgent()));
    QFile plist(currentAgent());
    ASSERT_TRUE(plist.open(QIODevice::ReadOnly));
    EXPECT_TRUE(plist.readAll().contains("<string>app.zenlar.adblock</string>"));
    EXPECT_EQ(launchctlLines(), (QStringList{QStringLiteral("unload ") + formerAgent(),
                                             QStringLiteral("unload ") + currentAgent(),
                                             QStringLiteral("load ") + currentAgent()}));
    EXPECT_TRUE(log.auditLines().contains(QStringLiteral(
        "event=migration.adblockAgent from=com.corvanel.adblock to=app.zenlar.adblock result=ok")));

    // The job left unloaded: the replacement is reported as failed.
    touch(formerAgent());
    MacSim::reset();
    MacSim::setKnob(QStringLiteral("launchctl-load-fails"));
    LogCapture unloaded;
    LegacyMigration::runIfNeeded();
    ASSERT_TRUE(await(LegacyMigration::agentReplacement()));
    EXPECT_FALSE(QFileInfo::exists(formerAgent()));
    EXPECT_TRUE(unloaded.auditLines().contains(QStringLiteral(
        "event=migration.adblockAgent from=com.corvanel.adblock to=app.zenlar.adblock result=failed")))
        << unloaded.auditLines().join(QLatin1Char('\n')).toStdString();

    // A former agent the deletion cannot remove (a folder in its place): replaced again next time.
    QDir().mkpath(formerAgent() + QStringLiteral("/inside"));
    MacSim::reset();
    LegacyMigration::runIfNeeded();
    ASSERT_TRUE(await(LegacyMigration::agentReplacement()));
    EXPECT_TRUE(QFileInfo::exists(formerAgent()));
    MacSim::reset();
    LegacyMigration::runIfNeeded();
    ASSERT_TRUE(await(LegacyMigration::agentReplacement()));
    EXPECT_EQ(launchctlLines().value(0), QStringLiteral("unload ") + formerAgent());
    QDir(formerAgent()).removeRecursively();
}

// The application as a process: the former log continues in this run's log, and Quit ends the
// process at once with status 0 even with a command that never returns.
TEST_F(ModelMacSim, StartOrderAndQuitWithACommandHeldOpen) {
    const QString formerLog = QDir::homePath() + QStringLiteral("/Library/Logs/Corvanel/Corvanel.log");
    const QString log = QDir::homePath() + QStringLiteral("/Library/Logs/zenlar/zenlar.log");
    QDir(QDir::homePath() + QStringLiteral("/Library/Logs/zenlar")).removeRecursively();
    Defaults::standard().remove(QStringLiteral("migrated.from.corvanel")); // a first start after the update
    touch(formerLog, "2025-01-01 00:00:00.000 [INFO] an old line\n");
    MacSim::hold(QStringLiteral("csrutil"));
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    app.setProcessEnvironment(env);
    app.start(binaryDir() + QStringLiteral("/tests/app/probe/zenlar_probe"), {QStringLiteral("--quit")});
    ASSERT_TRUE(app.waitForStarted());
    const qint64 pid = app.processId();
    ASSERT_TRUE(app.waitForFinished(60000));
    MacSim::release(QStringLiteral("csrutil"));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0) << app.readAllStandardError().toStdString();
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("2025-01-01 00:00:00.000 [INFO] an old line"));
    // The old lines, the migration's own event, then this run's launch line.
    EXPECT_TRUE(lines[1].contains(QStringLiteral("event=migration.rename from=Corvanel logs=moved")))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("[INFO] ——— zenlar launched (v0.1.0) pid %1 ———").arg(pid)))
        << lines[2].toStdString();
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("[INFO] app willTerminate (clean)")))
        << lines.last().toStdString();
    EXPECT_FALSE(QFileInfo::exists(formerLog));
}

} // namespace

// The priority and cleanup panels show no sentence of their own: a tool that failed their scan
// is told on the status line, whatever it showed before.
TEST_F(ModelMacSim, AFailedReadOfThePriorityOrCleanupScanIsToldOnTheStatusLine) {
    AppModel model;
    ASSERT_TRUE(await(model.bootChain(), 60000));
    model.engine().setLastMessage(std::nullopt);

    MacSim::setKnob(QStringLiteral("die-ps"));
    ASSERT_TRUE(await(model.priority().refreshLive()));
    EXPECT_EQ(model.engine().lastMessage(), QStringLiteral("Couldn't read the processes: ps failed."));

    MacSim::setKnob(QStringLiteral("die-du"));
    ASSERT_TRUE(await(model.diskCleanup().scan(), 60000));
    EXPECT_EQ(model.engine().lastMessage(), QStringLiteral("Couldn't measure Empty Trash: du failed."));
}
