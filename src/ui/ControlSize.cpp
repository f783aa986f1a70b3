/*
 * Keeps a widget's control size in a dynamic property and finds the effective one by walking up
 * its parents.
 */
#include "ui/ControlSize.h"

#include <QVariant>
#include <QWidget>

namespace {
const char* const property = "zenlarControlSize";
}

void setControlSize(QWidget* widget, ControlSize size) {
    widget->setProperty(property, int(size));
    widget->updateGeometry();
    widget->update();
}

ControlSize controlSize(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(property);
        // An unset property is invalid, while mini is a valid 0.
        if (value.isValid()) return ControlSize(value.toInt());
    }
    return ControlSize::regular;
}
