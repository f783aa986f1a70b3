/*
 * Measures and paints a small capsule label. One size calculation serves both the size hint and
 * the painting, so the space asked for matches what is drawn. The setters ignore an unchanged
 * value; a new text or symbol goes through a shared refresh of accessibility, layout and pixels,
 * while prominence only changes colours and needs just a repaint.
 */
#include "ui/Pill.h"

#include "ui/Theme.h"
#include "ui/UiAccessibility.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {
constexpr qreal fontSize = 11;
constexpr qreal spacing = 5;
constexpr qreal padH = 8;
constexpr qreal padV = 3;

QFont pillFont() {
    return Theme::font(fontSize, QFont::DemiBold);
}
} // namespace

Pill::Pill(const QString& text, bool prominent, const QString& systemImage, QWidget* parent)
    : QWidget(parent), label(text), isProminent(prominent), symbol(systemImage) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    changedContents();
}

void Pill::setText(const QString& text) {
    if (text == label) return;
    label = text;
    changedContents();
}

void Pill::setProminent(bool prominent) {
    if (prominent == isProminent) return;
    isProminent = prominent;
    update();
}

void Pill::setSystemImage(const QString& systemImage) {
    if (systemImage == symbol) return;
    symbol = systemImage;
    changedContents();
}

// The constructor calls this too, so the accessible text is set from the start. Both contents
// affect the width, so the layout has to be told as well as the pixels.
void Pill::changedContents() {
    UiAccessibility::describe(this, QAccessible::StaticText, label);
    updateGeometry();
    update();
}

// Spacing counts only between a symbol and a text: a text 40 wide with a symbol 12 wide gives 40 +
// 12 + 5 + 2 * 8 = 73.
QSizeF Pill::idealSize(const QString& text, const QString& systemImage) {
    const QFontMetricsF metrics(pillFont());
    qreal width = metrics.horizontalAdvance(text);
    qreal height = metrics.height();
    if (!systemImage.isEmpty()) {
        const QSizeF glyph = Theme::symbolSize(systemImage, fontSize);
        width += glyph.width() + (text.isEmpty() ? 0 : spacing);
        height = qMax(height, glyph.height() * 0.85);
    }
    return QSizeF(width + 2 * padH, height + 2 * padV);
}

QSize Pill::sizeHint() const {
    const QSizeF size = idealSize(label, symbol);
    return QSize(qCeil(size.width()), qCeil(size.height()));
}

void Pill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(Theme::opacity(this));
    const QSizeF ideal = idealSize(label, symbol);
    QRectF capsule(QPointF(0, 0), ideal);
    // The size hint is rounded up to whole pixels, so the widget can be slightly larger than the
    // capsule; centring splits the difference.
    capsule.moveCenter(QRectF(rect()).center());
    QColor fill = isProminent ? Theme::accent() : Theme::secondary().resolved();
    if (!isProminent) fill.setAlphaF(fill.alphaF() * 0.12f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);

    const QColor ink = isProminent ? QColor(Qt::white) : Theme::secondary().resolved();
    qreal x = capsule.left() + padH;
    if (!symbol.isEmpty()) {
        const QSizeF glyph = Theme::symbolSize(symbol, fontSize);
        Theme::drawSymbol(painter, QRectF(x, capsule.top(), glyph.width(), capsule.height()), symbol,
                          fontSize, ink);
        x += glyph.width() + spacing;
    }
    painter.setFont(pillFont());
    painter.setPen(ink);
    // Without the extra 1 the box would be exactly as wide as the measured text, with no slack for
    // rounding.
    painter.drawText(QRectF(x, capsule.top(), capsule.right() - padH - x + 1, capsule.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, label);
}
