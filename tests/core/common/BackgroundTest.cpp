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

} // namespace
