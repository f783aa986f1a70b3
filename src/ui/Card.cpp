#include "ui/Card.h"

#include "ui/KeyboardFocus.h"
#include "ui/SoftShadow.h"
#include "ui/Theme.h"

#include <QCoreApplication>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QtMath>
#include <algorithm>

namespace {
constexpr qreal shadowAlpha = 0.05;
constexpr int blurRadius = 8; // the design's blur radius; the gaussian's sigma is half of it
constexpr int shadowDrop = 2;

QRect shadowArea(const QRect& cardGeometry) {
    return cardGeometry.marginsAdded(Card::shadowOutsets());
}

// What the card's surface, painted after its shadow, hides: all of the card clear of its
// rounded corners and its hairline border when the card is opaque and at full strength,
// else nothing.
QRegion covered(const Card* card) {
    if (Theme::surface().resolved().alpha() != 255 || Theme::opacity(card) < 1.0) return QRegion();
    const int inset = qCeil(Card::cornerRadius);
    const QRect box = card->geometry();
    return QRegion(box.adjusted(inset, 1, -inset, -1)) + QRegion(box.adjusted(1, inset, -1, -inset));
}

// Paints the shadows of a widget's card children right after the widget has painted itself.
class CardShadows : public QObject {
public:
    explicit CardShadows(QWidget* host) : QObject(host) {
        setObjectName(QStringLiteral("zenlarCardShadows"));
        host->installEventFilter(this);
    }

    static void attach(QWidget* host) {
        if (host &&
            !host->findChild<CardShadows*>(QStringLiteral("zenlarCardShadows"), Qt::FindDirectChildrenOnly))
            new CardShadows(host);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || painting) return false;
        auto* host = static_cast<QWidget*>(watched);
        painting = true;
        // The host's own painting first, through its other filters too (a scroll area paints
        // its viewport from a filter).
        QCoreApplication::sendEvent(host, event);
        painting = false;
        QPainter painter(host);
        const QRegion& dirty = static_cast<QPaintEvent*>(event)->region();
        for (QObject* child : host->children()) {
            auto* card = qobject_cast<Card*>(child);
            if (!card || card->look() == Card::Look::flat || card->isHidden() || !card->isVisibleTo(host))
                continue;
            // A shadow outside what is being repainted would draw nothing, and one under an
            // opaque card at full strength would be covered by the card's own surface. Only the
            // part of the repaint that the shadow can reach counts: a sibling repainted in the
            // same pass does not make this card's shadow needed.
            const QRegion reached = dirty.intersected(shadowArea(card->geometry()));
            const QRegion hidden = covered(card);
            if (reached.isEmpty() || reached.subtracted(hidden).isEmpty()) continue;
            Card::paintShadow(painter, QRectF(card->geometry()), Theme::opacity(card), hidden);
        }
        return true;
    }

private:
    bool painting = false;
};
} // namespace

Card::Card(qreal padding, QWidget* parent) : QWidget(parent) {
    KeyboardFocus::setRow(this);
    setPadding(padding);
    CardShadows::attach(parentWidget());
}

Card::Card(qreal vertical, qreal horizontal, Look look, QWidget* parent) : QWidget(parent), m_look(look) {
    const int v = qRound(vertical);
    const int h = qRound(horizontal);
    setContentsMargins(h, v, h, v);
    KeyboardFocus::setRow(this);
    if (m_look == Look::raised) CardShadows::attach(parentWidget());
}

void Card::setPadding(qreal padding) {
    const int p = qRound(padding);
    setContentsMargins(p, p, p, p);
}

QMargins Card::shadowOutsets() {
    // Beyond two sigma the 5 % shadow is below one step of 8-bit colour.
    return QMargins(blurRadius, blurRadius - shadowDrop, blurRadius, blurRadius + shadowDrop);
}

void Card::paintShadow(QPainter& painter, const QRectF& cardRect, qreal opacity, const QRegion& covered) {
    paintSoftShadow(painter, cardRect, cornerRadius, blurRadius, shadowDrop, opacity * shadowAlpha, Qt::black,
                    covered);
}

namespace {
void strokeInPieces(QPainter& painter, const QPainterPath& border, const QPen& pen, const QRect& box,
                    const QRegion& dirty) {
    // The rasterizer hands a long hairline's pixels to the blender a few hundred at a time, and
    // from about a hundred on it splits each batch over the shared thread pool: a card's border
    // cost more in waking threads than in drawing. Clipped to pieces of its edge, each stroke
    // hands on only its piece's pixels. The pieces cut only the straight edges, crosswise, so
    // every pixel is drawn by the same line as in one stroke and comes out the same; each
    // corner's arc lies whole in one piece.
    constexpr int run = 40; // pixels of edge per piece
    const int corner = qCeil(Card::cornerRadius) + 2;
    const int edge = 2; // the hairline and its antialiasing
    if (box.width() <= 2 * corner + run && box.height() <= 2 * corner + run) {
        if (dirty.isEmpty() || dirty.intersects(box)) painter.strokePath(border, pen);
        return;
    }
    auto stroke = [&](const QRect& piece) {
        // A repaint of what lies inside the card (a value, a trend) reaches no piece at all.
        if (piece.isEmpty() || (!dirty.isEmpty() && !dirty.intersects(piece))) return;
        painter.save();
        painter.setClipRect(piece, Qt::IntersectClip);
        painter.strokePath(border, pen);
        painter.restore();
    };
    const int l = box.left(), t = box.top(), w = box.width(), h = box.height();
    const int cw = std::min(corner, w / 2), ch = std::min(corner, h / 2);
    // The four corners, each with its arc.
    stroke(QRect(l, t, cw, ch));
    stroke(QRect(l + w - cw, t, cw, ch));
    stroke(QRect(l, t + h - ch, cw, ch));
    stroke(QRect(l + w - cw, t + h - ch, cw, ch));
    // The straight edges between them, in runs.
    for (int x = l + cw; x < l + w - cw; x += run) {
        const int width = std::min(run, l + w - cw - x);
        stroke(QRect(x, t, width, edge));
        stroke(QRect(x, t + h - edge, width, edge));
    }
    for (int y = t + ch; y < t + h - ch; y += run) {
        const int height = std::min(run, t + h - ch - y);
        stroke(QRect(l, y, edge, height));
        stroke(QRect(l + w - edge, y, edge, height));
    }
}
} // namespace

void Card::paintSurface(QPainter& painter, const QRectF& cardRect, qreal opacity, const QRegion& dirty) {
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(cardRect, cornerRadius, cornerRadius);
    painter.fillPath(shape, Theme::surface().resolved());
    // The border lies entirely inside the edge.
    QPainterPath border;
    border.addRoundedRect(cardRect.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
    strokeInPieces(painter, border, QPen(Theme::hairline().resolved(), 1), cardRect.toAlignedRect(), dirty);
    painter.restore();
}

void Card::paint(QPainter& painter, const QRectF& cardRect, qreal opacity) {
    paintShadow(painter, cardRect, opacity);
    paintSurface(painter, cardRect, opacity);
}

void Card::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (m_look == Look::flat) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(Theme::opacity(this));
        painter.setBrush(Theme::surface().resolved());
        painter.setPen(QPen(Theme::hairline().resolved(), 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), flatCornerRadius - 0.5,
                                flatCornerRadius - 0.5);
        return;
    }
    paintSurface(painter, QRectF(rect()), Theme::opacity(this), event->region());
}

bool Card::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
        if (m_look == Look::raised) CardShadows::attach(parentWidget());
        refreshShadow();
        break;
    case QEvent::Show:
    case QEvent::Hide:
        refreshShadow();
        break;
    case QEvent::DynamicPropertyChange:
        // A fade; other properties (what assistive technology reads) leave the shadow as it is.
        if (Theme::isOpacityChange(event)) refreshShadow();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void Card::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    refreshShadow(QRect(event->oldPos(), size()));
}

void Card::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refreshShadow(QRect(pos(), event->oldSize()));
}

void Card::refreshShadow(const QRect& previousGeometry) {
    QWidget* host = parentWidget();
    if (!host || m_look == Look::flat) return;
    QRegion dirty(shadowArea(geometry()));
    if (previousGeometry.isValid()) dirty += shadowArea(previousGeometry);
    host->update(dirty);
}
