#include "ui/Sparkline.h"

#include "ui/Theme.h"
#include "ui/UiAccessibility.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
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
        QPen dash(Theme::hairline().resolved(), 1);
        dash.setDashPattern({2.0, 3.0}); // in units of the pen width, which is 1
        const QFont labelFont = Theme::font(8);
        const QFontMetricsF fm(labelFont);
        for (const GridLevel& level : levels) {
            const qreal y = gridY(level.fraction, size.height());
            painter.setPen(dash);
            painter.drawLine(QPointF(0, y), QPointF(size.width(), y));
            painter.setFont(labelFont);
            painter.setPen(Theme::tertiary().resolved());
            painter.drawText(QPointF(0, y + 1 + fm.ascent()), level.label);
        }
    }

    const QList<QPointF> pts = points(data, capacity, fixedPeak, size);
    if (!pts.isEmpty()) {
        const qreal bottom = topInset + h;
        QPainterPath fill;
        fill.moveTo(pts.first().x(), bottom);
        fill.lineTo(pts.first());
        trace(fill, pts, stepped);
        fill.lineTo(pts.last().x(), bottom);
        fill.closeSubpath();
        QLinearGradient gradient(QPointF(size.width() / 2, 0), QPointF(size.width() / 2, size.height()));
        QColor a = tint, b = tint;
        a.setAlphaF(float(tint.alphaF() * 0.22));
        b.setAlphaF(float(tint.alphaF() * 0.02));
        gradient.setColorAt(0, a);
        gradient.setColorAt(1, b);
        painter.fillPath(fill, gradient);

        QPainterPath line(pts.first());
        trace(line, pts, stepped);
        QPen pen(tint, 1.5, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
        pen.setMiterLimit(10);
        painter.strokePath(line, pen);
    }
    painter.restore();
}

void Sparkline::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(Theme::opacity(this));
    paint(painter, rect());
}
