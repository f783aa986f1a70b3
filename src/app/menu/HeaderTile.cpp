/*
 * Paints a rounded, gradient-filled tile with a white symbol in it, the whole faded by the opacity
 * the theme gives for the widget.
 */
#include "app/menu/HeaderTile.h"

#include "ui/Theme.h"

#include <QPainter>

void HeaderTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(Theme::opacity(this));
    const QRectF box(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::accentGradient(box));
    painter.drawRoundedRect(box, 6, 6);
    Theme::drawSymbol(painter, box, QStringLiteral("slider.horizontal.3"), 11, QColor(Qt::white));
}
