// The emergency revert script on a full Documents disk.
#include "tweaks/TweakEngine.h"

#include "support/MacSim.h"
#include "support/SimFiles.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"

namespace {

using RevertScriptFullDisk = MacSimTest;

// Writes the script twice over an older one, first with the disk full and then with room again.
// The engine has no tweaks, so the expected text is what buildRevertScript gives for an empty
// list.
TEST_F(RevertScriptFullDisk, KeepsTheOldScriptAndSaysItCouldNotWrite) {
    TweakEngine::Environment env = TweakEngine::system();
    env.tweaks.clear();
    env.actions.clear();
    TweakEngine engine(env);
    // Declared before the disk, whose folder lies inside this home, and so destroyed after it.
    TemporaryHome home;
    sim::SmallDisk disk(home.file(QStringLiteral("Documents")));
    ASSERT_TRUE(disk.ready());
    const QString path = disk.folder() + QStringLiteral("/zenlar_Revert.sh");
    const QByteArray old = "#!/bin/bash\necho 'the script of last week'\n";
    // Has to be written before the disk is filled, while there is still room for it.
    sim::write(path, old);

    disk.fill();
    ASSERT_TRUE(await(engine.writeEmergencyRevertScript()));
    EXPECT_EQ(engine.lastMessage(),
              std::optional<QString>(QStringLiteral("Couldn't write the revert script.")));
    // A byte-for-byte match shows that the failed write neither emptied nor cut the old file.
    EXPECT_EQ(sim::read(path), old);

    disk.freeSpace();
    ASSERT_TRUE(await(engine.writeEmergencyRevertScript()));
    EXPECT_EQ(engine.lastMessage(), std::optional<QString>(QStringLiteral(
                                        "Emergency revert script saved to ~/Documents/zenlar_Revert.sh")));
    EXPECT_EQ(QString::fromUtf8(sim::read(path)),
              TweakEngine::buildRevertScript(env.tweaks, MacHardware::system()));
}

} // namespace
