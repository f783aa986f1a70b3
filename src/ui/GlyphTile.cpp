/*
 * Draws a square symbol tile, as a widget of its own or straight into another painter. The static
 * paint() does the drawing with the proportions from geometry(), so both routes give the same
 * tile. A new name or size is stored and asks for a repaint.
 */
#include "ui/GlyphTile.h"

#include "ui/Theme.h"
#include "ui/UiAccessibility.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

GlyphTile::GlyphTile(const QString& systemName, qreal size, bool active, bool prominent, QWidget* parent)
    : QWidget(parent), symbol(systemName), edge(size), isActive(active), isProminent(prominent) {
    UiAccessibility::hide(this);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setTileSize(size);
}

// The corner radius stays the same at every size while the rest scales: a size of 50 gives a
// symbol of 22 and a highlight centred at (12, 11) with radius 45.
GlyphTile::Geometry GlyphTile::geometry(qreal size) {
    return Geometry{size, 10, 0.44 * size, QPointF(0.24 * size, 0.22 * size), 0.9 * size};
}

void GlyphTile::setSystemName(const QString& name) {
    symbol = name;
    update();
}

void GlyphTile::setTileSize(qreal size) {
    edge = size;
    setFixedSize(qCeil(size), qCeil(size));
    update();
}

QSize GlyphTile::sizeHint() const {
    return QSize(qCeil(edge), qCeil(edge));
}

void GlyphTile::paint(QPainter& painter, const QPointF& origin, qreal size, const QString& systemName) {
    const Geometry g = geometry(size);
    const QRectF frame(origin, QSizeF(size, size));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::accentGradient(frame));
    painter.drawRoundedRect(frame, g.cornerRadius, g.cornerRadius);

    // The highlight covers the whole square frame, not only the rounded shape.
    QRadialGradient highlight(origin + g.highlightCenter, g.highlightRadius);
    highlight.setColorAt(0, QColor(255, 255, 255, 128));
    highlight.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillRect(frame, highlight);

    // The faint dark copy, one unit lower, comes first so that the white symbol covers all but its
    // shadow.
    Theme::drawSymbol(painter, frame.translated(0, 1), systemName, g.symbolSize, QColor(0, 0, 0, 38));
    Theme::drawSymbol(painter, frame, systemName, g.symbolSize, QColor(Qt::white));
    painter.restore();
}

void GlyphTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(Theme::opacity(this));
    // The widget's size is rounded up to whole units, so a fractional edge is centred: 41.5 in a
    // widget of 42 starts at 0.25.
    paint(painter, QRectF(rect()).center() - QPointF(edge / 2, edge / 2), edge, symbol);
}
