/*
 * Keeps a modal window above its parent's window by watching that window's events. keep() attaches
 * a Keeper, which filters the events of the window's widget and of its native QWindow once there
 * is one, and answers through bringForward(). Only an activation also makes the modal the active
 * window.
 */
#include "ui/InFront.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

class Keeper : public QObject {
public:
    // As a child of the modal, the Keeper is deleted with it; the window may go earlier, which the
    // QPointers notice.
    Keeper(QWidget* modal, QWidget* window) : QObject(modal), m_modal(modal), m_window(window) {
        window->installEventFilter(this);
        watchSurface();
    }
    ~Keeper() override {
        if (m_window) m_window->removeEventFilter(this);
        if (m_surface) m_surface->removeEventFilter(this);
    }
    Keeper(const Keeper&) = delete;
    Keeper& operator=(const Keeper&) = delete;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_surface) {
            // Uncovered or mapped again, the window may now lie over it.
            if (event->type() == QEvent::Expose && m_surface->isExposed())
                InFront::bringForward(m_modal, false);
        } else if (event->type() == QEvent::Show) {
            watchSurface();
        } else if (event->type() == QEvent::ZOrderChange) {
            InFront::bringForward(m_modal, false);
        } else if (event->type() == QEvent::WindowActivate) {
            InFront::bringForward(m_modal, true);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Exposes arrive at the window's native side, made when the window is first shown.
    void watchSurface() {
        // Tried at construction and at each Show. A surface already watched is kept; a destroyed
        // one clears the pointer, so the next Show picks up its successor.
        if (m_surface || !m_window || !m_window->windowHandle()) return;
        m_surface = m_window->windowHandle();
        m_surface->installEventFilter(this);
    }

    QPointer<QWidget> m_modal;
    QPointer<QWidget> m_window;
    QPointer<QWindow> m_surface;
};

} // namespace

void InFront::keep(QWidget* modal) {
    QWidget* parent = modal->parentWidget();
    if (!parent) return;
    new Keeper(modal, parent->window());
}

void InFront::bringForward(QWidget* modal, bool keys) {
    // The Keeper lives on while the modal is merely hidden, and events must not act on it then.
    if (!modal || !modal->isVisible()) return;
    modal->raise();
    if (keys) modal->activateWindow();
}
