#pragma once

#include <QTimer>
#include <functional>

// Runs its work once on the next turn of the event loop however often it is asked before then.
// It belongs to its owner: nothing runs once the owner is gone.
class NextTurn {
public:
    NextTurn(QObject* owner, std::function<void()> work);
    NextTurn(const NextTurn&) = delete;
    NextTurn& operator=(const NextTurn&) = delete;

    void request();
    bool pending() const { return m_timer.isActive(); }

private:
    QTimer m_timer;
};
