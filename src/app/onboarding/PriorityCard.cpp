/*
 * Draws a checkable card with a symbol centred over its title, both measured with the same fonts
 * in sizeHint() and paintEvent(). A click emits its signal but leaves the check state alone, so
 * the look changes only when the owner calls setChecked().
 */
#include "app/onboarding/PriorityCard.h"

#include "ui/ClickCursor.h"
#include "ui/FocusRing.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

PriorityCard::PriorityCard(const QString& symbol, const QString& title) : m_symbol(symbol) {
    setText(title);
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    FocusRing::setShape(this, FocusRing::rounded(12.5));
    // Chosen, it is filled with the accent.
    connect(this, &QAbstractButton::toggled, this, [this](bool on) { FocusRing::setAccentFilled(this, on); });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    clickCursor(this);
}

QSize PriorityCard::sizeHint() const {
    const QFontMetricsF metrics(Theme::font(15, QFont::DemiBold));
    const QSizeF glyph = Theme::symbolSize(m_symbol, 28);
    // The widest part sets the width: a 30 wide glyph over an 80 wide title gives 80 + 26 = 106.
    return QSize(qCeil(qMax(glyph.width(), metrics.horizontalAdvance(text()))) + 26,
                 qCeil(34 + glyph.height() + 13 + metrics.height() + 34));
}

void PriorityCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(Theme::opacity(this) * (isDown() ? 0.8 : 1.0));
    const bool chosen = isChecked();
    // The half-pixel inset keeps the 1 wide outline inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(chosen ? QColor(Theme::accent()) : Theme::surface().resolved());
    painter.setPen(chosen ? QPen(Qt::NoPen) : QPen(Theme::hairline().resolved(), 1));
    painter.drawRoundedRect(box, 12.5, 12.5);
    const QColor ink = chosen ? QColor(Qt::white) : Theme::primary().resolved();
    const QFontMetricsF metrics(Theme::font(15, QFont::DemiBold));
    const QSizeF glyph = Theme::symbolSize(m_symbol, 28);
    // Centres glyph, gap and title as one block. With a glyph 30 high and a line of 18, a height
    // of 129 leaves a top of (129 - 61) / 2 = 34, the margin used in sizeHint().
    const qreal top = (height() - (glyph.height() + 13 + metrics.height())) / 2;
    Theme::drawSymbol(painter, QRectF(0, top, width(), glyph.height()), m_symbol, 28, ink);
    painter.setFont(Theme::font(15, QFont::DemiBold));
    painter.setPen(ink);
    painter.drawText(QRectF(0, top + glyph.height() + 13, width(), metrics.height()), Qt::AlignCenter,
                     text());
}
