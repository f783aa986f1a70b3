/*
 * Paints the accent plate, its shadow and the symbol where the glyph place holder lies, and
 * nothing while there is none.
 */
#include "app/onboarding/WelcomePage.h"

#include "ui/SoftShadow.h"
#include "ui/Theme.h"

#include <QPainter>

void WelcomePage::paintEvent(QPaintEvent*) {
    if (!glyph) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(Theme::opacity(this));
    // The geometry is in the parent's coordinates, so the place holder must be a direct child.
    const QRectF shape(glyph->geometry());
    paintSoftShadow(painter, shape, 21, 18, 8, 0.25, Theme::accent());
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::accent());
    painter.drawRoundedRect(shape, 21, 21);
    Theme::drawSymbol(painter, shape, QStringLiteral("wand.and.stars"), 38, QColor(Qt::white));
}
