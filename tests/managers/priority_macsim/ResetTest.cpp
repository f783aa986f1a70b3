// The emergency reset: every catalog process back to nice 0 and every priority agent removed.
#include "PrioritySim.h"

#include <unistd.h>

namespace {

// Runs the reset against catalog processes at odd nice values and a temporary home with agent
// files, then checks both halves: the single renice back to 0 and the removal of the agents. The
// halves are independent, so a cancelled prompt still lets the agents go. Busy marks are followed
// too, since a reset may overlap a login switch on the same target. Files are laid under the
// temporary home before the reset that should find them.
class PriorityReset : public PrioritySim {
protected:
    void SetUp() override {
        PrioritySim::SetUp();
        if (HasFatalFailure()) return;
        m_home = std::make_unique<TemporaryHome>();
        agents = m_home->file(QStringLiteral("Library/LaunchAgents"));
    }
    void TearDown() override { m_home.reset(); }

    // Agents of both prefixes, a backup that is not one, and a managed name that is a folder.
    void layAgents() {
        // The last entry is a file inside a folder, and writeFile creates the parent path. The
        // managed name "app.zenlar.priority.stuck.plist" thus becomes a folder with content, which
        // the reset cannot remove as a file.
        for (const char* name : {"com.corvanel.priority.mdns.plist", "app.zenlar.priority.ssh.plist.bak",
                                 "app.zenlar.priority.stuck.plist/inner"})
            writeFile(agents + QLatin1Char('/') + QString::fromUtf8(name), "x");
    }

    QString agents;

private:
    std::unique_ptr<TemporaryHome> m_home;
};

TEST_F(PriorityReset, EveryTargetBackToZeroAndTheAgentsGone) {
    MacSim::setKnob(QStringLiteral("sudo-nopasswd"));
    MacSim::setProcesses({
        row(1, QStringLiteral("/sbin/launchd"), 0, QStringLiteral("root")),
        row(702, QStringLiteral("/System/Library/PrivateFrameworks/MediaAnalysis.framework/mediaanalysisd"),
            10),
        row(188, QStringLiteral("/usr/sbin/mDNSResponder"), -5, QStringLiteral("root")),
        // Matched by two patterns: sent once.
        row(350, QStringLiteral("/usr/sbin/sshd"), 3, QStringLiteral("root"),
            QStringLiteral("sshd: mDNSResponder")),
        row(640, QStringLiteral("/System/Library/CoreServices/Finder.app/Contents/MacOS/Finder"), 7),
    });
    layAgents();
    PriorityManager manager;
    // Adds a third managed agent through the manager itself. With the mdns file and the stuck
    // folder that makes 3; the .bak file does not count.
    ASSERT_TRUE(await(manager.setApplyAtLogin(target("docker"), -5, true)));
    EXPECT_EQ(manager.managedCount(), 3);
    // Forgets the launchctl calls made by the switch above, so the count of 6 below belongs to the
    // reset. It also clears the knobs, so the passwordless one is set again.
    MacSim::reset();
    MacSim::setKnob(QStringLiteral("sudo-nopasswd"));
    LogCapture log;

    QList<QSet<QString>> busy;
    // Takes a snapshot at each change. The first must already show all six targets busy, and the
    // last must show none.
    QObject::connect(&manager, &PriorityManager::changed, [&] { busy << manager.busyTargets(); });
    ASSERT_TRUE(await(manager.resetAll()));
    EXPECT_EQ(busy.first().size(), 6);
    EXPECT_TRUE(busy.last().isEmpty());

    EXPECT_EQ(manager.lastMessage(), QStringLiteral("All process priorities reset to default."));
    // One renice covers the pids of all targets in ascending order. Pid 350 matches by path and by
    // argument yet appears once; launchd and Finder match no target and are left out.
    EXPECT_EQ(MacSim::argumentsOf(QStringLiteral("renice")),
              (std::vector<QStringList>{{"0", "-p", "188", "350", "702"}}));
    EXPECT_EQ(niceOf(188), 0);
    EXPECT_EQ(niceOf(350), 0);
    EXPECT_EQ(niceOf(702), 0);
    EXPECT_EQ(niceOf(640), 7); // not a catalog process

    // The folder at a managed name stays, and so does the backup.
    EXPECT_EQ(manager.managedCount(), 1);
    EXPECT_EQ(QDir(agents).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"app.zenlar.priority.ssh.plist.bak", "app.zenlar.priority.stuck.plist"}));
    EXPECT_TRUE(QFileInfo::exists(agents + QStringLiteral("/app.zenlar.priority.stuck.plist/inner")));
    EXPECT_EQ(auditsOf(log, "priority.resetAll"),
              QStringList{audit("priority.resetAll", {{"agentsRemaining", "1"}}, Log::Outcome::ok)});

    // Each managed name booted out of the user's domain, then unloaded.
    const QString gui = QStringLiteral("gui/") + QString::number(::geteuid());
    const std::vector<QStringList> launchctl = MacSim::argumentsOf(QStringLiteral("launchctl"));
    // Three managed names with two commands each. The backup gets none.
    EXPECT_EQ(launchctl.size(), 6u);
    for (const char* name : {"app.zenlar.priority.docker.plist", "com.corvanel.priority.mdns.plist",
                             "app.zenlar.priority.stuck.plist"}) {
        const QString path = agents + QLatin1Char('/') + QString::fromUtf8(name);
        const auto bootout = std::find(launchctl.begin(), launchctl.end(), QStringList{"bootout", gui, path});
        ASSERT_NE(bootout, launchctl.end()) << name;
        // Guards the next line, which reads the element after the bootout; were the bootout the
        // last call, that would read past the end.
        ASSERT_NE(bootout + 1, launchctl.end());
        EXPECT_EQ(*(bootout + 1), (QStringList{"unload", path}));
    }
    EXPECT_FALSE(
        CommandRunner::shell(QStringLiteral("launchctl list")).output.contains(QStringLiteral("priority")));

    // The target list was read again; the live list was not.
    EXPECT_EQ(manager.processes().size(), 3);
    for (const PriorityProcess& p : manager.processes())
        EXPECT_EQ(p.nice, 0);
    EXPECT_TRUE(manager.liveProcesses().isEmpty());
}

// With nothing to renice the reset never asks for rights, but it still reports success and writes
// its audit line, unlike a target with no running process.
TEST_F(PriorityReset, NothingRunningNoAgents) {
    PriorityManager manager;
    LogCapture log;
    ASSERT_TRUE(await(manager.resetAll()));
    EXPECT_EQ(manager.lastMessage(), QStringLiteral("All process priorities reset to default."));
    EXPECT_EQ(callCount(QStringLiteral("renice")), 0u);
    EXPECT_EQ(callCount(QStringLiteral("sudo")), 0u);
    EXPECT_EQ(MacSim::promptCount(), 0);
    EXPECT_EQ(auditsOf(log, "priority.resetAll"),
              QStringList{audit("priority.resetAll", {{"agentsRemaining", "0"}}, Log::Outcome::ok)});
}

// A dismissed prompt changes no priority, but the agents go all the same.
TEST_F(PriorityReset, CancelledPromptStillRemovesTheAgents) {
    MacSim::setProcesses({row(188, QStringLiteral("/usr/sbin/mDNSResponder"), -5, QStringLiteral("root"))});
    writeFile(agents + QStringLiteral("/app.zenlar.priority.mdns.plist"), "x");
    MacSim::setKnob(QStringLiteral("osascript-cancel"));
    PriorityManager manager;
    // Counted before any refresh: the manager already sees the agent file laid above.
    EXPECT_EQ(manager.managedCount(), 1);
    LogCapture log;
    ASSERT_TRUE(await(manager.resetAll()));
    EXPECT_EQ(manager.lastMessage(), QStringLiteral("Cancelled."));
    EXPECT_EQ(MacSim::promptCount(), 1);
    EXPECT_EQ(niceOf(188), -5);
    EXPECT_EQ(manager.managedCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(agents + QStringLiteral("/app.zenlar.priority.mdns.plist")));
    // The outcome follows the dismissed prompt while the count of 0 shows that the agent's removal
    // went ahead.
    EXPECT_EQ(auditsOf(log, "priority.resetAll"),
              QStringList{audit("priority.resetAll", {{"agentsRemaining", "0"}}, Log::Outcome::cancelled)});
    EXPECT_TRUE(manager.busyTargets().isEmpty());
}

// The reset takes back only its own marks: a switch still running keeps its spinner.
TEST_F(PriorityReset, OverlappingSwitchKeepsItsMark) {
    PriorityManager manager;
    // Keeps the switch waiting inside launchctl, so its mark on docker is still set when the reset
    // starts and ends.
    MacSim::hold(QStringLiteral("launchctl"));
    const QFuture<void> off = manager.setApplyAtLogin(target("docker"), -5, false);
    ASSERT_TRUE(awaitCondition([] { return MacSim::heldCount(QStringLiteral("launchctl")) == 1; }));
    ASSERT_TRUE(await(manager.resetAll()));
    // The reset marks every target, docker included, and takes its marks back at the end. The
    // switch's own mark on docker must survive that.
    EXPECT_EQ(manager.busyTargets(), QSet<QString>{QStringLiteral("docker")});
    EXPECT_FALSE(off.isFinished());
    MacSim::release(QStringLiteral("launchctl"));
    ASSERT_TRUE(await(off));
    EXPECT_TRUE(manager.busyTargets().isEmpty());
}

} // namespace
