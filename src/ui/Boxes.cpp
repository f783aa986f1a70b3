/*
 * Creates box layouts with zero margins and a chosen spacing, and wraps existing layouts in plain
 * widgets.
 */
#include "ui/Boxes.h"

#include <QBoxLayout>
#include <QWidget>

namespace Boxes {

namespace {
template <typename Box> Box* box(QWidget* widget, int spacing) {
    auto* l = new Box(widget);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    return l;
}
} // namespace

QVBoxLayout* column(QWidget* widget, int spacing) {
    return box<QVBoxLayout>(widget, spacing);
}

QHBoxLayout* row(QWidget* widget, int spacing) {
    return box<QHBoxLayout>(widget, spacing);
}

// The new widget owns the layout but has no parent, so the caller must place or delete it.
QWidget* holder(QLayout* layout) {
    auto* widget = new QWidget;
    layout->setContentsMargins(0, 0, 0, 0);
    widget->setLayout(layout);
    return widget;
}

} // namespace Boxes
