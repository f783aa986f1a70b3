/*
 * Shows a bare symbol as a button, sized by the symbol and dimmed while pressed.
 */
#include "panels/tweaks/SymbolButton.h"

#include "ui/ClickCursor.h"
#include "ui/Theme.h"

#include <QPainter>

SymbolButton::SymbolButton(const QString& systemName, qreal size, const DynamicColor& color, QWidget* parent)
    : QAbstractButton(parent), m_symbol(systemName), m_size(size), m_color(color) {
    // Tab can reach the button, but a click doesn't move the keyboard focus to it.
    setFocusPolicy(Qt::TabFocus);
    clickCursor(this);
}

void SymbolButton::setSymbol(const QString& systemName, const DynamicColor& color) {
    if (systemName == m_symbol && color == m_color) return;
    m_symbol = systemName;
    m_color = color;
    // The size hint depends on the symbol, so the layout must ask again; a repaint alone would
    // keep the old size.
    updateGeometry();
    update();
}

QSize SymbolButton::sizeHint() const {
    const QSizeF size = Theme::symbolSize(m_symbol, m_size);
    // Rounded up so the symbol isn't clipped: 13.2 wide asks for 14.
    return QSize(qCeil(size.width()), qCeil(size.height()));
}

void SymbolButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The press multiplies the theme's opacity, so 0.5 becomes 0.3 while held down.
    painter.setOpacity(Theme::opacity(this) * (isDown() ? 0.6 : 1.0));
    Theme::drawSymbol(painter, rect(), m_symbol, m_size, m_color.resolved());
}
