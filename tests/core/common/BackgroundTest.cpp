#include "core/Background.h"
#include "support/TestSupport.h"

#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

namespace {

TEST(Background, WorkOnOwnPoolDeliveryOnContextThread) {
    QObject context;
    QThread* workThread = nullptr;
    QThread* deliverThread = nullptr;
    int delivered = 0;
    bool finishedDuringDeliver = true;
    QFuture<void> future;
    future = Background::run(
        &context,
        [&workThread] {
            workThread = QThread::currentThread();
            return 41;
        },
        [&](int value) {
            deliverThread = QThread::currentThread();
            delivered = value + 1;
            finishedDuringDeliver = future.isFinished();
        });
    ASSERT_TRUE(await(future));
    EXPECT_EQ(delivered, 42);
    EXPECT_EQ(deliverThread, QThread::currentThread());
    EXPECT_NE(workThread, QThread::currentThread());
    EXPECT_FALSE(finishedDuringDeliver);
    EXPECT_FALSE(future.isCanceled());
}

TEST(Background, WorkWithoutResult) {
    QObject context;
    std::atomic<bool> worked{false};
    bool delivered = false;
    QFuture<void> future = Background::run(
        &context, [&worked] { worked = true; }, [&] { delivered = worked.load(); });
    ASSERT_TRUE(await(future));
    EXPECT_TRUE(delivered);
}

TEST(Background, DeliveryDroppedWhenContextIsGone) {
    QSemaphore release;
    bool delivered = false;
    auto* context = new QObject;
    QFuture<void> future = Background::run(
        context,
        [&release] {
            release.acquire();
            return QStringLiteral("late");
        },
        [&](const QString&) { delivered = true; });
    delete context;
    release.release();
    ASSERT_TRUE(await(future));
    EXPECT_TRUE(future.isCanceled());
    EXPECT_FALSE(delivered);
}

TEST(Background, ContextGoneAfterWorkButBeforeDelivery) {
    bool delivered = false;
    auto* context = new QObject;
    QFuture<void> future = Background::run(
        context, [] {}, [&] { delivered = true; });
    // Once the pool is idle the worker has posted the delivery; this thread has not run its
    // event loop since, so the delivery waits in the queue when the context goes.
    ASSERT_TRUE(Background::pool()->waitForDone(30000));
    delete context;
    ASSERT_TRUE(await(future));
    EXPECT_FALSE(delivered);
}

TEST(Background, PoolIsNotTheGlobalOne) {
    EXPECT_NE(Background::pool(), QThreadPool::globalInstance());
    QFuture<int> result = Background::task([] { return 7; });
    ASSERT_TRUE(await(result));
    EXPECT_EQ(result.result(), 7);
}

TEST(Background, DeliveryResultsAndFuturesAreTheChainsFuture) {
    QObject context;
    QFuture<int> counted = Background::run(
        &context, [] { return 20; }, [](int n) { return n + 1; });
    ASSERT_TRUE(await(counted));
    EXPECT_EQ(counted.result(), 21);

    // A delivery that starts the next hop hands back one flat future that ends with that hop.
    QThread* secondDelivery = nullptr;
    QFuture<QString> chained = Background::run(
        &context, [] { return 2; },
        [&context, &secondDelivery](int n) {
            return Background::run(
                &context, [n] { return QString::number(n * 3); },
                [&secondDelivery](const QString& text) {
                    secondDelivery = QThread::currentThread();
                    return text + QStringLiteral("!");
                });
        });
    ASSERT_TRUE(await(chained));
    EXPECT_EQ(chained.result(), QStringLiteral("6!"));
    EXPECT_EQ(secondDelivery, QThread::currentThread());

    // The inner hop's context goes while it works: the flat future ends cancelled.
    QSemaphore release;
    auto* inner = new QObject;
    bool innerStarted = false;
    QFuture<void> dropped = Background::run(
        &context, [] {},
        [inner, &release, &innerStarted] {
            innerStarted = true;
            return Background::run(
                inner, [&release] { release.acquire(); }, [] {});
        });
    ASSERT_TRUE(awaitCondition([&] { return innerStarted; }));
    EXPECT_FALSE(dropped.isFinished());
    delete inner;
    release.release();
    ASSERT_TRUE(await(dropped));
    EXPECT_TRUE(dropped.isCanceled());

    QFuture<QString> readyValue = Background::ready(QStringLiteral("now"));
    EXPECT_TRUE(Background::ready().isFinished());
    ASSERT_TRUE(readyValue.isFinished());
    EXPECT_EQ(readyValue.result(), QStringLiteral("now"));
}

#ifdef QT_NO_DEBUG
// What `.then(context, …)` links rely on: this Qt drops the link and cancels the rest of the chain
// when the context is destroyed first, whether before the parent ends or while the link waits in
// the queue (a Debug build of Qt's header asserts in the first case instead).
TEST(Background, ALinkWhoseContextIsDestroyedEndsTheChainCancelled) {
    for (const bool queued : {false, true}) {
        SCOPED_TRACE(queued ? "destroyed while the link is queued" : "destroyed before the parent ends");
        QSemaphore release;
        auto* context = new QObject;
        bool ran = false;
        QFuture<int> parent = Background::task([&release] {
            release.acquire();
            return 1;
        });
        QFuture<int> chain = parent.then(context, [&ran](int n) {
            ran = true;
            return n;
        });
        QFuture<void> after = chain.then([](int) {});
        if (queued) {
            release.release();
            // Once the pool is idle the worker has posted the link, which waits in this queue.
            ASSERT_TRUE(Background::pool()->waitForDone(30000));
            delete context;
        } else {
            delete context;
            release.release();
        }
        ASSERT_TRUE(await(after));
        EXPECT_FALSE(ran);
        EXPECT_TRUE(chain.isCanceled());
        EXPECT_TRUE(after.isCanceled());
    }
}
#endif

// Each step starts only once the one before has ended, on the context's thread; a false stops
// the walk, a cancelled step or a lost context ends it cancelled.
TEST(Background, EachWalksItemsOneAfterAnother) {
    QObject context;
    struct Case {
        const char* name;
        QList<int> items;
        int stopAt;   // a step for this item answers false
        int cancelAt; // a step for this item ends cancelled
        QList<int> walked;
        bool cancelled;
    };
    const QList<Case> cases = {
        {"every item", {1, 2, 3, 4}, -1, -1, {1, 2, 3, 4}, false},
        {"no items", {}, -1, -1, {}, false},
        {"false stops", {1, 2, 3, 4}, 2, -1, {1, 2}, false},
        {"cancelled step", {1, 2, 3, 4}, -1, 3, {1, 2, 3}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<int> walked;
        int inside = 0;
        int overlaps = 0;
        QFuture<void> all = Background::each(&context, c.items, [&](int item) -> QFuture<bool> {
            if (inside++ != 0) ++overlaps;
            walked << item;
            if (item == c.cancelAt) {
                --inside;
                QPromise<bool> gone;
                gone.start();
                QFuture<bool> ended = gone.future();
                ended.cancel();
                gone.finish();
                return ended;
            }
            return Background::run(
                &context, [] {},
                [&, item] {
                    --inside;
                    EXPECT_EQ(QThread::currentThread(), context.thread());
                    return item != c.stopAt;
                });
        });
        ASSERT_TRUE(await(all));
        EXPECT_EQ(walked, c.walked);
        EXPECT_EQ(all.isCanceled(), c.cancelled);
        EXPECT_EQ(overlaps, 0);
    }

    // Steps that end at once still run in order, and void steps walk to the end.
    QStringList words;
    QFuture<void> quick = Background::each(&context, QStringList{QStringLiteral("a"), QStringLiteral("b")},
                                           [&words](const QString& word) {
                                               words << word;
                                               return Background::ready();
                                           });
    ASSERT_TRUE(await(quick));
    EXPECT_FALSE(quick.isCanceled());
    EXPECT_EQ(words, QStringList({QStringLiteral("a"), QStringLiteral("b")}));

    // The context goes during the first step: nothing more runs and the walk ends cancelled.
    auto* lost = new QObject;
    QSemaphore release;
    int steps = 0;
    QFuture<void> orphaned = Background::each(lost, QList<int>{1, 2}, [&](int) {
        ++steps;
        return Background::task([&release] { release.acquire(); });
    });
    delete lost;
    release.release();
    ASSERT_TRUE(await(orphaned));
    EXPECT_TRUE(orphaned.isCanceled());
    EXPECT_EQ(steps, 1);
}

TEST(Background, SenderCarriesPiecesInOrderAndDropsThemOnceTheContextIsGone) {
    auto* context = new QObject;
    QList<int> seen;
    QList<QThread*> threads;
    const Background::Sender send = Background::sender(context);
    // Sent from a pool thread, run here, in the order sent.
    QFuture<void> sent = Background::task([send, &seen, &threads] {
        for (int i = 0; i < 100; ++i)
            send([i, &seen, &threads] {
                seen << i;
                threads << QThread::currentThread();
            });
    });
    ASSERT_TRUE(await(sent));
    ASSERT_TRUE(awaitCondition([&seen] { return seen.size() == 100; }));
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(seen.at(i), i);
    EXPECT_EQ(threads.count(QThread::currentThread()), 100);

    // Sent and waiting when the context goes, or sent after it: neither runs.
    send([&seen] { seen << -1; });
    delete context;
    send([&seen] { seen << -2; });
    QCoreApplication::processEvents();
    EXPECT_EQ(seen.size(), 100);
}

} // namespace
