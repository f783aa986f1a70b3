/*
 * Paints an antialiased circle filling a widget of fixed size; the setters return early on an
 * unchanged value, so repeated calls cost no repaint.
 */
#include "ui/Dot.h"

#include "ui/Theme.h"

#include <QPainter>

Dot::Dot(int diameter, const DynamicColor& colour, QWidget* parent) : QWidget(parent), m_colour(colour) {
    setFixedSize(diameter, diameter);
}

void Dot::setColour(const DynamicColor& colour) {
    if (colour == m_colour) return;
    m_colour = colour;
    update();
}

void Dot::setLit(bool lit) {
    if (lit == m_lit) return;
    m_lit = lit;
    update();
}

void Dot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(Theme::opacity(this));
    // The ellipse touches the widget's edges, so an outline would be cut off there.
    painter.setPen(Qt::NoPen);
    const QRectF r = rect();
    if (m_lit)
        painter.setBrush(Theme::accentGradient(r));
    else
        painter.setBrush(m_colour.resolved());
    painter.drawEllipse(r);
}
