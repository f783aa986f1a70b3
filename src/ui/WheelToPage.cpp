#include "ui/WheelToPage.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace {
class PassWheel : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Wheel) return false;
        // Kept from the control and left unaccepted: the application passes it to the parent.
        event->ignore();
        return true;
    }
};
} // namespace

void wheelToPage(QWidget* control) {
    // One filter for every control, living as long as the process (and its controls).
    static PassWheel* const filter = new PassWheel;
    control->installEventFilter(filter);
    // The wheel part of the policy would focus the control as the wheel passes over it.
    const int wheelOnly = Qt::WheelFocus & ~Qt::StrongFocus;
    control->setFocusPolicy(Qt::FocusPolicy(control->focusPolicy() & ~wheelOnly));
}
