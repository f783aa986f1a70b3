/*
 * Plots benchmark records as a line with two kinds of markers over a date axis and a score axis.
 * The constructor builds the chart once; after that setRecords replaces the points and both
 * scales, and applyAppearance sets the colours again whenever the appearance changes. The x values
 * are milliseconds since the epoch throughout, for points, date marks and range alike. m_from and
 * m_to keep the unpadded date range, from which fitDateRange works out the visible one each time
 * the plot area changes.
 */
#include "panels/tools/benchmark/BenchmarkTimeline.h"

#include "panels/tools/benchmark/BenchmarkLogic.h"
#include "platform/Appearance.h"
#include "ui/Theme.h"

#include <QCategoryAxis>
#include <QChart>
#include <QGraphicsLayout>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>
#include <cmath>

namespace {

// Symbol sizes are areas: a circle of 26 and a diamond of 44 square points. The chart takes a
// marker's size as its width across: the circle's diameter, the diamond's diagonal (a square of
// side sqrt(44) standing on a corner).
const qreal kCircle = 2 * std::sqrt(26 / M_PI);
const qreal kDiamond = std::sqrt(2 * 44.0);

} // namespace

BenchmarkTimeline::BenchmarkTimeline(const DateTexts& dates, QWidget* parent)
    : QChartView(parent), m_dates(dates) {
    setFixedHeight(160);
    setMinimumWidth(0);
    // A picture, no Tab stop.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(QStringLiteral("background: transparent"));
    setAccessibleName(QStringLiteral("Timeline"));
    setAccessibleDescription(QStringLiteral("Date, Score"));

    auto* chart = new QChart;
    chart->setBackgroundVisible(false);
    chart->setPlotAreaBackgroundVisible(false);
    chart->legend()->hide();
    chart->setMargins(QMargins(0, 4, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setAnimationOptions(QChart::NoAnimation);

    // The chart takes ownership of the series and axes added to it, so the members are plain
    // pointers that are not deleted here.
    m_line = new QLineSeries;
    m_scheduled = new QScatterSeries;
    m_scheduled->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    m_scheduled->setMarkerSize(kCircle);
    m_manual = new QScatterSeries;
    m_manual->setMarkerShape(QScatterSeries::MarkerShapeRotatedRectangle);
    m_manual->setMarkerSize(kDiamond);
    for (QAbstractSeries* series :
         {static_cast<QAbstractSeries*>(m_line), static_cast<QAbstractSeries*>(m_scheduled),
          static_cast<QAbstractSeries*>(m_manual)})
        chart->addSeries(series);

    m_x = new QCategoryAxis;
    // Puts a label at its mark's own position; by default it would stand in the middle of the
    // stretch between two marks.
    m_x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_y = new QValueAxis;
    for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(m_x), static_cast<QAbstractAxis*>(m_y)}) {
        axis->setLabelsFont(Theme::font(9));
        axis->setLineVisible(false);
        axis->setTitleVisible(false);
    }
    chart->addAxis(m_x, Qt::AlignBottom);
    chart->addAxis(m_y, Qt::AlignRight);
    // Series and axes must already belong to the chart before they are attached. Sharing both axes
    // keeps the markers on the line.
    for (QAbstractSeries* series : chart->series()) {
        series->attachAxis(m_x);
        series->attachAxis(m_y);
    }
    setChart(chart);
    // The padding depends on the plot's width in pixels, which changes with the layout and with
    // resizing, so the range has to be fitted again each time.
    connect(chart, &QChart::plotAreaChanged, this, &BenchmarkTimeline::fitDateRange);
    // The signal reports later changes only, so the first colours are set by this direct call.
    applyAppearance();
    connect(&Appearance::notifier(), &Appearance::changed, this, &BenchmarkTimeline::applyAppearance);
}

void BenchmarkTimeline::setRecords(const QList<BenchmarkRecord>& records) {
    // An empty first list equals the empty m_records, so the points are checked as well; otherwise
    // that call would return before the score axis is set up.
    if (records == m_records && !m_line->points().isEmpty()) return;
    m_records = records;
    QList<QPointF> line, scheduled, manual;
    double highest = 0;
    for (const BenchmarkRecord& r : records) {
        const QPointF point(double(r.date.toMSecsSinceEpoch()), overallScore(r));
        line << point;
        (r.trigger == BenchmarkRecord::Trigger::scheduled ? scheduled : manual) << point;
        // A score that is not finite is kept out of the maximum, where an infinite one would make
        // niceAxis fall back to the axis 0 to 1.
        if (std::isfinite(point.y())) highest = std::max(highest, point.y());
    }
    m_line->replace(line);
    m_scheduled->replace(scheduled);
    m_manual->replace(manual);

    const BenchmarkLogic::ValueAxis values = BenchmarkLogic::niceAxis(highest);
    m_y->setRange(0, values.top);
    // The count includes both ends: 0 to 1250 in steps of 250 has six ticks, and even spacing puts
    // them on the round values.
    m_y->setTickCount(int(values.ticks.size()));
    // The step's own label shows how many decimals the axis needs. "2.5" has its point at index 1
    // of 3 characters, which leaves one decimal and the format "%.1f"; "250" has no point and
    // gives "%.0f".
    const QString sample = BenchmarkLogic::tickLabel(values.step, values.step);
    const qsizetype point = sample.indexOf(QLatin1Char('.'));
    m_y->setLabelFormat(QStringLiteral("%.") + QString::number(point < 0 ? 0 : sample.size() - point - 1) +
                        QStringLiteral("f"));

    for (const QString& label : m_x->categoriesLabels())
        m_x->remove(label);
    // Clearing the range makes fitDateRange do nothing while there are no records, even if the
    // plot area changes.
    m_from = m_to = QDateTime();
    if (records.isEmpty()) return;
    // The ends are the first and last records, not the earliest and latest found by searching, so
    // the records need to be in date order or points could fall outside the range.
    const BenchmarkLogic::DateAxis dates =
        BenchmarkLogic::dateAxis(records.first().date, records.last().date, m_dates.zone());
    m_from = dates.from;
    m_to = dates.to;
    fitDateRange();
    QStringList used;
    for (const QDateTime& mark : dates.marks) {
        // The axis keys its marks by their text; a repeated day of another year gets an
        // invisible difference.
        QString label = m_dates.axisMonthDay(mark);
        // One zero-width space is added per round until the text is new, so a third equal label
        // ends up with two. Without this the axis would ignore the repeated label and its mark
        // would be lost.
        while (used.contains(label))
            label += QChar(0x200B);
        used << label;
        m_x->append(label, double(mark.toMSecsSinceEpoch()));
    }
}

void BenchmarkTimeline::applyAppearance() {
    // Pens and brushes store finished colours, so a theme change reaches the chart only when they
    // are set again.
    const QColor accent = Theme::accent();
    QPen pen(accent, 2);
    m_line->setPen(pen);
    for (QScatterSeries* series : {m_scheduled, m_manual}) {
        series->setColor(accent);
        // No outline: it would add its width to the area.
        series->setPen(Qt::NoPen);
    }
    const QColor grid = Theme::hairline().resolved();
    const QColor labels = Theme::secondary().resolved();
    for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(m_x), static_cast<QAbstractAxis*>(m_y)}) {
        axis->setGridLineColor(grid);
        axis->setLabelsBrush(labels);
    }
}

qreal BenchmarkTimeline::markReach() {
    // Half the wider mark across, and a point for the antialiased edge.
    return std::max(kCircle, kDiamond) / 2 + 1;
}

void BenchmarkTimeline::fitDateRange() {
    // Before the first records arrive there is no range to fit.
    if (!m_from.isValid() || !m_to.isValid()) return;
    const double from = double(m_from.toMSecsSinceEpoch());
    const double to = double(m_to.toMSecsSinceEpoch());
    const qreal width = chart()->plotArea().width();
    // In a plot 400 wide with a reach of about 5.7, the dates are drawn over the middle 388.6, so
    // each pad is about 1.5 percent of the span. A plot no wider than two reaches gets no pad,
    // which keeps the divisor above 0.
    const qreal reach = markReach();
    // A mark's reach in time: the span covers the plot less a reach at each end.
    const double pad = width > 2 * reach ? (to - from) * reach / (width - 2 * reach) : 0;
    // Setting the range can lay out the chart again and so call this method once more; stopping at
    // an unchanged range ends that cycle.
    if (m_x->min() == from - pad && m_x->max() == to + pad) return;
    // The start value is where the first category begins, so it moves together with the left end
    // of the range.
    m_x->setStartValue(from - pad);
    m_x->setRange(from - pad, to + pad);
}
