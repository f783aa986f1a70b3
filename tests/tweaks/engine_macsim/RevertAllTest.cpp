// Revert All on the simulated Mac, and the Low Power Mode tweak it leaves as it is.
#include "core/CommandRunner.h"
#include "tweaks/TweakEngine.h"

#include "support/MacSim.h"
#include "support/TestSupport.h"

#include <algorithm>

class StockRevertAll : public MacSimTest {};

// Low Power Mode is off on a stock Mac, so its tweak reads applied there.
TEST_F(StockRevertAll, StockLaptopHasNothingToRevertAndLowPowerModeStaysOff) {
    ASSERT_EQ(MacSim::profile(), QStringLiteral("laptop"));
    TweakEngine engine;
    ASSERT_TRUE(await(engine.refreshAll(false), 60000));
    ASSERT_EQ(engine.appliedCount(), 1);
    ASSERT_EQ(engine.stateOf(QStringLiteral("lowpowermode-off")), TweakState::applied);

    ASSERT_TRUE(await(engine.revertAll(), 60000));
    EXPECT_EQ(engine.lastMessage(),
              std::optional<QString>(QStringLiteral("Nothing to revert — everything is stock.")));
    EXPECT_EQ(CommandRunner::shell(QStringLiteral("pmset -g | awk '/lowpowermode/{print $2}'")).output,
              QStringLiteral("0"));
}

// Revert All leaves Low Power Mode off on purpose, and says so, so the count still shown on
// the dashboard is explained.
TEST_F(StockRevertAll, RevertingATweakNamesLowPowerModeOffStayingOn) {
    TweakEngine engine;
    ASSERT_TRUE(await(engine.refreshAll(false), 60000));
    const QString key = QStringLiteral("disable-window-anim");
    const auto found = std::find_if(engine.tweaks().begin(), engine.tweaks().end(),
                                    [&](const Tweak& t) { return t.key == key; });
    ASSERT_NE(found, engine.tweaks().end());
    ASSERT_TRUE(await(engine.set(*found, TweakState::applied), 60000));
    ASSERT_EQ(engine.appliedCount(), 2);

    ASSERT_TRUE(await(engine.revertAll(), 60000));
    EXPECT_EQ(engine.lastMessage(),
              std::optional<QString>(QStringLiteral(
                  "Reverted 1 tweak to stock. Keep Low Power Mode Off stays on, as on a new Mac.")));
    EXPECT_EQ(engine.stateOf(QStringLiteral("lowpowermode-off")), TweakState::applied);
    EXPECT_EQ(CommandRunner::shell(QStringLiteral("pmset -g | awk '/lowpowermode/{print $2}'")).output,
              QStringLiteral("0"));
}
