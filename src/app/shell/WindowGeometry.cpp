/*
 * Computes a default window size and a centred frame as plain values, then applies both to a live
 * window from a queued call. The two free functions hold the arithmetic and touch no window;
 * frameStep feeds them with screen data and the window's own frame margins. g_applied is the
 * shared state: both schedule and frameStep stop once it is set.
 */
#include "app/shell/WindowGeometry.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace {
bool g_applied = false;

std::optional<QSizeF> primaryVisible() {
    if (QScreen* screen = QGuiApplication::primaryScreen()) return QSizeF(screen->availableGeometry().size());
    return std::nullopt;
}
} // namespace

QSizeF defaultWindowSize(std::optional<QSizeF> mainVisible) {
    // A visible area of 1920 x 1040 gives 1536 x 832. One of 1000 x 700 gives 800 x 560, which the
    // minimum raises to 880 x 620.
    const QSizeF base =
        mainVisible ? QSizeF(0.8 * mainVisible->width(), 0.8 * mainVisible->height()) : QSizeF(1152, 720);
    return QSizeF(std::max<qreal>(base.width(), 880), std::max<qreal>(base.height(), 620));
}

QRectF launchFrame(QSizeF size, QRectF targetVisible) {
    const QPointF centre = targetVisible.center();
    return QRectF(QPointF(centre.x() - size.width() / 2, centre.y() - size.height() / 2), size);
}

void LaunchFrameSetter::schedule(QWidget* window) {
    if (g_applied) return;
    // The window can be destroyed before the event loop gets to the call, so the lambda holds a
    // guarded pointer. Several calls may be queued; those after the first success return at
    // g_applied.
    QPointer<QWidget> target(window);
    QTimer::singleShot(0, window, [target] {
        if (target) frameStep(target);
    });
}

bool LaunchFrameSetter::applied() {
    return g_applied;
}

bool LaunchFrameSetter::frameStep(QWidget* window) {
    if (g_applied || !window->isVisible()) return false;
    QScreen* screen = window->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return false;
    // Set only when the window is visible and a screen is known, so the early returns above use up
    // nothing.
    g_applied = true;
    const QSizeF size = defaultWindowSize(primaryVisible());
    // The size is the client area's; the centring places the whole frame, title bar included.
    const QMargins margins = window->frameGeometry().size() == window->size()
                                 ? QMargins()
                                 : QMargins(window->geometry().left() - window->frameGeometry().left(),
                                            window->geometry().top() - window->frameGeometry().top(),
                                            window->frameGeometry().right() - window->geometry().right(),
                                            window->frameGeometry().bottom() - window->geometry().bottom());
    const QSizeF frameSize(size.width() + margins.left() + margins.right(),
                           size.height() + margins.top() + margins.bottom());
    const QRectF frame = launchFrame(frameSize, QRectF(screen->availableGeometry()));
    // resize() takes the client size while move() takes the frame's corner, so the margins count
    // only in the centring.
    window->resize(qRound(size.width()), qRound(size.height()));
    window->move(qRound(frame.left()), qRound(frame.top()));
    window->update();
    return true;
}
