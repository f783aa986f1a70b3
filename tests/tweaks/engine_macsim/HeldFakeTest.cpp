// A catalog command that keeps running: the tweak reads busy for as long as its fake is held.
#include "tweaks/TweakCatalog.h"
#include "tweaks/TweakEngine.h"

#include "support/MacSim.h"
#include "support/TestSupport.h"

// Holds the simulated `defaults` command open and reads the engine at three points: while the
// command waits, once it is let go, and after the tweak is turned off again. The engine gets the
// catalog's disable-app-nap tweak alone and no actions, so the held call can only come from that
// change.
class EngineHeldFake : public MacSimTest {};

TEST_F(EngineHeldFake, TweakIsBusyWhileItsCommandIsHeld) {
    TweakEngine::Environment env = TweakEngine::system();
    env.tweaks.clear();
    for (const Tweak& t : TweakCatalog::all())
        if (t.key == QLatin1String("disable-app-nap")) env.tweaks << t;
    ASSERT_EQ(env.tweaks.size(), 1);
    env.actions.clear();
    TweakEngine engine(env);
    const Tweak& tweak = engine.tweaks().front();

    // The hold comes before the change starts; set afterwards, it could miss a command that had
    // already run.
    MacSim::hold(QStringLiteral("defaults"));
    QFuture<void> setting = engine.set(tweak, TweakState::applied);
    ASSERT_TRUE(awaitCondition([] { return MacSim::heldCount(QStringLiteral("defaults")) == 1; }))
        << "the apply command never reached the held fake";
    // Delivers whatever is already queued for this thread, so a change that ended too early would
    // show in the checks below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(engine.busy().contains(tweak.key));
    EXPECT_FALSE(setting.isFinished());
    EXPECT_TRUE(MacSim::argumentsOf(QStringLiteral("defaults")).empty())
        << "the fake did its work while held";

    MacSim::release(QStringLiteral("defaults"));
    ASSERT_TRUE(await(setting));
    EXPECT_TRUE(engine.busy().isEmpty());
    EXPECT_EQ(engine.stateOf(tweak.key), TweakState::applied);
    EXPECT_EQ(MacSim::heldCount(QStringLiteral("defaults")), 0);

    // The tests after this one start from a stock Mac.
    ASSERT_TRUE(await(engine.set(tweak, TweakState::notApplied)));
    EXPECT_EQ(engine.stateOf(tweak.key), TweakState::notApplied);
}
