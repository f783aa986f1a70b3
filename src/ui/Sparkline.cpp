#include "ui/Sparkline.h"

#include "ui/Theme.h"
#include "ui/UiAccessibility.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <algorithm>
#include <cmath>

Sparkline::Sparkline(QWidget* parent) : QWidget(parent), tint(Theme::accent()) {
    UiAccessibility::hide(this);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

Sparkline::Sparkline(const QList<double>& values, const QColor& color, qint64 cap,
                     std::optional<double> peakValue, bool step, const QList<GridLevel>& grid,
                     QWidget* parent)
    : Sparkline(parent) {
    data = values;
    tint = color;
    capacity = cap;
    fixedPeak = peakValue;
    stepped = step;
    levels = grid;
}

void Sparkline::setValues(const QList<double>& values) {
    if (values == data) return;
    data = values;
    update();
}

void Sparkline::setTint(const QColor& color) {
    tint = color;
    update();
}

void Sparkline::setCapacity(qint64 cap) {
    capacity = cap;
    update();
}

void Sparkline::setFixedPeak(std::optional<double> peakValue) {
    fixedPeak = peakValue;
    update();
}

void Sparkline::setStepped(bool step) {
    stepped = step;
    update();
}

void Sparkline::setGridLevels(const QList<GridLevel>& grid) {
    if (grid == levels) return;
    levels = grid;
    update();
}

double Sparkline::peak(const QList<double>& values, std::optional<double> fixedPeak) {
    if (fixedPeak) return *fixedPeak;
    if (values.isEmpty()) return 1;
    return std::max(1.0, *std::max_element(values.begin(), values.end()));
}

qreal Sparkline::usableHeight(qreal height) {
    return std::max(1.0, height - 1.5);
}

QList<QPointF> Sparkline::points(const QList<double>& values, qint64 capacity,
                                 std::optional<double> fixedPeak, const QSizeF& size) {
    const double top = peak(values, fixedPeak);
    const qreal w = size.width();
    const qreal h = usableHeight(size.height());
    const qreal stride = w / qreal(std::max<qint64>(capacity - 1, 1));
    const qsizetype n = values.size();
    QList<QPointF> out;
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const double r = values[i] / top;
        // NaN and values at or below 0 lie on the bottom line.
        const double drop = !(r > 0) ? 1.0 : 1.0 - std::min(r, 1.0);
        out.append(QPointF(w - stride * qreal(n - 1 - i), topInset + h * drop));
    }
    return out;
}

qreal Sparkline::gridY(qreal fraction, qreal height) {
    return topInset + usableHeight(height) * (1 - fraction);
}

void Sparkline::trace(QPainterPath& path, const QList<QPointF>& points, bool stepped) {
    if (points.size() < 2) return;
    for (qsizetype i = 1; i < points.size(); ++i) {
        const QPointF& p = points[i];
        if (stepped) {
            const qreal y = path.elementCount() > 0 ? path.currentPosition().y() : p.y();
            path.lineTo(p.x(), y);
        }
        path.lineTo(p);
    }
}

void Sparkline::paint(QPainter& painter, const QRectF& bounds) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(bounds.topLeft());
    const QSizeF size = bounds.size();
    const qreal h = usableHeight(size.height());

    if (!levels.isEmpty()) {
        paintGrid(painter, size);
    }

    const QList<QPointF> pts = points(data, capacity, fixedPeak, size);
    if (!pts.isEmpty()) {
        const qreal bottom = topInset + h;
        QLinearGradient gradient(QPointF(size.width() / 2, 0), QPointF(size.width() / 2, size.height()));
        QColor a = tint, b = tint;
        a.setAlphaF(float(tint.alphaF() * 0.22));
        b.setAlphaF(float(tint.alphaF() * 0.02));
        gradient.setColorAt(0, a);
        gradient.setColorAt(1, b);
        QPen pen(tint, 1.5, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
        pen.setMiterLimit(10);
        inBands(painter, pts, size, [&](const QList<QPointF>& part) {
            QPainterPath fill;
            fill.moveTo(part.first().x(), bottom);
            fill.lineTo(part.first());
            trace(fill, part, stepped);
            fill.lineTo(part.last().x(), bottom);
            fill.closeSubpath();
            painter.fillPath(fill, gradient);
            QPainterPath line(part.first());
            trace(line, part, stepped);
            painter.strokePath(line, pen);
        });
    }
    painter.restore();
}

void Sparkline::paintGrid(QPainter& painter, const QSizeF& size) const {
    const QColor lines = Theme::hairline().resolved();
    const QColor labels = Theme::tertiary().resolved();
    auto draw = [&](QPainter& p) {
        QPen dash(lines, 1);
        dash.setDashPattern({2.0, 3.0}); // in units of the pen width, which is 1
        const QFont labelFont = Theme::font(8);
        const QFontMetricsF fm(labelFont);
        p.setFont(labelFont);
        for (const GridLevel& level : levels) {
            const qreal y = gridY(level.fraction, size.height());
            p.setPen(dash);
            p.drawLine(QPointF(0, y), QPointF(size.width(), y));
            p.setPen(labels);
            p.drawText(QPointF(0, y + 1 + fm.ascent()), level.label);
        }
    };
    // Dashing the lines and shaping the labels cost more than the trend's own fill, and the grid
    // stays put while the trend moves every second. Kept as pixels, it is laid on as it was
    // drawn: the same coverage over the same background, so only where the painter draws 1:1 on
    // whole pixels and at full strength; anywhere else it is drawn afresh.
    const QTransform& device = painter.deviceTransform();
    const bool whole = device.type() <= QTransform::TxTranslate && device.dx() == std::round(device.dx()) &&
                       device.dy() == std::round(device.dy());
    const QSize pixels = size.toSize();
    if (!whole || painter.opacity() != 1.0 || QSizeF(pixels) != size) {
        draw(painter);
        return;
    }
    if (drawnGrid.size != pixels || drawnGrid.levels != levels || drawnGrid.lines != lines.rgba() ||
        drawnGrid.labels != labels.rgba()) {
        QPixmap grid(pixels);
        grid.fill(Qt::transparent);
        QPainter p(&grid);
        p.setRenderHints(painter.renderHints());
        draw(p);
        p.end();
        drawnGrid = DrawnGrid{pixels, levels, lines.rgba(), labels.rgba(), grid};
    }
    painter.drawPixmap(0, 0, drawnGrid.pixels);
}

void Sparkline::inBands(QPainter& painter, const QList<QPointF>& pts, const QSizeF& size,
                        const std::function<void(const QList<QPointF>&)>& draw) {
    // A long thin shape in one piece costs the rasterizer several times what it costs in
    // pieces. So the area and the line are drawn in vertical bands of about eight points (a
    // dozen measured slower),
    // each from the points that reach a few pixels beyond the band on either side and clipped
    // to it: every edge, join and cap that touches a band's pixels is the one of the whole
    // history, so the pixels are the same as those of one fill and one stroke.
    constexpr qsizetype pointsPerBand = 8;
    constexpr qreal reach = 3; // beyond the pen's half width and its antialiasing
    constexpr int margin = 4;  // the pen's reach beyond the view's edges
    const qsizetype n = pts.size();
    const qreal width = size.width();
    const int bands = int(std::clamp<qsizetype>((n + pointsPerBand - 1) / pointsPerBand, 1,
                                                std::max<qsizetype>(1, qsizetype(width / 8))));
    if (bands == 1) {
        draw(pts);
        return;
    }
    const int top = -margin;
    const int height = qCeil(size.height()) + 2 * margin;
    qsizetype first = 0;
    for (int band = 0; band < bands; ++band) {
        // Whole pixels, so that each pixel lies in exactly one band; the outer bands reach past
        // the view's edges, where the oldest and the newest point lie.
        const int left = band == 0 ? -margin : int(std::floor(width * band / bands));
        const int right =
            band == bands - 1 ? qCeil(width) + margin : int(std::floor(width * (band + 1) / bands));
        while (first + 1 < n && pts[first + 1].x() <= left - reach)
            ++first;
        qsizetype last = first;
        while (last + 1 < n && pts[last].x() < right + reach)
            ++last;
        painter.save();
        painter.setClipRect(QRect(left, top, right - left, height), Qt::IntersectClip);
        draw(pts.mid(first, last - first + 1));
        painter.restore();
    }
}

void Sparkline::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(Theme::opacity(this));
    paint(painter, rect());
}
