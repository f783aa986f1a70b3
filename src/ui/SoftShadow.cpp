#include "ui/SoftShadow.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QtMath>
#include <algorithm>
#include <qdrawutil.h>
#include <vector>

namespace {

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

// A blurred rounded rectangle, small enough to be stretched as a nine-patch. Its straight edges
// reach at least the blur's spread past each corner, so the middle row and column that the
// stretch repeats are as dense as a long edge (a square corner would otherwise blur away to
// almost nothing).
QPixmap shadowPatch(int radius, int blur, qreal dpr, QRgb colour, int& margin) {
    const int spread = 2 * blur; // room the blur needs around the shape
    margin = std::max(radius, spread) + spread;
    const QString key =
        QStringLiteral("zenlar-soft-shadow-%1-%2-%3-%4").arg(radius).arg(blur).arg(dpr).arg(colour, 0, 16);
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
        p.drawRoundedRect(QRectF(spread, spread, side - 2 * spread, side - 2 * spread), radius, radius);
    }
    boxBlur(image, qMax(1, qRound(blur / 2.0 * dpr)));
    if (qRgb(qRed(colour), qGreen(colour), qBlue(colour)) != qRgb(0, 0, 0)) {
        QPainter tint(&image);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(image.rect(), QColor(colour));
    }
    patch = QPixmap::fromImage(image);
    patch.setDevicePixelRatio(dpr);
    QPixmapCache::insert(key, patch);
    return patch;
}

} // namespace

void paintSoftShadow(QPainter& painter, const QRectF& shape, qreal cornerRadius, int blur, qreal drop,
                     qreal alpha, const QColor& colour, const QRegion& covered) {
    int margin = 0;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap patch = shadowPatch(qRound(cornerRadius), blur, dpr, colour.rgb(), margin);
    const int spread = 2 * blur;
    const QRectF area = shape.translated(0, drop).adjusted(-spread, -spread, spread, spread);
    painter.save();
    painter.setOpacity(painter.opacity() * alpha);
    const QRect target = area.toAlignedRect();
    // A shape smaller than the patch's corners shrinks them instead of overlapping them.
    const int fit = std::min({margin, target.width() / 2, target.height() / 2});
    const auto draw = [&] {
        qDrawBorderPixmap(&painter, target, QMargins(fit, fit, fit, fit), patch,
                          QRect(QPoint(0, 0), patch.deviceIndependentSize().toSize()),
                          QMargins(margin, margin, margin, margin));
    };
    // The stretched middle is most of the pixels, and under an opaque shape none of them
    // shows: then the rim is drawn in four bands whose edges are the pieces' own, so no piece
    // is cut and each pixel drawn is the one the whole draw gives.
    const QRect middle = target.adjusted(fit, fit, -fit, -fit);
    if (middle.isEmpty() || !QRegion(middle).subtracted(covered).isEmpty()) {
        draw();
    } else {
        const QRect bands[] = {
            QRect(target.left(), target.top(), target.width(), middle.top() - target.top()),
            QRect(target.left(), middle.bottom() + 1, target.width(), target.bottom() - middle.bottom()),
            QRect(target.left(), middle.top(), middle.left() - target.left(), middle.height()),
            QRect(middle.right() + 1, middle.top(), target.right() - middle.right(), middle.height()),
        };
        for (const QRect& band : bands) {
            painter.save();
            painter.setClipRect(band, Qt::IntersectClip);
            draw();
            painter.restore();
        }
    }
    painter.restore();
}
