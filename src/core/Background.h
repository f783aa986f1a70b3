#pragma once

#include "platform/SignalStack.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

// Carries the hop from a worker back to the context's thread. Signals may be emitted from any
// thread; the queued connection dies with its receiver, which is what drops a late delivery.
class BackgroundRelay : public QObject {
    Q_OBJECT
signals:
    void ready();
};

// "Work in the background, publish on the main thread."
class Background {
public:
    Background() = delete;

    // The project's own pool: a minutes-long scan never starves the global pool, nor it us.
    static QThreadPool* pool();

    // Runs `work` on pool() and returns its result as a future (no hop).
    template <typename Work> static auto task(Work work) {
        return QtConcurrent::run(pool(), [work = std::move(work)]() mutable {
            SignalStack::ensureForThisThread();
            return work();
        });
    }

    // Runs `work` on pool(), then `deliver` on `context`'s thread with work's result (or with no
    // argument when work returns nothing). When `context` is gone by then, deliver is dropped
    // and the future ends cancelled. Otherwise the future finishes after deliver has returned.
    template <typename Work, typename Deliver>
    static QFuture<void> run(QObject* context, Work work, Deliver deliver) {
        using Result = std::invoke_result_t<Work&>;
        using Stored = std::conditional_t<std::is_void_v<Result>, bool, Result>;
        struct State {
            QPromise<void> promise;
            std::optional<Stored> result;
        };
        auto state = std::make_shared<State>();
        state->promise.start();
        QFuture<void> future = state->promise.future();

        auto* relay = new BackgroundRelay;
        QObject::connect(
            relay, &BackgroundRelay::ready, context,
            [state, deliver = std::move(deliver)]() mutable {
                if constexpr (std::is_void_v<Result>) {
                    deliver();
                } else {
                    deliver(std::move(*state->result));
                }
                state->promise.finish();
            },
            Qt::QueuedConnection);
        // No thread owns the relay, so the worker may delete it.
        relay->moveToThread(nullptr);

        pool()->start([state, relay, work = std::move(work)]() mutable {
            // The pool has no thread-start hook: each task makes sure of the crash stack.
            SignalStack::ensureForThisThread();
            if constexpr (std::is_void_v<Result>) {
                work();
                state->result.emplace(true);
            } else {
                state->result.emplace(work());
            }
            emit relay->ready();
            delete relay;
        });
        return future;
    }
};
