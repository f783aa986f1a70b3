// Nothing serialises like operations: many at once must still end consistent.
#include "support/TweakEngineFixture.h"

#include "core/Background.h"

class EngineOverlap : public TweakEngineFixture {};

TEST_F(EngineOverlap, ConcurrentSetsScansAndBatchesEndConsistent) {
    QList<Tweak> tweaks;
    for (int i = 0; i < 6; ++i) {
        Tweak t = stateTweak(QStringLiteral("k%1").arg(i), QStringLiteral("K%1").arg(i),
                             i % 2 ? Privilege::admin : Privilege::user);
        t.recommended = i < 3;
        tweaks << t;
        writeState(t.key, "OFF");
    }
    auto e = engine(tweaks);
    int hookCalls = 0;
    e->setOnStateChange([&](const Tweak&) { ++hookCalls; });
    scan(*e);

    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        QList<QFuture<void>> running;
        for (int i = 0; i < 12; ++i) {
            running << e->set(tweaks[0], i % 2 ? TweakState::notApplied : TweakState::applied);
            if (i % 4 == 0) running << e->refreshAll(i % 8 == 0);
        }
        running << e->applyRecommended() << e->revertAll();
        running << e->apply(QSet<QString>{"k3", "k4", "k5"}) << e->apply(QSet<QString>{"k4", "k5"});
        for (int i = 0; i < 6; ++i)
            running << e->set(tweaks[1], i % 2 ? TweakState::notApplied : TweakState::applied);
        for (const QFuture<void>& f : running)
            ASSERT_TRUE(await(f));

        EXPECT_TRUE(e->busy().isEmpty());
        EXPECT_FALSE(e->batchRunning());
        EXPECT_FALSE(e->isRefreshing());
        EXPECT_FALSE(e->scanProgress());
        for (const Tweak& t : tweaks) {
            const TweakState s = e->stateOf(t.key);
            EXPECT_TRUE(s == TweakState::applied || s == TweakState::notApplied) << t.key.toStdString();
        }
        // A fresh scan agrees with the files: no stale or torn entry is left behind.
        scan(*e);
        for (const Tweak& t : tweaks) {
            EXPECT_EQ(e->stateOf(t.key),
                      readState(t.key) == "ON" ? TweakState::applied : TweakState::notApplied)
                << t.key.toStdString();
        }
    }
    EXPECT_GT(hookCalls, 0);
}

TEST_F(EngineOverlap, EngineGoneBeforeItsWorkEndsCancelsTheFutures) {
    Tweak t = stateTweak(QStringLiteral("slow"), QStringLiteral("Slow"));
    const QString wait = QStringLiteral("while [[ ! -e ") + quoted(QStringLiteral("go")) +
                         QStringLiteral(" ]]; do sleep 0.01; done; ");
    t.applyCommand = wait + t.applyCommand;
    t.statusCommand = wait + t.statusCommand;
    auto e = engine({t});
    QFuture<void> set = e->set(t, TweakState::applied);
    QFuture<void> scanning = e->refreshAll(true);
    e.reset();
    writeState(QStringLiteral("go"), "");
    ASSERT_TRUE(await(set));
    ASSERT_TRUE(await(scanning));
    EXPECT_TRUE(set.isCanceled());
    EXPECT_TRUE(scanning.isCanceled());
    // The commands themselves still run to their end; let them before the fixture goes.
    EXPECT_TRUE(Background::pool()->waitForDone(30000));
}

// Two runs of one key overlap: the key stays busy until the later of them ends, whichever
// of the two ends first.
TEST_F(EngineOverlap, OverlappingRunsOfOneKeyKeepItBusyUntilTheLastEnds) {
    Tweak t = stateTweak(QStringLiteral("t"), QStringLiteral("T"));
    t.applyCommand = gated(t.applyCommand);
    SystemAction action{
        QStringLiteral("act"), QStringLiteral("Tidy Up"),     QString(), QStringLiteral("wind"),
        Privilege::user,       gated(QStringLiteral("true")), false,     false};
    int ticket = 0;
    for (const bool tweakRuns : {false, true}) {
        for (const bool firstEndsFirst : {true, false}) {
            SCOPED_TRACE(testing::Message() << (tweakRuns ? "set" : "run")
                                            << (firstEndsFirst ? " first ends first" : " second ends first"));
            writeState(t.key, "OFF");
            auto e = engine({t}, {action});
            scan(*e);
            const QString key = tweakRuns ? t.key : action.key;
            auto start = [&] { return tweakRuns ? e->set(t, TweakState::applied) : e->run(action); };
            QFuture<void> first = start();
            ASSERT_TRUE(awaitCondition([&] { return arrived(ticket + 1); }));
            QFuture<void> second = start();
            ASSERT_TRUE(awaitCondition([&] { return arrived(ticket + 2); }));
            EXPECT_EQ(e->busy(), QSet<QString>{key});

            const int early = firstEndsFirst ? ticket + 1 : ticket + 2;
            const int late = firstEndsFirst ? ticket + 2 : ticket + 1;
            open(early);
            ASSERT_TRUE(await(firstEndsFirst ? first : second));
            EXPECT_EQ(e->busy(), QSet<QString>{key}) << "the other run still holds the key";
            open(late);
            ASSERT_TRUE(await(firstEndsFirst ? second : first));
            EXPECT_TRUE(e->busy().isEmpty());
            ticket += 2;
        }
    }
}
