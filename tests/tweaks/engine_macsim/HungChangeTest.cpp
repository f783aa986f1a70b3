// A change whose tool never answers ends at its limit, on each road, with the sentence a
// failed change already shows.
#include "core/CommandRunner.h"
#include "tweaks/TweakEngine.h"

#include "support/MacSim.h"
#include "support/TestSupport.h"

#include <QFile>

using namespace std::chrono_literals;

namespace {

// Runs one tweak change three times against a `pmset` that hangs: as the user, through
// passwordless sudo, and behind the password prompt. Each time the runner has to stop the tool
// after 200 ms, and the engine must report that, leave the tweak not applied, clear its busy mark
// and leave no process behind.
class HungChange : public MacSimTest {};

TEST_F(HungChange, AnApplyWhoseToolNeverAnswersFailsAtItsLimit) {
    struct Case {
        const char* name;
        Privilege privilege;
        bool passwordless;
    };
    for (const Case& c :
         {Case{"as the user", Privilege::user, false}, Case{"through sudo -n", Privilege::admin, true},
          Case{"behind the password prompt", Privilege::admin, false}}) {
        SCOPED_TRACE(c.name);
        // Each row needs a fresh start: the third expects the password prompt, although the second
        // turned on sudo-nopasswd.
        SetUp();
        if (c.passwordless) MacSim::setKnob(QStringLiteral("sudo-nopasswd"));
        TweakEngine::Environment env = TweakEngine::system();
        Tweak tweak = env.tweaks.first();
        tweak.privilege = c.privilege;
        tweak.applyCommand = QStringLiteral("pmset -a displaysleep 5");
        // The probe prints "off", which does not contain "on", so the tweak reads not applied
        // whatever the change did.
        tweak.statusCommand = QStringLiteral("echo off");
        tweak.appliedWhenOutputContains = QStringLiteral("on");
        env.tweaks = {tweak};
        env.shell = CommandRunner::shellRunner(200ms);
        // Only the change itself hangs: the probe keeps its own limit.
        env.admin = CommandRunner::adminRunner({kReadTimeLimit, 200ms, 200ms});
        TweakEngine engine(env);
        // Only `pmset` hangs, and the status command never calls it, so the state can still be
        // read after the failure.
        MacSim::setKnob(QStringLiteral("hang-pmset"));

        ASSERT_TRUE(await(engine.set(tweak, TweakState::applied), 60000));
        EXPECT_EQ(engine.lastMessage(),
                  QStringLiteral("Couldn't apply ") + tweak.title +
                      QStringLiteral(". the command was stopped after 200 milliseconds"));
        EXPECT_EQ(engine.stateOf(tweak.key), TweakState::notApplied);
        EXPECT_TRUE(engine.busy().isEmpty());
        EXPECT_EQ(processesWithArgument("100000"), 0) << "the hung tool still runs";
    }
}

} // namespace
