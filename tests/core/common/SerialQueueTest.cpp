/*
 * Checks that a SerialQueue runs its pieces one at a time, in order, on one thread that is not the
 * caller's. The first test feeds it thousands of pairs and records each piece from the inside; the
 * second checks that a result is delivered on the context's thread and dropped with the context.
 */
#include "core/SerialQueue.h"
#include "support/TestSupport.h"

#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

// Pairs queued back to back while the worker is idle: the window in which a second piece could
// start beside the first, on the caller's thread or on another worker.
TEST(SerialQueue, PiecesQueuedWhileIdleNeverOverlapAndKeepTheirOrder) {
    static SerialQueue queue(QStringLiteral("test.serial"));
    for (const bool waiting : {false, true}) {
        SCOPED_TRACE(waiting ? "the caller waits on the futures" : "nobody waits on the futures");
        std::atomic<int> inside{0};
        std::atomic<int> overlaps{0};
        std::atomic<int> done{0};
        std::mutex mutex;
        std::vector<int> order;
        std::set<QThread*> threads;
        auto piece = [&](int n) {
            return [&, n] {
                // fetch_add returns the old value, so anything but 0 means another piece has not
                // left yet.
                if (inside.fetch_add(1) != 0) ++overlaps;
                {
                    // The lock keeps the records intact even if pieces do overlap, so the test
                    // reports it cleanly.
                    std::lock_guard lock(mutex);
                    order.push_back(n);
                    threads.insert(QThread::currentThread());
                }
                // Gives up the processor while still counted inside, which widens the window for
                // an overlap.
                std::this_thread::yield();
                inside.fetch_sub(1);
                return ++done;
            };
        };
        constexpr int kPairs = 3000;
        for (int i = 0; i < kPairs; ++i) {
            QFuture<int> first = queue.run(piece(2 * i));
            QFuture<int> second = queue.run(piece(2 * i + 1));
            if (waiting) {
                // The later piece is waited on first, so a wait that ran pending work on the
                // caller's thread would show up in the order or the thread set.
                second.waitForFinished();
                first.waitForFinished();
                // Each piece returns the running count, so the pair i = 0 gives 1 and 2.
                ASSERT_EQ(second.result(), first.result() + 1);
            } else {
                // Waits on the counter alone, to 2, 4, 6 and so on, so the futures are left
                // untouched.
                while (done.load() < 2 * (i + 1))
                    std::this_thread::yield();
            }
        }
        EXPECT_EQ(overlaps.load(), 0);
        EXPECT_EQ(threads.size(), 1u);
        EXPECT_EQ(threads.count(QThread::currentThread()), 0u);
        ASSERT_EQ(order.size(), size_t(2 * kPairs));
        for (int n = 0; n < 2 * kPairs; ++n)
            ASSERT_EQ(order[size_t(n)], n);
    }
}

TEST(SerialQueue, RunWithAContextDeliversThereAfterTheQueuedWork) {
    static SerialQueue queue(QStringLiteral("test.serial.deliver"));
    QObject context;
    QThread* worker = nullptr;
    QThread* delivery = nullptr;
    QFuture<int> result = queue.run(
        &context,
        [&worker] {
            worker = QThread::currentThread();
            return 6;
        },
        [&delivery](int n) {
            delivery = QThread::currentThread();
            return n * 7;
        });
    ASSERT_TRUE(await(result));
    EXPECT_EQ(result.result(), 42);
    EXPECT_EQ(delivery, QThread::currentThread());
    EXPECT_NE(worker, QThread::currentThread());

    auto* gone = new QObject;
    bool delivered = false;
    QFuture<void> dropped = queue.run(
        gone, [] {}, [&delivered] { delivered = true; });
    // This thread has not run its event loop since the call, so the delivery cannot have happened
    // yet, even if the work is done.
    delete gone;
    ASSERT_TRUE(await(dropped));
    EXPECT_TRUE(dropped.isCanceled());
    EXPECT_FALSE(delivered);
}

} // namespace
