#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Where a KeyedClearTimer's waits run. The application uses real timers; tests drive a manual
// clock so that waits of seconds are never waited out.
class WaitClock {
public:
    virtual ~WaitClock() = default;
    // Calls `done` once `duration` has passed, unless cancelled first. Returns a handle.
    virtual quint64 start(std::chrono::milliseconds duration, std::function<void()> done) = 0;
    virtual void cancel(quint64 handle) = 0;

    // Precise, monotonic single-shot timers on the calling thread's event loop.
    static WaitClock& system();
};

// A clock whose time moves only when advanced; waits due at or before the new time fire in
// the order they are due.
class ManualWaitClock : public WaitClock {
public:
    quint64 start(std::chrono::milliseconds duration, std::function<void()> done) override;
    void cancel(quint64 handle) override;
    void advance(std::chrono::milliseconds by);
    std::chrono::milliseconds now() const { return m_now; }
    int pending() const;

private:
    struct Wait {
        quint64 handle;
        std::chrono::milliseconds due;
        std::function<void()> done;
    };
    std::chrono::milliseconds m_now{0};
    quint64 m_next = 1;
    std::vector<Wait> m_waits;
};

// Clears a displayed status line after it has been on screen for a while. The wait is keyed by
// the text shown: a different text cancels it and starts its own, the same text does not
// restart it, hiding the display cancels it, and showing it again while a text is present
// starts a fresh wait. Only a wait that ran its full time calls `clear`, so every text stays up
// at least `duration` unless something else removes or replaces it.
class KeyedClearTimer : public QObject {
    Q_OBJECT
public:
    KeyedClearTimer(std::chrono::milliseconds duration, std::function<void()> clear,
                    QObject* parent = nullptr, WaitClock& clock = WaitClock::system());
    ~KeyedClearTimer() override;

    // The text now displayed (none: nothing is shown).
    void setText(const std::optional<QString>& text);
    // Whether the display is on screen; it starts shown.
    void setShown(bool shown);

    std::optional<QString> text() const { return m_text; }
    bool shown() const { return m_shown; }
    bool waiting() const { return m_wait != 0; }
    std::chrono::milliseconds duration() const { return m_duration; }

private:
    void restart();
    void cancel();

    std::chrono::milliseconds m_duration;
    std::function<void()> m_clear;
    WaitClock& m_clock;
    std::optional<QString> m_text;
    bool m_shown = true;
    quint64 m_wait = 0;
};
