// The apply-at-login switch: the agent file, launchctl, the sentences, the events and the count;
// and the agent's own script, run as launchd would run it.
#include "PrioritySim.h"

#include "managers/PriorityAgent.h"
#include "platform/PropertyList.h"

namespace {

using PrioritySwitch = PrioritySim;

// A quote in the home path would end a shell string early if a command were built without quoting.
// Comparing launchctl's recorded arguments with the whole path shows that it arrives as one
// argument.
TEST_F(PrioritySwitch, OnAndOffWithAQuoteInHome) {
    QuotedHome home;
    PriorityManager manager;
    LogCapture log;
    const QString path = home.agents() + QStringLiteral("/app.zenlar.priority.docker.plist");
    ASSERT_EQ(manager.plistPath(QStringLiteral("docker")), path);
    EXPECT_EQ(manager.managedCount(), 0);

    ASSERT_TRUE(await(manager.setApplyAtLogin(target("docker"), -5, true)));
    EXPECT_EQ(manager.lastMessage(), QStringLiteral("Docker: apply at login enabled."));
    EXPECT_EQ(manager.managedCount(), 1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The expected text comes from the same function that builds an agent's text, so this proves
    // only that the file holds that text whole. The parse further down checks that it reads back
    // as a property list.
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              PriorityAgent::agentPlistText(QStringLiteral("docker"), QStringLiteral("com.docker"), -5));
    file.close();
    // The unload comes first even though nothing is loaded yet, so a first install and one over a
    // loaded agent take the same path.
    EXPECT_EQ(MacSim::argumentsOf(QStringLiteral("launchctl")),
              (std::vector<QStringList>{{"unload", path}, {"load", path}}));
    // launchctl list puts a tab before the label, so the leading tab ties the match to the label's
    // start.
    EXPECT_TRUE(CommandRunner::shell(QStringLiteral("launchctl list"))
                    .output.contains(QStringLiteral("\tapp.zenlar.priority.docker")));

    // Forgets the launchctl calls of the install, so the comparison below sees just the one unload
    // of switching off.
    MacSim::reset();
    ASSERT_TRUE(await(manager.setApplyAtLogin(target("docker"), -5, false)));
    EXPECT_EQ(manager.lastMessage(), QStringLiteral("Docker: apply at login disabled."));
    EXPECT_EQ(manager.managedCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(MacSim::argumentsOf(QStringLiteral("launchctl")), (std::vector<QStringList>{{"unload", path}}));
    EXPECT_FALSE(
        CommandRunner::shell(QStringLiteral("launchctl list")).output.contains(QStringLiteral("priority")));

    // The value goes into the script as the panel gave it, unclamped.
    ASSERT_TRUE(await(manager.setApplyAtLogin(target("mediaanalysisd"), 30, true)));
    // Reading the file back as a property list undoes the XML escaping, so the script is compared
    // in the form launchd would hand to the shell. Index 2 is the script, after /bin/sh and -c.
    const std::optional<QVariant> job =
        PropertyList::fromFile(manager.plistPath(QStringLiteral("mediaanalysisd")));
    ASSERT_TRUE(job);
    EXPECT_EQ(job->toMap().value(QStringLiteral("ProgramArguments")).toStringList().value(2),
              PriorityAgent::agentScript(QStringLiteral("mediaanalysisd"), 30));

    // One capture spans all three switches, so this also fixes their order and that each leaves
    // exactly one event. Switching off still records the nice value it was given, although no
    // agent remains to use it.
    EXPECT_EQ(
        auditsOf(log, "priority.applyAtLogin"),
        (QStringList{audit("priority.applyAtLogin",
                           {{"target", "docker"}, {"enabled", "yes"}, {"nice", "-5"}}, Log::Outcome::ok),
                     audit("priority.applyAtLogin", {{"target", "docker"}, {"enabled", "no"}, {"nice", "-5"}},
                           Log::Outcome::ok),
                     audit("priority.applyAtLogin",
                           {{"target", "mediaanalysisd"}, {"enabled", "yes"}, {"nice", "30"}},
                           Log::Outcome::ok)}));
    // A target left in the busy list would still count as being switched, so the list must be
    // empty once the futures have ended.
    EXPECT_TRUE(manager.busyTargets().isEmpty());
}

// Each row gets its own home folder, manager and log. Switching off with no file counts as success
// because the wanted state already holds, while a file that cannot be written or removed must turn
// into a failed event and a failure sentence.
TEST_F(PrioritySwitch, FailuresAndAFileThatWasNeverThere) {
    struct Row {
        const char* name;
        bool agentsFolderIsAFile; // a regular file where LaunchAgents should be
        bool agentIsAFolder;      // a non-empty folder at the agent's path
        bool enabled;
        const char* message;
        Log::Outcome outcome;
    };
    const Row rows[] = {
        {"LaunchAgents is a file", true, false, true, "Couldn't enable apply-at-login for Docker.",
         Log::Outcome::failed},
        {"a folder at the agent's path stays", false, true, false,
         "Couldn't disable apply-at-login for Docker.", Log::Outcome::failed},
        {"off without a file", false, false, false, "Docker: apply at login disabled.", Log::Outcome::ok},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The launchctl count is checked per row, so calls from an earlier row must not carry
        // over.
        MacSim::reset();
        TemporaryHome home;
        const QString agents = home.file(QStringLiteral("Library/LaunchAgents"));
        // The file inside makes the folder non-empty, so a plain remove of the agent's path fails,
        // and its content later shows that nothing was deleted recursively.
        const QString inner = agents + QStringLiteral("/app.zenlar.priority.docker.plist/keep");
        // A regular file under this name keeps the folder from being created, so the agent has
        // nowhere to be written.
        if (r.agentsFolderIsAFile) writeFile(agents);
        if (r.agentIsAFolder) writeFile(inner, "kept");
        PriorityManager manager;
        LogCapture log;
        ASSERT_TRUE(await(manager.setApplyAtLogin(target("docker"), -5, r.enabled)));
        EXPECT_EQ(manager.lastMessage(), QString::fromUtf8(r.message));
        EXPECT_EQ(
            auditsOf(log, "priority.applyAtLogin"),
            QStringList{audit("priority.applyAtLogin",
                              {{"target", "docker"}, {"enabled", r.enabled ? "yes" : "no"}, {"nice", "-5"}},
                              r.outcome)});
        if (r.agentsFolderIsAFile) {
            // With no agent written there is nothing to load, so the switch must stop before
            // launchctl, and the file in the way must stay a file.
            EXPECT_EQ(callCount(QStringLiteral("launchctl")), 0u);
            EXPECT_TRUE(QFileInfo(agents).isFile());
        }
        if (r.agentIsAFolder) {
            QFile kept(inner);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), QByteArray("kept"));
        }
        EXPECT_TRUE(manager.busyTargets().isEmpty());
    }
}

// A launchctl that never answers: the load ends at its limit, and the switch fails and leaves no
// agent behind.
TEST_F(PrioritySwitch, AHungLoadFailsTheSwitchAndLeavesNoAgent) {
    TemporaryHome home;
    PriorityManager::Environment env = PriorityManager::system();
    // Only the shell runner is replaced, with a limit of 200 ms, so the hung call ends quickly
    // while the rest of the environment stays as system() gives it.
    env.shell = CommandRunner::shellRunner(std::chrono::milliseconds(200));
    PriorityManager manager(env);
    MacSim::setKnob(QStringLiteral("hang-launchctl"));
    // The wait's own bound is far above the runner's 200 ms, so it is the runner's limit that
    // should end the call, not this wait.
    ASSERT_TRUE(await(manager.setApplyAtLogin(target("docker"), -5, true), 60000));
    EXPECT_EQ(manager.lastMessage(), QStringLiteral("Couldn't enable apply-at-login for Docker."));
    EXPECT_EQ(manager.managedCount(), 0);
    // The agent is written before it is loaded, so a failed load has to take the file away again.
    // Otherwise launchd would run it at the next login although the switch reported failure.
    EXPECT_FALSE(QFileInfo::exists(manager.plistPath(QStringLiteral("docker"))));
    EXPECT_TRUE(manager.busyTargets().isEmpty());
    // Stopping only the shell could leave a child it started still running, so the processes
    // themselves are counted.
    EXPECT_EQ(processesWithArgument("100000"), 0);
}

// What launchd runs at login: /bin/sh -c and the script, with the wait cut short by a stub.
TEST_F(PrioritySwitch, TheAgentsScriptRenicesAsRootAndOnlyWithPasswordlessMode) {
    TemporaryHome home;
    const QString backend = QStringLiteral("/Applications/Docker.app/Contents/MacOS/com.docker.backend");
    // The backend at 610 has com.docker in its path, while vpnkit at 611 has it only in its
    // arguments, so finding both takes a match on the full command line. 611 also belongs to root,
    // so changing it needs more than the user's own rights.
    MacSim::setProcesses({row(1, QStringLiteral("/sbin/launchd"), 0, QStringLiteral("root")),
                          row(610, backend, 0),
                          row(611, QStringLiteral("/usr/local/bin/vpnkit"), 0, QStringLiteral("root"),
                              QStringLiteral("vpnkit --ethernet com.docker.vpnkit"))});
    PriorityManager manager;
    ASSERT_TRUE(await(manager.setApplyAtLogin(target("docker"), -5, true)));
    const std::optional<QVariant> job = PropertyList::fromFile(manager.plistPath(QStringLiteral("docker")));
    ASSERT_TRUE(job);
    const QStringList arguments = job->toMap().value(QStringLiteral("ProgramArguments")).toStringList();
    // The command line below indexes all three arguments, so a wrong count has to end the test
    // here.
    ASSERT_EQ(arguments.size(), 3);
    ASSERT_EQ(arguments.mid(0, 2), (QStringList{"/bin/sh", "-c"}));

    const QString stubs = home.file(QStringLiteral("stubs"));
    writeFile(stubs + QStringLiteral("/sleep"), "#!/bin/sh\nexit 0\n");
    // The shell passes over a file in PATH that it may not execute, so without this bit the real
    // sleep would run.
    QFile::setPermissions(stubs + QStringLiteral("/sleep"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // The stub folder goes in front of the existing PATH, so only sleep is replaced and the other
    // tools are still found. The script is quoted to reach sh -c as a single argument.
    const QString run = QStringLiteral("PATH=") + shellQuote(stubs) + QStringLiteral(":$PATH ") +
                        arguments[0] + QLatin1Char(' ') + arguments[1] + QLatin1Char(' ') +
                        shellQuote(arguments[2]);

    // Without passwordless mode sudo -n refuses silently.
    CommandResult r = CommandRunner::shell(run);
    // The whole result is compared, so the refusal must give no output, no error text and exit
    // code 0, while both processes keep their value.
    EXPECT_EQ(r, (CommandResult{QString(), QString(), 0}));
    EXPECT_EQ(niceOf(610), 0);
    EXPECT_EQ(niceOf(611), 0);

    MacSim::setKnob(QStringLiteral("sudo-nopasswd"));
    // The second round starts from -5 and must end there: the script sets the value. Had it added,
    // the second login would give -10.
    for (int login = 0; login < 2; ++login) {
        r = CommandRunner::shell(run);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(niceOf(610), -5);
        EXPECT_EQ(niceOf(611), -5);
    }
    // Two calls for three runs: the refused run never reached renice. Each call carries both pids,
    // so one renice serves the whole target.
    EXPECT_EQ(MacSim::argumentsOf(QStringLiteral("renice")),
              (std::vector<QStringList>{{"-5", "-p", "610", "611"}, {"-5", "-p", "610", "611"}}));
}

} // namespace
