#pragma once

#include "platform/SignalStack.h"

#include <QFuture>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

// Carries hops from other threads back to a context's thread. Signals may be emitted from any
// thread; the queued connection dies with its receiver, which is what drops a late delivery.
class BackgroundRelay : public QObject {
    Q_OBJECT
signals:
    void ready();
    void piece(const std::function<void()>& step);
};

namespace BackgroundDetail {

template <typename T> struct Flattened { static constexpr bool isFuture = false; };
template <typename U> struct Flattened<QFuture<U>> { static constexpr bool isFuture = true; };

template <typename Work> using ResultOf = std::invoke_result_t<Work&>;

template <typename Deliver, typename Result> struct DeliveredOf {
    using type = std::invoke_result_t<Deliver&, Result>;
};
template <typename Deliver> struct DeliveredOf<Deliver, void> {
    using type = std::invoke_result_t<Deliver&>;
};

} // namespace BackgroundDetail

// "Work in the background, publish on the main thread", and the few shapes built on it.
//
// Links after the first hop are written `.then(this, …)`. Qt 6.4 drops such a link and ends the
// chain cancelled when its context is destroyed first (a Debug build of Qt's header asserts if the
// context is already gone when the link's parent ends), so a context that may die while work runs
// belongs in run(), whose relay drops the delivery in every build.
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
    // argument when work returns nothing). The future carries deliver's result and finishes after
    // deliver has returned; when deliver returns a future, the one returned follows that future, so
    // a chain stays flat. When `context` is gone by then, deliver is dropped and the future ends
    // cancelled.
    template <typename Work, typename Deliver> static auto run(QObject* context, Work work, Deliver deliver) {
        return relayed([](std::function<void()> piece) { pool()->start(std::move(piece)); }, context,
                       std::move(work), std::move(deliver));
    }

    // run() for any thread that takes pieces: `start` is handed the piece to run there.
    template <typename Start, typename Work, typename Deliver>
    static auto relayed(Start start, QObject* context, Work work, Deliver deliver) {
        using Result = BackgroundDetail::ResultOf<Work>;
        using Stored = std::conditional_t<std::is_void_v<Result>, bool, Result>;
        using Delivered = typename BackgroundDetail::DeliveredOf<Deliver, Result>::type;
        struct State {
            QPromise<Delivered> promise;
            std::optional<Stored> result;
        };
        auto state = std::make_shared<State>();
        state->promise.start();
        QFuture<Delivered> future = state->promise.future();

        auto* relay = new BackgroundRelay;
        QObject::connect(
            relay, &BackgroundRelay::ready, context,
            [state, deliver = std::move(deliver)]() mutable {
                if constexpr (std::is_void_v<Delivered>) {
                    if constexpr (std::is_void_v<Result>) {
                        deliver();
                    } else {
                        deliver(std::move(*state->result));
                    }
                } else if constexpr (std::is_void_v<Result>) {
                    state->promise.addResult(deliver());
                } else {
                    state->promise.addResult(deliver(std::move(*state->result)));
                }
                state->promise.finish();
            },
            Qt::QueuedConnection);
        // No thread owns the relay, so the worker may delete it.
        relay->moveToThread(nullptr);

        start([state, relay, work = std::move(work)]() mutable {
            // Pool and queue threads have no start hook: each piece makes sure of the crash stack.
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
        if constexpr (BackgroundDetail::Flattened<Delivered>::isFuture) {
            return future.unwrap();
        } else {
            return future;
        }
    }

    // For a callback that fires on other threads, again and again (a stream's lines): each piece
    // sent runs on `context`'s thread, in the order sent, and is dropped once `context` is gone.
    // The sender may be copied to any thread and outlive `context`.
    using Sender = std::function<void(std::function<void()>)>;
    static Sender sender(QObject* context);

    // An already finished future.
    static QFuture<void> ready() { return QtFuture::makeReadyFuture(); }
    template <typename T> static QFuture<std::decay_t<T>> ready(T&& value) {
        return QtFuture::makeReadyFuture(std::forward<T>(value));
    }

    // One after another: step(item) for each item, the next started on `context`'s thread once
    // the last one's future has ended. A step whose future carries a bool stops the walk at false.
    // The future ends after the last step, cancelled when a step's future is cancelled or
    // `context` is gone.
    template <typename Items, typename Step>
    static QFuture<void> each(QObject* context, Items items, Step step) {
        auto walk = std::make_shared<Walk<Items, Step>>(context, std::move(items), std::move(step));
        walk->promise.start();
        QFuture<void> future = walk->promise.future();
        Walk<Items, Step>::next(walk);
        return future;
    }

private:
    template <typename Items, typename Step> struct Walk {
        Walk(QObject* c, Items i, Step s) : context(c), items(std::move(i)), step(std::move(s)) {}
        QPointer<QObject> context;
        Items items;
        Step step;
        qsizetype at = 0;
        QPromise<void> promise;

        void cancel() {
            promise.future().cancel();
            promise.finish();
        }

        static void next(const std::shared_ptr<Walk>& walk) {
            if (!walk->context) return walk->cancel();
            if (walk->at >= qsizetype(std::size(walk->items))) return walk->promise.finish();
            auto stepped = std::invoke(walk->step, std::as_const(walk->items)[walk->at++]);
            using Stepped = decltype(stepped);
            stepped
                .then(QtFuture::Launch::Sync,
                      [walk](Stepped done) {
                          bool goOn = true;
                          if constexpr (std::is_same_v<Stepped, QFuture<bool>>) goOn = done.result();
                          QObject* owner = walk->context.data();
                          if (!owner) return walk->cancel();
                          // Dropped with the context, which releases the walk as cancelled.
                          QMetaObject::invokeMethod(owner, [walk, goOn] {
                              if (goOn) {
                                  next(walk);
                              } else {
                                  walk->promise.finish();
                              }
                          });
                      })
                .onCanceled([walk] { walk->cancel(); });
        }
    };
};
