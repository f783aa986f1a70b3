/*
 * Gives a widget the pointing hand while it is enabled, through an event filter that lives as the
 * widget's own child and goes with it.
 */
#include "ui/ClickCursor.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace {
class EnabledCursor : public QObject {
public:
    explicit EnabledCursor(QWidget* widget) : QObject(widget) {
        setObjectName(QStringLiteral("zenlarClickCursor"));
        widget->installEventFilter(this);
        apply(widget);
    }

    static void apply(QWidget* widget) {
        if (widget->isEnabled())
            widget->setCursor(Qt::PointingHandCursor);
        else
            widget->unsetCursor();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange) apply(static_cast<QWidget*>(watched));
        // The filter only watches: the widget still gets the event.
        return false;
    }
};
} // namespace

void clickCursor(QWidget* widget) {
    // The named child marks a widget already served, so a repeated call adds no second filter.
    if (widget->findChild<QObject*>(QStringLiteral("zenlarClickCursor"), Qt::FindDirectChildrenOnly)) return;
    new EnabledCursor(widget);
}
