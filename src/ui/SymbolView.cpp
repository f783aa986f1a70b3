/*
 * Paints one symbol through Theme at a size in points. The name and the size decide the size hint,
 * so changing either asks the layout for new geometry as well as a repaint, while a new colour
 * only repaints.
 */
#include "ui/SymbolView.h"

#include "ui/Theme.h"

#include <QPainter>
#include <QtMath>

SymbolView::SymbolView(const QString& systemName, qreal size, const DynamicColor& color, QWidget* parent)
    : QWidget(parent), symbol(systemName), points(size),
      ink(color == DynamicColor() ? Theme::primary() : color) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolView::setSystemName(const QString& name) {
    if (name == symbol) return;
    symbol = name;
    updateGeometry();
    update();
}

void SymbolView::setSymbolSize(qreal size) {
    points = size;
    updateGeometry();
    update();
}

void SymbolView::setColor(const DynamicColor& color) {
    // Views hand their symbol its colour on every refresh; an unchanged one repaints nothing.
    if (color == ink) return;
    ink = color;
    update();
}

QSize SymbolView::sizeHint() const {
    const QSizeF size = Theme::symbolSize(symbol, points);
    // Rounded up so that a fractional size is not cut off: 15.2 asks for 16.
    return QSize(qCeil(size.width()), qCeil(size.height()));
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(Theme::opacity(this));
    // The colour is resolved at each paint and never stored resolved.
    Theme::drawSymbol(painter, rect(), symbol, points, ink.resolved());
}
