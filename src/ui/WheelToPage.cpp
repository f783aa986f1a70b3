#include "ui/WheelToPage.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace {
class PassWheel : public QObject {
public:
    explicit PassWheel(QWidget* control) : QObject(control) {
        setObjectName(QStringLiteral("zenlarWheelToPage"));
        control->installEventFilter(this);
    }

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
    if (control->findChild<QObject*>(QStringLiteral("zenlarWheelToPage"), Qt::FindDirectChildrenOnly)) return;
    new PassWheel(control);
    // The wheel part of the policy would focus the control as the wheel passes over it.
    const int wheelOnly = Qt::WheelFocus & ~Qt::StrongFocus;
    control->setFocusPolicy(Qt::FocusPolicy(control->focusPolicy() & ~wheelOnly));
}
