/*
 * Keeps one status-line wait going at a time on a clock that can be swapped. A change of text or
 * visibility goes through restart(), which cancels the wait under way and, if a text is on screen,
 * starts another; when that one runs out, its callback calls the clear function. Both clocks
 * number their waits from 1, so a handle of 0 can stand for no wait.
 */
#include "ui/KeyedClearTimer.h"

#include <QHash>
#include <QPointer>
#include <QTimer>
#include <algorithm>

namespace {

class SystemWaitClock : public WaitClock {
public:
    quint64 start(std::chrono::milliseconds duration, std::function<void()> done) override {
        const quint64 handle = m_next++;
        auto* timer = new QTimer;
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        // The entry is removed before done runs, so done can start a new wait. The timer is only
        // scheduled for deletion then, which keeps this closure alive during the call.
        QObject::connect(timer, &QTimer::timeout, timer, [this, handle, done = std::move(done)] {
            cancel(handle);
            done();
        });
        m_timers.insert(handle, timer);
        timer->start(duration);
        return handle;
    }

    void cancel(quint64 handle) override {
        // Stopped as well: a timer that is already due would still fire before its deletion.
        if (QTimer* timer = m_timers.take(handle)) {
            timer->stop();
            timer->deleteLater();
        }
    }

private:
    quint64 m_next = 1;
    QHash<quint64, QPointer<QTimer>> m_timers;
};

} // namespace

WaitClock& WaitClock::system() {
    static SystemWaitClock clock;
    return clock;
}

quint64 ManualWaitClock::start(std::chrono::milliseconds duration, std::function<void()> done) {
    const quint64 handle = m_next++;
    m_waits.push_back({handle, m_now + duration, std::move(done)});
    return handle;
}

void ManualWaitClock::cancel(quint64 handle) {
    std::erase_if(m_waits, [handle](const Wait& w) { return w.handle == handle; });
}

// Time stops at each due wait, so a callback can start one that fires in the same call: advancing
// 5 s from 0 over a wait due at 2 s whose callback starts one of 3 s fires both.
void ManualWaitClock::advance(std::chrono::milliseconds by) {
    const auto target = m_now + by;
    for (;;) {
        auto next = std::min_element(m_waits.begin(), m_waits.end(), [](const Wait& a, const Wait& b) {
            return a.due < b.due || (a.due == b.due && a.handle < b.handle);
        });
        if (next == m_waits.end() || next->due > target) break;
        m_now = next->due;
        // Taken out of the list before the call, because done may start or cancel waits and so
        // invalidate the iterator.
        auto done = std::move(next->done);
        m_waits.erase(next);
        done();
    }
    m_now = target;
}

int ManualWaitClock::pending() const {
    return int(m_waits.size());
}

KeyedClearTimer::KeyedClearTimer(std::chrono::milliseconds duration, std::function<void()> clear,
                                 QObject* parent, WaitClock& clock)
    : QObject(parent), m_duration(duration), m_clear(std::move(clear)), m_clock(clock) {}

KeyedClearTimer::~KeyedClearTimer() {
    cancel();
}

void KeyedClearTimer::setText(const std::optional<QString>& text) {
    if (text == m_text) return;
    m_text = text;
    restart();
}

void KeyedClearTimer::setShown(bool shown) {
    if (shown == m_shown) return;
    m_shown = shown;
    restart();
}

void KeyedClearTimer::restart() {
    cancel();
    if (!m_shown || !m_text) return;
    QPointer<KeyedClearTimer> self(this);
    // Only the current wait may clear: the handle is known once start has returned.
    auto handle = std::make_shared<quint64>(0);
    m_wait = *handle = m_clock.start(m_duration, [self, handle] {
        if (!self || self->m_wait != *handle) return;
        // Reset first, so that waiting() is already false inside clear and a setText() made there
        // has no finished wait to cancel.
        self->m_wait = 0;
        if (self->m_clear) self->m_clear();
    });
}

void KeyedClearTimer::cancel() {
    if (m_wait == 0) return;
    m_clock.cancel(m_wait);
    m_wait = 0;
}
