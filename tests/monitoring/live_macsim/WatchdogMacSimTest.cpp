// The Core Audio watchdog against the simulated Mac: the real engine, ps, pgrep and killall.
#include "core/Background.h"
#include "core/CommandRunner.h"
#include "monitoring/CoreAudioWatchdog.h"
#include "support/MacSim.h"
#include "support/TestSupport.h"
#include "tweaks/TweakEngine.h"

#include <QFile>
#include <atomic>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

struct CoreAudioWatchdogTestAccess {
    static QFuture<void> tick(CoreAudioWatchdog& w) { return w.tick(); }
    static bool hasBaseline(const CoreAudioWatchdog& w) { return w.m_prevCPUSeconds.has_value(); }
};

namespace {

using Access = CoreAudioWatchdogTestAccess;

class WatchdogSim : public MacSimTest {
public:
    TemporaryHome home;
    QDateTime now = QDateTime(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC);
    std::unique_ptr<TweakEngine> engine;
    std::unique_ptr<CoreAudioWatchdog> dog;

    void SetUp() override {
        MacSimTest::SetUp();
        TweakEngine::Environment env = TweakEngine::system();
        env.tweaks.clear();
        env.settings = Defaults::standard();
        engine = std::make_unique<TweakEngine>(env);
        ASSERT_TRUE(await(engine->unlockAdmin(), 60000));
        ASSERT_TRUE(engine->adminUnlocked());
        makeDog(CoreAudioWatchdog::system());
    }
    // A watchdog of `wenv` on the fixture's clock and store, in place of the last one.
    void makeDog(CoreAudioWatchdog::Environment wenv) {
        wenv.clock = [this] { return now; };
        wenv.settings = Defaults::standard();
        dog = std::make_unique<CoreAudioWatchdog>(wenv);
        dog->setEngine(engine.get());
    }
    // One sample 15 s after the last, the daemon's CPU time set to `hundredths` first.
    void sample(qint64 hundredths) {
        now = now.addSecs(15);
        MacSim::setCpuTime(MacSim::pidOf(QStringLiteral("coreaudiod")), hundredths);
        ASSERT_TRUE(await(Access::tick(*dog), 60000));
    }
    size_t rootKillalls() {
        size_t n = 0;
        for (const FakeCall& c : MacSim::calls(QStringLiteral("killall")))
            n += c.asRoot && c.arguments == QStringList{QStringLiteral("coreaudiod")};
        return n;
    }
};

TEST_F(WatchdogSim, TwoHotSamplesRestartTheDaemonBySudo) {
    const qint64 before = MacSim::pidOf(QStringLiteral("coreaudiod"));
    const int prompts = MacSim::promptCount();
    sample(1000);
    sample(1000 + 1800);
    EXPECT_DOUBLE_EQ(dog->lastCPU(), 120);
    sample(1000 + 3600);
    EXPECT_EQ(rootKillalls(), 1u);
    EXPECT_EQ(dog->lastAction(), QStringLiteral("Restarted Core Audio (was 120%, attempt 1 of 3)."));
    EXPECT_EQ(MacSim::promptCount(), prompts) << "the restart went through sudo";
    const qint64 after = MacSim::pidOf(QStringLiteral("coreaudiod"));
    EXPECT_NE(after, before);
    EXPECT_EQ(CommandRunner::shell(QStringLiteral("ps -o cputime= -p ") + QString::number(after)).output,
              QStringLiteral("0:00.00"));
    // The next sample only takes a new baseline, from the relaunched daemon's counter.
    EXPECT_FALSE(Access::hasBaseline(*dog));
    sample(1800);
    EXPECT_TRUE(Access::hasBaseline(*dog));
    EXPECT_DOUBLE_EQ(dog->lastCPU(), 120) << "a baseline judges nothing";
    EXPECT_EQ(rootKillalls(), 1u);
}

TEST_F(WatchdogSim, ADeletedDropInShowsNoPrompt) {
    // Removed outside the application: the engine's flag is stale now.
    ASSERT_TRUE(QFile::remove(QStringLiteral("/etc/sudoers.d/zenlar")));
    ASSERT_TRUE(engine->adminUnlocked());
    const int prompts = MacSim::promptCount();
    sample(0);
    sample(1800);
    sample(3600);
    EXPECT_EQ(dog->lastAction(), QStringLiteral("Core Audio pegged at 120% — unlock admin to auto-restart."));
    EXPECT_EQ(MacSim::promptCount(), prompts);
    EXPECT_TRUE(MacSim::calls(QStringLiteral("killall")).empty());
}

// A sudo that never answers the probe reads as locked: the watchdog only advises.
TEST_F(WatchdogSim, AProbeThatNeverAnswersOnlyAdvises) {
    CoreAudioWatchdog::Environment wenv = CoreAudioWatchdog::system();
    wenv.hasPasswordlessAdmin = [] { return CommandRunner::hasPasswordlessAdminWithin(200ms); };
    makeDog(wenv);
    MacSim::setKnob(QStringLiteral("hang-sudo"));
    sample(0);
    sample(1800);
    sample(3600);
    EXPECT_EQ(dog->lastAction(), QStringLiteral("Core Audio pegged at 120% — unlock admin to auto-restart."));
    EXPECT_TRUE(MacSim::calls(QStringLiteral("killall")).empty());
    EXPECT_EQ(processesWithArgument("100000"), 0);
}

// Ticks start whether or not the last one ended; with a pgrep that never answers, each read
// still ends at its limit, so a hundred of them leave the shared pool to other work.
TEST_F(WatchdogSim, AHungPgrepThroughAHundredTicksLeavesThePoolFree) {
    CoreAudioWatchdog::Environment wenv = CoreAudioWatchdog::system();
    wenv.readCPUSeconds = [] { return CoreAudioWatchdog::readCoreAudioCPUSeconds(200ms); };
    makeDog(wenv);
    MacSim::setKnob(QStringLiteral("hang-pgrep"));
    QList<QFuture<void>> ticks;
    for (int i = 0; i < 100; ++i) {
        now = now.addSecs(15);
        ticks << Access::tick(*dog);
    }
    std::atomic<bool> ran{false};
    EXPECT_TRUE(await(Background::task([&ran] { ran = true; }), 60000));
    EXPECT_TRUE(ran);
    for (const QFuture<void>& tick : ticks)
        ASSERT_TRUE(await(tick, 60000));
    EXPECT_FALSE(Access::hasBaseline(*dog)) << "a read that did not answer is no reading";
    EXPECT_TRUE(MacSim::calls(QStringLiteral("ps")).empty());
    EXPECT_EQ(processesWithArgument("100000"), 0);
}

} // namespace
