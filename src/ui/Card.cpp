#include "ui/Card.h"

#include "ui/Theme.h"

#include <QCoreApplication>
#include <QMoveEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QResizeEvent>
#include <QtMath>
#include <qdrawutil.h>

namespace {
constexpr qreal shadowAlpha = 0.05;
constexpr int blurRadius = 8; // the design's blur radius; the gaussian's sigma is half of it
constexpr int shadowDrop = 2;
constexpr int spread = 2 * blurRadius; // room the blur needs around the shape

// Three box blurs approximate a gaussian; applied to the alpha of a premultiplied black image.
void boxBlur(QImage& image, int radius) {
    const int w = image.width(), h = image.height();
    std::vector<int> line(std::max(w, h));
    auto pass = [&](bool horizontal) {
        const int outer = horizontal ? h : w, inner = horizontal ? w : h;
        for (int o = 0; o < outer; ++o) {
            auto at = [&](int i) -> QRgb& {
                auto* row = reinterpret_cast<QRgb*>(image.scanLine(horizontal ? o : i));
                return row[horizontal ? i : o];
            };
            for (int i = 0; i < inner; ++i)
                line[i] = qAlpha(at(i));
            int sum = 0;
            for (int i = -radius; i <= radius; ++i)
                sum += (i >= 0 && i < inner) ? line[i] : 0;
            for (int i = 0; i < inner; ++i) {
                at(i) = qRgba(0, 0, 0, sum / (2 * radius + 1));
                const int out = i - radius, in = i + radius + 1;
                if (out >= 0) sum -= line[out];
                if (in < inner) sum += line[in];
            }
        }
    };
    for (int k = 0; k < 3; ++k) {
        pass(true);
        pass(false);
    }
}

// A blurred rounded rectangle, small enough to be stretched as a nine-patch.
QPixmap shadowPatch(qreal dpr, int& margin) {
    margin = int(Card::cornerRadius) + spread;
    const QString key = QStringLiteral("zenlar-card-shadow-%1").arg(dpr);
    QPixmap patch;
    if (QPixmapCache::find(key, &patch)) return patch;
    const int side = 2 * margin + 2;
    QImage image(qCeil(side * dpr), qCeil(side * dpr), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 255));
        p.drawRoundedRect(QRectF(spread, spread, side - 2 * spread, side - 2 * spread), Card::cornerRadius,
                          Card::cornerRadius);
    }
    boxBlur(image, qMax(1, qRound(blurRadius / 2.0 * dpr)));
    patch = QPixmap::fromImage(image);
    patch.setDevicePixelRatio(dpr);
    QPixmapCache::insert(key, patch);
    return patch;
}

QRect shadowArea(const QRect& cardGeometry) {
    return cardGeometry.marginsAdded(Card::shadowOutsets());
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
        for (QObject* child : host->children()) {
            auto* card = qobject_cast<Card*>(child);
            if (!card || card->isHidden() || !card->isVisibleTo(host)) continue;
            Card::paintShadow(painter, QRectF(card->geometry()), Theme::opacity(card));
        }
        return true;
    }

private:
    bool painting = false;
};
} // namespace

Card::Card(qreal padding, QWidget* parent) : QWidget(parent), pad(padding) {
    setPadding(padding);
    CardShadows::attach(parentWidget());
}

void Card::setPadding(qreal padding) {
    pad = padding;
    const int p = qRound(padding);
    setContentsMargins(p, p, p, p);
}

QMargins Card::shadowOutsets() {
    // Beyond two sigma the 5 % shadow is below one step of 8-bit colour.
    return QMargins(blurRadius, blurRadius - shadowDrop, blurRadius, blurRadius + shadowDrop);
}

void Card::paintShadow(QPainter& painter, const QRectF& cardRect, qreal opacity) {
    int margin = 0;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap patch = shadowPatch(dpr, margin);
    const QRectF area = cardRect.translated(0, shadowDrop).adjusted(-spread, -spread, spread, spread);
    painter.save();
    painter.setOpacity(painter.opacity() * opacity * shadowAlpha);
    const QMargins nine(margin, margin, margin, margin);
    qDrawBorderPixmap(&painter, area.toAlignedRect(), nine, patch,
                      QRect(QPoint(0, 0), patch.deviceIndependentSize().toSize()), nine);
    painter.restore();
}

void Card::paintSurface(QPainter& painter, const QRectF& cardRect, qreal opacity) {
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(cardRect, cornerRadius, cornerRadius);
    painter.fillPath(shape, Theme::surface().resolved());
    // The border lies entirely inside the edge.
    QPainterPath border;
    border.addRoundedRect(cardRect.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
    painter.strokePath(border, QPen(Theme::hairline().resolved(), 1));
    painter.restore();
}

void Card::paint(QPainter& painter, const QRectF& cardRect, qreal opacity) {
    paintShadow(painter, cardRect, opacity);
    paintSurface(painter, cardRect, opacity);
}

void Card::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintSurface(painter, QRectF(rect()), Theme::opacity(this));
}

bool Card::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
        CardShadows::attach(parentWidget());
        refreshShadow();
        break;
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::DynamicPropertyChange: // a fade
        refreshShadow();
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
    if (!host) return;
    QRegion dirty(shadowArea(geometry()));
    if (previousGeometry.isValid()) dirty += shadowArea(previousGeometry);
    host->update(dirty);
}
