#include "panels/tools/BenchmarkBarChart.h"

#include "panels/tools/BenchmarkLogic.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

QFont axisFont() {
    return Theme::font(9);
}
QFont scoreFont() {
    return Theme::font(11, QFont::DemiBold);
}
QFont labelFont() {
    return Theme::font(11);
}

} // namespace

BenchmarkBarChart::BenchmarkBarChart(QWidget* parent) : QWidget(parent) {
    setFixedHeight(178);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Overall Score"));
    setAccessibleDescription(QStringLiteral("Run, Score"));
}

void BenchmarkBarChart::setBars(const QList<Bar>& bars) {
    if (bars == m_bars) return;
    m_bars = bars;
    update();
}

QSize BenchmarkBarChart::sizeHint() const {
    return {400, 178};
}

QSize BenchmarkBarChart::minimumSizeHint() const {
    return {0, 178};
}

BenchmarkBarChart::Frame BenchmarkBarChart::frame(const QSizeF& size) const {
    double highest = 0;
    for (const Bar& bar : m_bars)
        highest = std::max(highest, bar.score);
    const BenchmarkLogic::ValueAxis axis = BenchmarkLogic::niceAxis(highest);
    const QFontMetricsF axisMetrics(axisFont());
    qreal labelWidth = 0;
    for (double tick : axis.ticks)
        labelWidth =
            std::max(labelWidth, axisMetrics.horizontalAdvance(BenchmarkLogic::tickLabel(tick, axis.step)));
    const qreal above = QFontMetricsF(scoreFont()).height() + 4;
    const qreal below = QFontMetricsF(labelFont()).height() + 6;
    const QRectF plot(0, above, std::max<qreal>(0, size.width() - labelWidth - 6),
                      size.height() - above - below);
    return {plot, axis.top};
}

QList<QRectF> BenchmarkBarChart::barRects(const QSizeF& size) const {
    const Frame f = frame(size);
    QList<QRectF> rects;
    if (m_bars.isEmpty()) return rects;
    const qreal band = f.plot.width() / m_bars.size();
    const qreal width = std::min(barWidth, band);
    for (qsizetype i = 0; i < m_bars.size(); ++i) {
        const double share = f.top > 0 ? std::clamp(m_bars[i].score / f.top, 0.0, 1.0) : 0.0;
        const qreal height = f.plot.height() * share;
        const qreal centre = f.plot.left() + band * (qreal(i) + 0.5);
        rects << QRectF(centre - width / 2, f.plot.bottom() - height, width, height);
    }
    return rects;
}

void BenchmarkBarChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(Theme::opacity(this));
    const Frame f = frame(size());
    double highest = 0;
    for (const Bar& bar : m_bars)
        highest = std::max(highest, bar.score);
    const BenchmarkLogic::ValueAxis axis = BenchmarkLogic::niceAxis(highest);

    // Grid lines with their labels on the trailing side.
    p.setFont(axisFont());
    const QFontMetricsF axisMetrics(axisFont());
    for (double tick : axis.ticks) {
        const qreal y = f.plot.bottom() - f.plot.height() * (tick / axis.top);
        p.setPen(QPen(Theme::hairline().resolved(), 1));
        p.drawLine(QPointF(f.plot.left(), y), QPointF(f.plot.right(), y));
        p.setPen(Theme::secondary().resolved());
        const QRectF label(f.plot.right() + 6, y - axisMetrics.height() / 2, width() - f.plot.right() - 6,
                           axisMetrics.height());
        p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, BenchmarkLogic::tickLabel(tick, axis.step));
    }

    const QList<QRectF> rects = barRects(size());
    const qreal band = m_bars.isEmpty() ? 0 : f.plot.width() / m_bars.size();
    const QFontMetricsF scoreMetrics(scoreFont());
    const QFontMetricsF labelMetrics(labelFont());
    for (qsizetype i = 0; i < rects.size(); ++i) {
        const QRectF& bar = rects[i];
        QPainterPath path;
        const qreal radius = std::min({cornerRadius, bar.width() / 2, bar.height() / 2});
        path.addRoundedRect(bar, radius, radius);
        p.fillPath(path, Theme::accent());

        const QRectF bandRect(f.plot.left() + band * qreal(i), 0, band, height());
        p.setFont(scoreFont());
        p.setPen(Theme::secondary().resolved());
        const QString score =
            scoreMetrics.elidedText(BenchmarkLogic::wholeNumber(m_bars[i].score), Qt::ElideRight, band);
        p.drawText(
            QRectF(bandRect.left(), bar.top() - scoreMetrics.height() - 2, band, scoreMetrics.height()),
            Qt::AlignHCenter | Qt::AlignBottom, score);
        p.setFont(labelFont());
        p.setPen(Theme::primary().resolved());
        const QString label = labelMetrics.elidedText(m_bars[i].label, Qt::ElideRight, band);
        p.drawText(QRectF(bandRect.left(), f.plot.bottom() + 4, band, labelMetrics.height()),
                   Qt::AlignHCenter | Qt::AlignTop, label);
    }
}
