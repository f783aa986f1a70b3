/*
 * Draws a thin rule by filling the whole widget: the constructor fixes the thickness at 1 and lets
 * the length expand, so painting needs no orientation, and a new opacity just schedules a repaint.
 */
#include "ui/Divider.h"

#include "ui/Theme.h"

#include <QPainter>

Divider::Divider(Qt::Orientation orientation, QWidget* parent) : QWidget(parent), m_orientation(orientation) {
    if (orientation == Qt::Horizontal) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(1);
    } else {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        setFixedWidth(1);
    }
}

void Divider::setLineOpacity(qreal opacity) {
    if (qFuzzyCompare(opacity, m_opacity)) return;
    m_opacity = opacity;
    update();
}

QSize Divider::sizeHint() const {
    return QSize(1, 1);
}

void Divider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The two factors multiply: 0.5 here where Theme::opacity gives 0.5 paints at 0.25.
    painter.setOpacity(m_opacity * Theme::opacity(this));
    painter.fillRect(rect(), Theme::hairline().resolved());
}
