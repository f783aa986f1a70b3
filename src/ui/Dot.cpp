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

void Dot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(Theme::opacity(this));
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour.resolved());
    painter.drawEllipse(QRectF(rect()));
}
