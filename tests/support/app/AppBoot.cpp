#include "support/app/AppBoot.h"

#include "app/LegacyMigration.h"
#include "app/shell/WindowGeometry.h"
#include "core/Background.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QThreadPool>

namespace {

bool animating() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        // An endless animation (the scan sheet's turning glyph) never ends: it is taken as it stands.
        for (QAbstractAnimation* animation : top->findChildren<QAbstractAnimation*>())
            if (animation->state() == QAbstractAnimation::Running && animation->loopCount() != -1)
                return true;
    }
    return false;
}

} // namespace

AppBoot::AppBoot() : m_migrated((LegacyMigration::runIfNeeded(), true)), m_window(m_model) {
    m_window.show();
}

bool AppBoot::boot(int timeoutMs) {
    return settle([this] { return m_model.bootChain().isFinished() && LaunchFrameSetter::applied(); },
                  Wait::idle, timeoutMs);
}

bool AppBoot::settle(const std::function<bool()>& condition, Wait wait, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    // Two quiet turns in a row: work a turn delivered gets its own turn to publish and paint.
    int quiet = 0;
    while (quiet < 2) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const bool done = (!condition || condition()) && !animating() &&
                          (wait == Wait::busy || Background::pool()->activeThreadCount() == 0);
        quiet = done ? quiet + 1 : 0;
        if (quiet < 2) {
            if (deadline.hasExpired()) return false;
            QThread::usleep(500);
        }
    }
    return true;
}
