/*
 * Drives the Core Audio watchdog by hand with a fake clock, fake CPU totals and fake commands, so
 * no daemon is read or restarted. A sample moves the clock, sets the total and awaits one tick;
 * the watchdog turns the difference from its baseline into a CPU share and trips on the second hot
 * sample in a row. A trip goes through the linked engine's restart action, and the tests check the
 * resulting text, counters and audit lines. Two semaphores can hold a probe or a restart open to
 * test what happens in between.
 */
#include "monitoring/CoreAudioWatchdog.h"
#include "core/Background.h"
#include "support/TestSupport.h"
#include "tweaks/TweakEngine.h"

#include <QSemaphore>
#include <atomic>
#include <cmath>
#include <gtest/gtest.h>

// Stays at global scope: a class in the unnamed namespace below would be a distinct type that
// another header could not name as a friend.
struct CoreAudioWatchdogTestAccess {
    static QFuture<void> tick(CoreAudioWatchdog& w) { return w.tick(); }
    static qint64 attempts(const CoreAudioWatchdog& w) { return w.m_attempts; }
    static qint64 calmTicks(const CoreAudioWatchdog& w) { return w.m_calmTicks; }
    static qint64 hotTicks(const CoreAudioWatchdog& w) { return w.m_hotTicks; }
    static bool gaveUp(const CoreAudioWatchdog& w) { return w.m_gaveUp; }
    static bool hasBaseline(const CoreAudioWatchdog& w) { return w.m_prevCPUSeconds.has_value(); }
    static bool watching(const CoreAudioWatchdog& w) { return w.m_timer != nullptr; }
};

namespace {

using Access = CoreAudioWatchdogTestAccess;

struct TimeCase {
    const char* text;
    std::optional<double> seconds;
};

TEST(ParseCPUTime, Table) {
    // Pieces fold in base 60 and a dash sets off days: 2-03:04:05 is 2 * 86400 + 3 * 3600 + 4 * 60
    // + 5 = 183845. A piece that is not a finite number counts as 0 if a later one reads, so x:05
    // is 5. Text with nothing to read after the dash or between the colons gives no value.
    const std::vector<TimeCase> cases = {
        {"0:01.50", 1.5},       {"12:34.56", 754.56}, {"125:03.40", 7503.4}, {"1:02:03.45", 3723.45},
        {"2-03:04:05", 183845}, {"01:02:03", 3723},   {"", std::nullopt},    {":::", std::nullopt},
        {"1-", std::nullopt},   {"x:05", 5},          {"nan:05", 5},         {"1e400:00", 0},
        {"inf-00:07", 7},       {"+1:00", 60},
    };
    for (const TimeCase& c : cases) {
        const std::optional<double> got = CoreAudioWatchdog::parseCPUTime(QString::fromUtf8(c.text));
        ASSERT_EQ(got.has_value(), c.seconds.has_value()) << c.text;
        if (got) {
            EXPECT_TRUE(std::isfinite(*got)) << c.text;
            EXPECT_NEAR(*got, *c.seconds, 1e-9) << c.text;
        }
    }
    // Pieces that fold past every finite number are no reading.
    EXPECT_FALSE(CoreAudioWatchdog::parseCPUTime(QString(308, QLatin1Char('9')) + QStringLiteral(":") +
                                                 QString(308, QLatin1Char('9')) + QStringLiteral(":1"))
                     .has_value());
}

// Members are destroyed in reverse order, so `dog` and then `engine` go before the flags, counters
// and semaphores their callbacks reach through `this`. Keep those two last.
class WatchdogTest : public ::testing::Test {
public:
    TemporaryHome home;
    LogCapture log;
    QDateTime now = QDateTime(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC);
    std::optional<double> reading;
    // The held callbacks block a thread other than the test's, which must stay free to release the
    // semaphores; hence the atomics.
    std::atomic<bool> probeSays{true};
    std::atomic<int> probes{0};
    std::atomic<bool> holdProbe{false};
    QSemaphore probeReleased;
    std::atomic<int> restarts{0};
    std::atomic<bool> holdRestart{false};
    QSemaphore released;
    std::unique_ptr<TweakEngine> engine;
    std::unique_ptr<CoreAudioWatchdog> dog;

    void SetUp() override {
        makeEngine(true, true);
        makeDog();
    }
    // `unlocked` sets the engine's cached admin flag, while `probeSays` answers the watchdog's own
    // later check, so the two can be made to disagree. The new engine is not linked to `dog`: call
    // makeDog() or setEngine() afterwards.
    void makeEngine(bool withAction, bool unlocked) {
        TweakEngine::Environment env = TweakEngine::system();
        env.tweaks = {};
        env.presets = {};
        env.actions = {};
        if (withAction) {
            SystemAction action;
            action.key = QStringLiteral("restart-coreaudio");
            action.title = QStringLiteral("Restart Core Audio");
            action.privilege = Privilege::admin;
            action.command = QStringLiteral("killall coreaudiod 2>/dev/null; true");
            env.actions = {action};
        }
        env.settings = Defaults::standard();
        env.sipEnabled = [] { return true; };
        env.shell = env.admin = [this](const QString&) {
            // Counts before it blocks, so a test can wait for the count to know that the command
            // has begun.
            ++restarts;
            if (holdRestart) released.acquire();
            return CommandResult{};
        };
        env.hasPasswordlessAdmin = [unlocked] { return unlocked; };
        env.enablePasswordlessAdmin = env.disablePasswordlessAdmin = [] { return CommandResult{{}, {}, 1}; };
        engine = std::make_unique<TweakEngine>(env);
        ASSERT_TRUE(await(engine->refreshAdminStatus()));
        ASSERT_EQ(engine->adminUnlocked(), unlocked);
    }
    // The new watchdog has no baseline or attempts, but shares the stored settings with the one it
    // replaces.
    void makeDog() {
        CoreAudioWatchdog::Environment env{.settings = Defaults::standard()};
        env.readCPUSeconds = [this] { return reading; };
        env.clock = [this] { return now; };
        env.hasPasswordlessAdmin = [this] {
            ++probes;
            if (holdProbe) probeReleased.acquire();
            return probeSays.load();
        };
        dog = std::make_unique<CoreAudioWatchdog>(env);
        dog->setEngine(engine.get());
    }
    // One sample `seconds` after the last, the daemon at `cpuSeconds` in total.
    void sample(double seconds, std::optional<double> cpuSeconds) {
        // Clock and total must be in place before the tick, which reads them through the
        // callbacks.
        now = now.addMSecs(qint64(seconds * 1000));
        reading = cpuSeconds;
        ASSERT_TRUE(await(Access::tick(*dog)));
    }
    // A run of hot samples: 18 CPU seconds per 15 s (120 %) from `base` on.
    double hot(int count, double base) {
        for (int i = 0; i < count; ++i) {
            base += 18;
            sample(15, base);
        }
        // Callers feed this total into the next run, because a lower one would only re-base.
        return base;
    }
    QString action() const { return dog->lastAction().value_or(QStringLiteral("<none>")); }
    // The watchdog's own audit lines (the engine writes its own for the action).
    QStringList audits() const { return log.auditLines().filter(QStringLiteral("event=watchdog.")); }
};

TEST_F(WatchdogTest, ShareBaselineAndRebase) {
    sample(15, 100); // baseline only
    EXPECT_EQ(dog->lastCPU(), 0);
    sample(15, 118);
    EXPECT_DOUBLE_EQ(dog->lastCPU(), 120);
    EXPECT_EQ(Access::hotTicks(*dog), 1);

    sample(15, std::nullopt); // no daemon: the baseline goes, lastCPU stays
    EXPECT_FALSE(Access::hasBaseline(*dog));
    EXPECT_EQ(Access::hotTicks(*dog), 0);
    EXPECT_DOUBLE_EQ(dog->lastCPU(), 120);

    sample(15, 200); // baseline again
    sample(0, 210);  // a clock that does not advance re-bases
    EXPECT_DOUBLE_EQ(dog->lastCPU(), 120);
    sample(15, 5); // a counter that goes back re-bases
    EXPECT_DOUBLE_EQ(dog->lastCPU(), 120);
    // The lower total 5 became the baseline, so 1.5 s over 15 s reads as 10 %.
    sample(15, 6.5);
    EXPECT_DOUBLE_EQ(dog->lastCPU(), 10);
    EXPECT_TRUE(log.auditLines().isEmpty());
}

TEST_F(WatchdogTest, LockedTripsOnlyAdvise) {
    makeEngine(true, false);
    makeDog();
    sample(15, 0);
    // 95.7 % each: 14.355 s per 15 s.
    double t = 0;
    const auto warm = [&] {
        t += 14.355;
        sample(15, t);
    };
    warm();
    EXPECT_EQ(dog->lastAction(), std::nullopt);
    warm();
    // The share of 95.7 is cut to 95, not rounded to 96.
    EXPECT_EQ(action(), QStringLiteral("Core Audio pegged at 95% — unlock admin to auto-restart."));
    dog->setEnabled(false);
    dog->setEnabled(true); // clears the text
    EXPECT_EQ(dog->lastAction(), std::nullopt);
    sample(15, t);
    warm();
    warm();
    EXPECT_EQ(action(), QStringLiteral("Core Audio pegged at 95% — unlock admin to auto-restart."));
    EXPECT_EQ(Access::attempts(*dog), 0);
    EXPECT_EQ(restarts, 0);
    EXPECT_EQ(probes, 0) << "the cached flag is enough to stop";
    dog->setEnabled(false);
}

TEST_F(WatchdogTest, RestartsCooldownGiveUpAndForgiveness) {
    double t = 0;
    sample(15, t);
    t = hot(2, t);
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(action(), QStringLiteral("Restarted Core Audio (was 120%, attempt 1 of 3)."));
    EXPECT_EQ(audits(),
              QStringList{QStringLiteral("event=watchdog.restart attempt=1/3 cpu=120 daemon=coreaudiod")});
    EXPECT_FALSE(Access::hasBaseline(*dog)) << "the next sample only re-bases";

    // Base, then two hot samples 30 s after the restart: the cooldown speaks.
    sample(0, t);
    EXPECT_DOUBLE_EQ(dog->lastCPU(), 120);
    t = hot(2, t);
    EXPECT_EQ(action(),
              QStringLiteral("Core Audio hot again (120%) — waiting ~5 min before restarting again."));
    EXPECT_EQ(restarts, 1);
    // The next trip then comes 30 + 300 + 30 = 360 s after the first restart.
    now = now.addSecs(300);
    sample(0, t);
    t = hot(2, t);
    EXPECT_EQ(restarts, 2) << "the cooldown is over";
    EXPECT_EQ(action(), QStringLiteral("Restarted Core Audio (was 120%, attempt 2 of 3)."));

    // Third restart: give up.
    now = now.addSecs(300);
    sample(0, t);
    t = hot(2, t);
    EXPECT_EQ(restarts, 3);
    EXPECT_TRUE(Access::gaveUp(*dog));
    EXPECT_EQ(action(),
              QStringLiteral("Restarted Core Audio 3× and it keeps pegging — something in "
                             "/Library/Audio/Plug-Ins/HAL/ is stuck. Quit the app that installed it (often "
                             "Teams), or remove the plugin. Re-toggle this to try again."));
    EXPECT_EQ(audits().last(),
              QStringLiteral("event=watchdog.gaveUp attempts=3 daemon=coreaudiod result=failed"));

    // The cooldown has long passed here, so it is the give-up and not the wait that blocks a
    // fourth restart.
    now = now.addSecs(600);
    sample(0, t);
    t = hot(2, t);
    EXPECT_EQ(restarts, 3);
    EXPECT_EQ(action(),
              QStringLiteral("Core Audio still pegged at 120% after 3 restarts — a virtual-audio plugin in "
                             "/Library/Audio/Plug-Ins/HAL/ is stuck. Quit the app that installed it (often "
                             "Teams), or remove the plugin."));

    // Eight calm samples forgive the episode.
    for (int i = 0; i < 7; ++i)
        sample(15, t += 1);
    // One CPU second per 15 s is 6.7 %. Seven such samples change nothing; the eighth clears the
    // flag, the attempts and the text together.
    EXPECT_TRUE(Access::gaveUp(*dog));
    sample(15, t += 1);
    EXPECT_FALSE(Access::gaveUp(*dog));
    EXPECT_EQ(Access::attempts(*dog), 0);
    EXPECT_EQ(dog->lastAction(), std::nullopt);
    EXPECT_EQ(audits().last(), QStringLiteral("event=watchdog.recovered daemon=coreaudiod result=ok"));
}

TEST_F(WatchdogTest, CooldownMinutes) {
    double t = 0;
    sample(15, t);
    t = hot(2, t); // restart at this moment
    const QDateTime restartedAt = now;
    // The figures fit a cooldown of 300 s: 255, 1 and 180 s remain, shown as 5, 1 and 4. Whole
    // minutes are counted and one is added, so exactly three minutes left reads as 4 and the text
    // never says 0.
    for (const auto& [seconds, minutes] : std::vector<std::pair<int, int>>{{45, 5}, {299, 1}, {120, 4}}) {
        // Base, one hot sample, and the trip exactly `seconds` after the restart.
        now = restartedAt.addSecs(seconds - 30);
        sample(0, t);
        t = hot(2, t);
        EXPECT_EQ(action(), QStringLiteral("Core Audio hot again (120%) — waiting ~") +
                                QString::number(minutes) + QStringLiteral(" min before restarting again."))
            << seconds;
    }
    EXPECT_EQ(restarts, 1);
}

TEST_F(WatchdogTest, EightCalmSamplesWithoutARestartWriteNothing) {
    for (int i = 0; i < 12; ++i)
        sample(15, i);
    // Twelve samples give eleven shares, as the first only sets the baseline. The count runs on
    // past eight when there is no restart to forgive.
    EXPECT_EQ(Access::calmTicks(*dog), 11);
    EXPECT_TRUE(log.auditLines().isEmpty());
}

struct QuietCase {
    const char* name;
    std::function<void(WatchdogTest&)> setup;
    QString expectedAction;
};

TEST_F(WatchdogTest, TripsThatChangeNothing) {
    const std::vector<QuietCase> cases = {
        {"no engine link", [](WatchdogTest& t) { t.dog->setEngine(nullptr); }, QStringLiteral("<none>")},
        {"the engine is gone", [](WatchdogTest& t) { t.engine.reset(); }, QStringLiteral("<none>")},
        {"no such action",
         [](WatchdogTest& t) {
             // This destroys the engine the watchdog was linked to, so the link must be set again
             // or the case would repeat the one before.
             t.makeEngine(false, true);
             t.dog->setEngine(t.engine.get());
         },
         QStringLiteral("<none>")},
        {"a failing probe with the flag on", [](WatchdogTest& t) { t.probeSays = false; },
         QStringLiteral("Core Audio pegged at 120% — unlock admin to auto-restart.")},
    };
    for (const QuietCase& c : cases) {
        makeEngine(true, true);
        makeDog();
        probeSays = true;
        restarts = 0;
        const int auditsBefore = int(audits().size());
        c.setup(*this);
        sample(15, 0);
        hot(2, 0);
        // A broken link to the action stays silent, while a refused admin check gives advice. In
        // the last case the live probe overrules the engine's cached flag.
        EXPECT_EQ(action(), c.expectedAction) << c.name;
        EXPECT_EQ(Access::attempts(*dog), 0) << c.name;
        EXPECT_EQ(restarts, 0) << c.name;
        EXPECT_EQ(int(audits().size()), auditsBefore) << c.name;
    }
}

TEST_F(WatchdogTest, HugeReadingGivesAFiniteText) {
    sample(15, 0);
    sample(15, 1e300);
    // Nearly 1.7e308 CPU seconds in 1 ms overflows to an infinite share; the text must hold it at
    // the largest signed 64-bit integer.
    sample(0.001, 1.7e308);
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(action(), QStringLiteral("Restarted Core Audio (was 9223372036854775807%, attempt 1 of 3)."));
}

TEST_F(WatchdogTest, SwitchingOffAndOn) {
    EXPECT_FALSE(dog->enabled());
    dog->setEnabled(true);
    EXPECT_TRUE(Access::watching(*dog));
    EXPECT_TRUE(Defaults::standard().boolValue(CoreAudioWatchdog::kEnabledKey));
    sample(15, 0);
    hot(2, 0);
    for (int i = 0; i < 3; ++i)
        sample(15, 36 + i);
    // The restart dropped the baseline, so the total 36 only re-bases; 37 and 38 are the two calm
    // samples.
    ASSERT_EQ(Access::calmTicks(*dog), 2);
    const QString text = action();

    dog->setEnabled(false);
    EXPECT_FALSE(Access::watching(*dog));
    EXPECT_EQ(dog->lastCPU(), 0);
    EXPECT_EQ(action(), text) << "switching off keeps the text";
    EXPECT_FALSE(Defaults::standard().boolValue(CoreAudioWatchdog::kEnabledKey));

    dog->setEnabled(true);
    EXPECT_EQ(dog->lastAction(), std::nullopt);
    EXPECT_EQ(Access::attempts(*dog), 0);
    EXPECT_EQ(Access::calmTicks(*dog), 2) << "the calm count survives";

    // A new watchdog reads the stored switch and starts nothing.
    makeDog();
    EXPECT_TRUE(dog->enabled());
    EXPECT_FALSE(Access::watching(*dog));
}

TEST_F(WatchdogTest, ASampleMayInterleaveWithATripAwaitingItsRestart) {
    holdRestart = true;
    sample(15, 0);
    now = now.addSecs(15);
    reading = 18;
    ASSERT_TRUE(await(Access::tick(*dog)));
    now = now.addSecs(15);
    reading = 36;
    // Started without sample(), which would wait for the very restart that is held open.
    QFuture<void> tripping = Access::tick(*dog);
    ASSERT_TRUE(awaitCondition([&] { return restarts == 1; }));
    // The next sample runs while the restart is held open.
    sample(15, 54);
    EXPECT_DOUBLE_EQ(dog->lastCPU(), 120);
    EXPECT_FALSE(tripping.isFinished());
    released.release();
    ASSERT_TRUE(await(tripping));
    EXPECT_EQ(action(), QStringLiteral("Restarted Core Audio (was 120%, attempt 1 of 3)."));
    // The sample at 54 set a baseline in the meantime. The finished restart drops it, since that
    // total belongs to the old process.
    EXPECT_FALSE(Access::hasBaseline(*dog));
}

TEST_F(WatchdogTest, ATripEndsWhenTheWatchdogGoesWhileSudoIsAsked) {
    holdProbe = true;
    sample(15, 0);
    sample(15, 18);
    now = now.addSecs(15);
    reading = 36;
    QFuture<void> tripping = Access::tick(*dog);
    ASSERT_TRUE(awaitCondition([&] { return probes == 1; }));
    // The probe is blocked on another thread now. What follows it must not touch the destroyed
    // watchdog, yet the tick's future must still finish.
    dog.reset();
    probeReleased.release();
    EXPECT_TRUE(await(tripping)) << "the tick's future ends with the watchdog";
    // Work left in the pool could still bump the counter after the check, so the pool is drained
    // first.
    Background::pool()->waitForDone();
    EXPECT_EQ(restarts, 0);
}

} // namespace
