// A priority login agent on a full disk, and the temporary file a killed install left beside it.
#include "PrioritySim.h"

#include "managers/PriorityAgent.h"
#include "support/SimFiles.h"
#include "support/SmallDisk.h"

namespace {

using PriorityAgentFile = PrioritySim;

// The old agent must survive a failed write whole, because launchd reads this file at the next
// login; a cut or empty file would lose the setting the user already had.
TEST_F(PriorityAgentFile, AFullDiskKeepsTheOldAgentAndFailsTheSwitch) {
    TemporaryHome home;
    sim::SmallDisk disk(home.file(QStringLiteral("Library/LaunchAgents")));
    ASSERT_TRUE(disk.ready());
    PriorityManager manager;
    const QString path = manager.plistPath(QStringLiteral("docker"));
    // The old agent carries -5 and the switch below asks for 10, so the two texts differ and an
    // untouched file can be told from a rewritten one.
    const QByteArray old =
        PriorityAgent::agentPlistText(QStringLiteral("docker"), QStringLiteral("com.docker"), -5).toUtf8();
    sim::write(path, old);

    disk.fill();
    {
        LogCapture log;
        ASSERT_TRUE(await(manager.setApplyAtLogin(target("docker"), 10, true)));
        EXPECT_EQ(manager.lastMessage(), QStringLiteral("Couldn't enable apply-at-login for Docker."));
        EXPECT_EQ(auditsOf(log, "priority.applyAtLogin"),
                  QStringList{audit("priority.applyAtLogin",
                                    {{"target", "docker"}, {"enabled", "yes"}, {"nice", "10"}},
                                    Log::Outcome::failed)});
    }
    EXPECT_EQ(sim::read(path), old);
    // The failed write has to end the switch before the first launchctl call, or the job already
    // loaded would be unloaded with nothing to replace it.
    EXPECT_EQ(callCount(QStringLiteral("launchctl")), 0u);

    // The same manager and target are used again, so the failure may leave no state behind that
    // blocks a second try.
    disk.freeSpace();
    ASSERT_TRUE(await(manager.setApplyAtLogin(target("docker"), 10, true)));
    EXPECT_EQ(manager.lastMessage(), QStringLiteral("Docker: apply at login enabled."));
    EXPECT_EQ(QString::fromUtf8(sim::read(path)),
              PriorityAgent::agentPlistText(QStringLiteral("docker"), QStringLiteral("com.docker"), 10));
}

TEST_F(PriorityAgentFile, TheNextInstallRemovesWhatAKilledWriteLeft) {
    TemporaryHome home;
    PriorityManager manager;
    const QString path = manager.plistPath(QStringLiteral("docker"));
    // QSaveFile names its temporary file this way, the final path plus a dot and six characters,
    // and a process killed before the commit leaves it there.
    const QString leftover = path + QStringLiteral(".Qx7bTz");
    // The same suffix beside another target's path: the cleanup has to go by the target's own file
    // name, not by the suffix alone.
    const QString otherAgents = manager.plistPath(QStringLiteral("sshd")) + QStringLiteral(".Qx7bTz");
    writeFile(leftover, "<?xml");
    writeFile(otherAgents, "<?xml");

    ASSERT_TRUE(await(manager.setApplyAtLogin(target("docker"), -5, true)));
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_TRUE(QFileInfo::exists(otherAgents));
    // The sshd leftover still lies in the folder, so a count of 1 also shows that names running on
    // after .plist are not counted.
    EXPECT_EQ(manager.managedCount(), 1);
}

} // namespace
