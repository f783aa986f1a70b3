#pragma once

#include "core/Background.h"

#include <QFuture>
#include <QPromise>
#include <QString>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

// One worker thread, first in first out: work runs one piece at a time in the order it was
// queued. Keep each queue in a function-local static; its thread is never torn down, so work
// queued late at exit still has a home.
//
// The thread is its own rather than a pool's: a pool lets a caller waiting on a future run the
// queued piece itself, and may start a second thread while its only one goes idle, and either
// runs two pieces at once.
class SerialQueue {
public:
    explicit SerialQueue(const QString& name);
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    // Queues `work`; the future finishes (with work's result) once it has run.
    template <typename Work> auto run(Work work) {
        using Result = std::invoke_result_t<Work&>;
        auto promise = std::make_shared<QPromise<Result>>();
        promise->start();
        QFuture<Result> future = promise->future();
        post([promise, work = std::move(work)]() mutable {
            if constexpr (std::is_void_v<Result>) {
                work();
            } else {
                promise->addResult(work());
            }
            promise->finish();
        });
        return future;
    }

    // Background::run on this queue: `work` here, then `deliver` on `context`'s thread, with the
    // same future and the same drop when `context` is gone.
    template <typename Work, typename Deliver> auto run(QObject* context, Work work, Deliver deliver) {
        return Background::relayed([this](std::function<void()> piece) { post(std::move(piece)); }, context,
                                   std::move(work), std::move(deliver));
    }

private:
    void post(std::function<void()> piece);

    struct State;
    State* m_state; // deliberately never deleted: the thread outlives every static
};
