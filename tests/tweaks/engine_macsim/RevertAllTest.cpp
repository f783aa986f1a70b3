// Revert All on a stock Mac leaves it as it is.
#include "core/CommandRunner.h"
#include "tweaks/TweakEngine.h"

#include "support/MacSim.h"
#include "support/TestSupport.h"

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
