/*
 * Draws a bar for each score with the number above it and the run's label below, against grid
 * lines labelled on the right. frame() turns a size into the plot area and the axis top, and the
 * bars and both text rows are placed from it, so they agree for a given size. Both rows pass
 * through placeRow(), which shrinks or thins texts that don't fit. No geometry is stored: each
 * paint works it out again from the current bars.
 */
#include "panels/tools/BenchmarkBarChart.h"

#include "panels/tools/BenchmarkLogic.h"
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

// How a row of texts, one per band, is drawn: at the largest size from `font` down to the axis
// labels' 9 points at which the widest fits its band; when even that is too wide, over every
// `stride`-th band only. A text is never cut.
struct TextRow {
    QFont font;
    qsizetype stride = 1;
    qreal width = 0; // of the widest text
};

qreal widestAt(const QFont& font, const QStringList& texts) {
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    return widest;
}

// Tries the given font, then one scaled to the band, then the smallest with bands skipped. For
// example, an 11 point text 50 wide in a band of 40 would need 11 * 36 / 50 = 7.9 points, so it is
// held at 9.
TextRow fitRow(const QStringList& texts, QFont font, qreal band) {
    const qreal full = widestAt(font, texts);
    if (full + kTextGap <= band) return {font, 1, full};
    const qreal smallest = axisFont().pointSizeF();
    font.setPointSizeF(std::max(smallest, font.pointSizeF() * (band - kTextGap) / full));
    // Measured again because text width does not shrink exactly in step with the point size.
    const qreal scaled = widestAt(font, texts);
    if (scaled + kTextGap <= band) return {font, 1, scaled};
    font.setPointSizeF(smallest);
    const qreal small = widestAt(font, texts);
    // Texts stand a band apart, the end ones moved into the plot by up to half their width.
    const qreal spans = (small + kTextGap) / band;
    // An end text moved inwards comes closer to its neighbour, which the second term allows for.
    // With a band of 20 and texts 36 wide, spans is 2 and the stride is 2.5 rounded up, 3: the
    // first text fills 0 to 40 and the next starts at 50. A stride of 2 would start it at 30, on
    // top of the first.
    return {font, std::max<qsizetype>(1, qCeil(std::max(spans, 1.5 * spans - 0.5))), small};
}

// The row's texts centred over their bands, within the plot.
QList<BenchmarkBarChart::Annotation> placeRow(const QStringList& texts, const QFont& font, const QRectF& plot,
                                              const std::function<qreal(qsizetype)>& top, qreal height) {
    QList<BenchmarkBarChart::Annotation> out;
    if (texts.isEmpty()) return out;
    const qreal band = plot.width() / texts.size();
    const TextRow row = fitRow(texts, font, band);
    // Never wider than the plot, because std::clamp below needs its upper bound to be no less than
    // its lower one.
    const qreal width = std::min(plot.width(), row.stride == 1 ? band : row.width + kTextGap);
    for (qsizetype i = 0; i < texts.size(); i += row.stride) {
        const qreal centre = plot.left() + band * (qreal(i) + 0.5);
        const qreal left = std::clamp(centre - width / 2, plot.left(), plot.right() - width);
        // The index stays that of the bar even when the stride skips some.
        out << BenchmarkBarChart::Annotation{i, texts[i], QRectF(left, top(i), width, height), row.font};
    }
    return out;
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

// A minimum width of 0 lets a layout squeeze the chart; the text rows then thin out.
QSize BenchmarkBarChart::minimumSizeHint() const {
    return {0, 178};
}

// Room for the texts is taken from the size first. At a width of 300 with tick labels up to 24
// wide, the plot gets 270. A widget narrower than its labels gets a plot of width 0, not a
// negative one.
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
    // Bars narrow once a band is smaller than barWidth, so neighbours touch but never overlap.
    const qreal width = std::min(barWidth, band);
    for (qsizetype i = 0; i < m_bars.size(); ++i) {
        // A score of 1500 under an axis top of 2000 fills 0.75 of the plot height. An axis top of
        // 0 would divide by zero, so it gives flat bars.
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
    // Frame carries only the axis top, but the grid also needs the ticks and the step. The highest
    // score must be found just as in frame(), or the lines and the bars would use different
    // scales.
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

    for (const QRectF& bar : barRects(size())) {
        QPainterPath path;
        // Capped at half of each side, so a bar 2 high gets a radius of at most 1.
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

// The box ends 2 above its bar. Over a full-height bar it starts 2 below the widget's top, because
// frame() reserves the text height plus 4. Its height stays that of the full-size font, and the
// bottom alignment in paintEvent() keeps smaller text close to the bar.
QList<BenchmarkBarChart::Annotation> BenchmarkBarChart::scoreAnnotations(const QSizeF& size) const {
    const QList<QRectF> rects = barRects(size);
    QStringList scores;
    for (const Bar& bar : m_bars)
        scores << BenchmarkLogic::wholeNumber(bar.score);
    const qreal height = QFontMetricsF(scoreFont()).height();
    return placeRow(
        scores, scoreFont(), frame(size).plot, [&](qsizetype i) { return rects[i].top() - height - 2; },
        height);
}

// All labels share one top, 4 below the plot; of the 6 that frame() adds to the text height, 2
// remain beneath them.
QList<BenchmarkBarChart::Annotation> BenchmarkBarChart::labelAnnotations(const QSizeF& size) const {
    const QRectF plot = frame(size).plot;
    QStringList labels;
    for (const Bar& bar : m_bars)
        labels << bar.label;
    return placeRow(
        labels, labelFont(), plot, [&](qsizetype) { return plot.bottom() + 4; },
        QFontMetricsF(labelFont()).height());
}
