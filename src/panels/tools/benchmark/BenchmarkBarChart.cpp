/*
 * Draws a row of score bars with a grid, a value scale on the right, and a score and a label for
 * each bar. setBars stores the list, and the rest is worked out from it again on demand: frame
 * reserves the plot area, barRects places the bars inside it, and the two annotation methods place
 * the texts around them. Painting uses those same size-taking methods, so what they return for the
 * widget's size is what gets drawn. The minimum size measures the same fonts and texts, so a font
 * changed in one of the helpers changes both.
 */
#include "panels/tools/benchmark/BenchmarkBarChart.h"

#include "panels/tools/benchmark/BenchmarkLogic.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QtMath>

#include <algorithm>
#include <functional>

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

constexpr qreal kTextGap = 4;
// Room between two neighbouring 55-wide bars.
constexpr qreal kBarGap = 8;

// An empty list gives 0, so the caller's fixed gaps still hold when there are no bars.
qreal widestAt(const QFont& font, const QStringList& texts) {
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    return widest;
}

// The row's texts centred over their bands, each in a box as wide as its band.
QList<BenchmarkBarChart::Annotation> placeRow(const QStringList& texts, const QFont& font, const QRectF& plot,
                                              const std::function<qreal(qsizetype)>& top, qreal height) {
    QList<BenchmarkBarChart::Annotation> out;
    // Returns before the width is divided by the number of texts. With four texts over a 400-wide
    // plot, a band is 100 and the third text starts at 200.
    if (texts.isEmpty()) return out;
    const qreal band = plot.width() / qreal(texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i)
        out << BenchmarkBarChart::Annotation{
            i, texts[i], QRectF(plot.left() + band * qreal(i), top(i), band, height), font};
    return out;
}

} // namespace

BenchmarkBarChart::BenchmarkBarChart(QWidget* parent) : QWidget(parent) {
    // Both size hints return the same 178, so a new height has to be changed in all three places.
    setFixedHeight(178);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Overall Score"));
    setAccessibleDescription(QStringLiteral("Run, Score"));
}

void BenchmarkBarChart::setBars(const QList<Bar>& bars) {
    if (bars == m_bars) return;
    m_bars = bars;
    // The minimum width depends on the number of bars and on their texts, so the layout has to ask
    // for it again; update alone would only repaint at the old size.
    updateGeometry();
    update();
}

QSize BenchmarkBarChart::sizeHint() const {
    return {400, 178};
}

QSize BenchmarkBarChart::minimumSizeHint() const {
    // Rounded up so a fraction of a pixel is not lost. Three bars with texts up to 59 wide need 3
    // * 63, or 189, plus the axis column.
    return {qCeil(minimumBand() * qreal(m_bars.size()) + axisWidth()), 178};
}

QStringList BenchmarkBarChart::scoreTexts() const {
    QStringList scores;
    for (const Bar& bar : m_bars)
        scores << BenchmarkLogic::wholeNumber(bar.score);
    return scores;
}

QStringList BenchmarkBarChart::labelTexts() const {
    QStringList labels;
    for (const Bar& bar : m_bars)
        labels << bar.label;
    return labels;
}

qreal BenchmarkBarChart::minimumBand() const {
    // Every bar whole with room beside it, and every score and label whole over and under it.
    return std::max({barWidth + kBarGap, widestAt(scoreFont(), scoreTexts()) + kTextGap,
                     widestAt(labelFont(), labelTexts()) + kTextGap});
}

qreal BenchmarkBarChart::axisWidth() const {
    double highest = 0;
    for (const Bar& bar : m_bars)
        highest = std::max(highest, bar.score);
    // frame and paintEvent build their axis from the same maximum, starting at 0, so the column
    // measured here fits the labels that are painted. The 6 added below is the gap between plot
    // and labels.
    const BenchmarkLogic::ValueAxis axis = BenchmarkLogic::niceAxis(highest);
    const QFontMetricsF axisMetrics(axisFont());
    qreal labelWidth = 0;
    for (double tick : axis.ticks)
        labelWidth =
            std::max(labelWidth, axisMetrics.horizontalAdvance(BenchmarkLogic::tickLabel(tick, axis.step)));
    return labelWidth + 6;
}

BenchmarkBarChart::Frame BenchmarkBarChart::frame(const QSizeF& size) const {
    double highest = 0;
    for (const Bar& bar : m_bars)
        highest = std::max(highest, bar.score);
    const BenchmarkLogic::ValueAxis axis = BenchmarkLogic::niceAxis(highest);
    // A score's box starts its own height plus 2 above its bar, so 4 leaves 2 spare even over a
    // bar of full height. Below, the label starts 4 under the plot, and 6 leaves 2 spare there
    // too.
    const qreal above = QFontMetricsF(scoreFont()).height() + 4;
    const qreal below = QFontMetricsF(labelFont()).height() + 6;
    const QRectF plot(0, above, std::max<qreal>(0, size.width() - axisWidth()),
                      size.height() - above - below);
    return {plot, axis.top};
}

QList<QRectF> BenchmarkBarChart::barRects(const QSizeF& size) const {
    const Frame f = frame(size);
    QList<QRectF> rects;
    if (m_bars.isEmpty()) return rects;
    const qreal band = f.plot.width() / qreal(m_bars.size());
    // In a band narrower than 55 the bar shrinks to the band, so neighbours can touch but not
    // overlap.
    const qreal width = std::min(barWidth, band);
    for (qsizetype i = 0; i < m_bars.size(); ++i) {
        // The share is measured against the axis top, not the highest score: 1200 on an axis up to
        // 1250 fills 0.96 of the plot. A negative score is held at 0 and gives a bar without
        // height.
        const double share = f.top > 0 ? std::clamp(m_bars[i].score / f.top, 0.0, 1.0) : 0.0;
        const qreal height = f.plot.height() * share;
        // The half step puts the bar in the middle of its band. Three bars in a 300-wide plot have
        // centres at 50, 150 and 250.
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
    // Frame carries the axis top but not the ticks, so the axis is built again here from the same
    // maximum.
    const BenchmarkLogic::ValueAxis axis = BenchmarkLogic::niceAxis(highest);

    // Grid lines with their labels on the trailing side.
    p.setFont(axisFont());
    const QFontMetricsF axisMetrics(axisFont());
    for (double tick : axis.ticks) {
        // niceAxis returns a top above 0 even without bars, which makes this division valid. A
        // tick of 250 under a top of 1250 lies a fifth of the way up.
        const qreal y = f.plot.bottom() - f.plot.height() * (tick / axis.top);
        p.setPen(QPen(Theme::hairline().resolved(), 1));
        p.drawLine(QPointF(f.plot.left(), y), QPointF(f.plot.right(), y));
        p.setPen(Theme::secondary().resolved());
        const QRectF label(f.plot.right() + 6, y - axisMetrics.height() / 2, width() - f.plot.right() - 6,
                           axisMetrics.height());
        p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, BenchmarkLogic::tickLabel(tick, axis.step));
    }

    for (const QRectF& bar : barRects(size())) {
        QPainterPath path;
        // The radius may not exceed half of either side, so a bar 4 high gets corners of 2 instead
        // of 6.
        const qreal radius = std::min({cornerRadius, bar.width() / 2, bar.height() / 2});
        path.addRoundedRect(bar, radius, radius);
        p.fillPath(path, Theme::accent());
    }
    p.setPen(Theme::secondary().resolved());
    for (const Annotation& score : scoreAnnotations(size())) {
        p.setFont(score.font);
        p.drawText(score.rect, Qt::AlignHCenter | Qt::AlignBottom, score.text);
    }
    p.setPen(Theme::primary().resolved());
    for (const Annotation& label : labelAnnotations(size())) {
        p.setFont(label.font);
        p.drawText(label.rect, Qt::AlignHCenter | Qt::AlignTop, label.text);
    }
}

QList<BenchmarkBarChart::Annotation> BenchmarkBarChart::scoreAnnotations(const QSizeF& size) const {
    // The rectangles and the score texts both follow the order of m_bars, so one index fits both.
    // Each score rides on its own bar's top.
    const QList<QRectF> rects = barRects(size);
    const qreal height = QFontMetricsF(scoreFont()).height();
    return placeRow(
        scoreTexts(), scoreFont(), frame(size).plot, [&](qsizetype i) { return rects[i].top() - height - 2; },
        height);
}

QList<BenchmarkBarChart::Annotation> BenchmarkBarChart::labelAnnotations(const QSizeF& size) const {
    const QRectF plot = frame(size).plot;
    // The labels share one line under the plot, whatever the heights of their bars.
    return placeRow(
        labelTexts(), labelFont(), plot, [&](qsizetype) { return plot.bottom() + 4; },
        QFontMetricsF(labelFont()).height());
}
