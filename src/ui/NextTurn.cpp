#include "ui/NextTurn.h"

NextTurn::NextTurn(QObject* owner, std::function<void()> work) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    QObject::connect(&m_timer, &QTimer::timeout, owner, std::move(work));
}

void NextTurn::request() {
    // The timer is idle again while the work runs, so a request made then gets a turn of its own.
    if (!m_timer.isActive()) m_timer.start();
}
