/*
 * Runs posted pieces on one dedicated thread. post appends under the mutex and wakes the worker;
 * loop takes the front piece and runs it with the mutex released, so a piece may itself post more.
 */
#include "core/SerialQueue.h"

#include "platform/SignalStack.h"

#include <QThread>
#include <condition_variable>
#include <deque>
#include <mutex>

struct SerialQueue::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> pieces;

    [[noreturn]] void loop() {
        SignalStack::ensureForThisThread();
        for (;;) {
            std::function<void()> piece;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return !pieces.empty(); });
                piece = std::move(pieces.front());
                pieces.pop_front();
            }
            piece();
        }
    }
};

SerialQueue::SerialQueue(const QString& name) : m_state(new State) {
    // Captures the State pointer, not `this`: the thread never touches the SerialQueue object.
    QThread* thread = QThread::create([state = m_state] { state->loop(); });
    thread->setObjectName(name);
    thread->start();
}

void SerialQueue::post(std::function<void()> piece) {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->pieces.push_back(std::move(piece));
    }
    m_state->wake.notify_one();
}
