// The emergency revert script run in Terminal as written, the password typed at its prompt.
#include "tweaks/TweakEngine.h"

#include "support/MacSim.h"
#include "support/TestSupport.h"
#include "support/TypedRun.h"

#include <QDir>
#include <QSet>

namespace {

using EmergencyScript = MacSimTest;

TEST_F(EmergencyScript, RunAsWrittenWithThePasswordItRevertsEveryAdministratorTweak) {
    // SIP off, so the tweaks that need it off are applied too.
    MacSim::setKnob(QStringLiteral("csrutil-status"), QStringLiteral("disabled"));
    TweakEngine::Environment env = TweakEngine::system();
    env.sipEnabled = [] { return false; };
    TweakEngine engine(env);
    ASSERT_TRUE(await(engine.refreshAll(false), 120000));
    QSet<QString> admin;
    for (const Tweak& t : engine.tweaks())
        if (t.privilege == Privilege::admin && !t.keepsLowPowerModeOff()) admin << t.key;
    ASSERT_TRUE(await(engine.apply(admin), 600000)); // through the prompt road
    for (const QString& key : admin)
        ASSERT_EQ(engine.stateOf(key), TweakState::applied) << key.toStdString();

    QDir().mkpath(QDir::homePath() + QStringLiteral("/Documents"));
    ASSERT_TRUE(await(engine.writeEmergencyRevertScript()));
    MacSim::setKnob(QStringLiteral("sudo-password"), QStringLiteral("correct horse"));
    const sim::TypedRun run = sim::runTyped(
        {QStringLiteral("/bin/bash"), QDir::homePath() + QStringLiteral("/Documents/zenlar_Revert.sh")},
        "correct horse\n");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    // Asked once; the later lines go on with the remembered password.
    EXPECT_EQ(run.error.count(QStringLiteral("Password:")), 1) << run.error.toStdString();
    EXPECT_FALSE(run.error.contains(QStringLiteral("sudo:"))) << run.error.toStdString();

    ASSERT_TRUE(await(engine.refreshAll(false), 120000));
    for (const QString& key : admin)
        EXPECT_EQ(engine.stateOf(key), TweakState::notApplied) << key.toStdString();
}

} // namespace
