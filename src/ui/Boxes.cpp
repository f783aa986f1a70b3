#include "ui/Boxes.h"

#include <QBoxLayout>
#include <QWidget>

namespace Boxes {

QVBoxLayout* column(QWidget* widget, int spacing) {
    auto* l = new QVBoxLayout(widget);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    return l;
}

QWidget* holder(QLayout* layout) {
    auto* widget = new QWidget;
    layout->setContentsMargins(0, 0, 0, 0);
    widget->setLayout(layout);
    return widget;
}

} // namespace Boxes
