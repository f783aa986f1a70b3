/*
 * Shows three value tiles and a CPU chart of the last 90 seconds, fed by one SystemMetrics object.
 * Its changed signal runs refresh(), which rewrites the texts and passes the history to fill();
 * there each sample becomes a point in seconds before the newest one, and the same points go to
 * the area and the line, the last of them to the end dot. The line is a graphics item of its own
 * that maps its smoothed path to pixels. The widget counts as a subscriber of the metrics from its
 * show to its hide.
 */
#include "app/menu/MenuMetrics.h"

#include "monitoring/SystemMetrics.h"
#include "platform/Appearance.h"
#include "ui/Boxes.h"
#include "ui/CpuHistoryMarks.h"
#include "ui/MetricMeter.h"
#include "ui/RollingText.h"
#include "ui/SymbolView.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QAreaSeries>
#include <QBoxLayout>
#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QLineSeries>
#include <QPainter>
#include <QScatterSeries>
#include <QShowEvent>
#include <QValueAxis>
#include <QtMath>
#include <cmath>
#include <limits>

namespace {

constexpr qint64 kRangeSeconds = 90;
constexpr int kChartHeight = 42;
constexpr qint64 kLabels[] = {0, 50, 100};
constexpr qreal kLabelGap = 4;

QFont labelFont() {
    return Theme::font(7);
}
qreal labelRoom() {
    // Used for both the chart's margin and the label boxes, so the labels fit the room kept for
    // them.
    return QFontMetricsF(labelFont()).horizontalAdvance(QStringLiteral("100")) + 1;
}

// The dashed 50 % rule in the hairline of the appearance in force.
QPen midRulePen() {
    QPen rule(Theme::hairline().resolved(), 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    rule.setMiterLimit(10);
    rule.setDashPattern({3, 3});
    rule.setDashOffset(0);
    return rule;
}

// One tile: the symbol, the value and the label on the secondary colour at 8 %.
class Tile : public QWidget {
public:
    // The caller makes `value` and keeps the pointer to change the text later; the layout makes it
    // a child of the tile.
    Tile(const MenuMetrics::TileText& text, RollingText* value) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 8, 0, 8);
        column->setSpacing(3);
        column->addWidget(
            new SymbolView(text.icon, 13, text.accent ? DynamicColor(Theme::accent()) : Theme::secondary()),
            0, Qt::AlignHCenter);
        column->addWidget(value, 0, Qt::AlignHCenter);
        column->addWidget(new TextLabel(text.label, 9, QFont::Normal, Theme::secondary()), 0,
                          Qt::AlignHCenter);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(Theme::opacity(this));
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::secondary().withOpacity(0.08).resolved());
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

// Qt Charts elides the value labels of an axis this short, so the view draws the three labels
// itself, in the room the chart leaves on its trailing side.
class CpuChartView : public QChartView {
public:
    // A picture, no Tab stop.
    explicit CpuChartView(QChart* chart) : QChartView(chart) { setFocusPolicy(Qt::NoFocus); }

protected:
    void drawForeground(QPainter* painter, const QRectF&) override {
        QChart* shown = chart();
        const QRectF plot = shown->plotArea();
        painter->save();
        painter->setFont(labelFont());
        painter->setPen(Theme::secondary().resolved());
        const QFontMetricsF metrics(labelFont());
        for (const qint64 value : kLabels) {
            // y grows downwards: on a plot 40 high, 50 lands 20 above the bottom and 100 on the
            // top edge.
            const qreal y = plot.bottom() - plot.height() * qreal(value) / 100;
            QRectF box(plot.right() + kLabelGap, y - metrics.height() / 2, labelRoom(), metrics.height());
            // The end labels stay inside the chart rather than half cut at its edges.
            if (box.top() < 0) box.moveTop(0);
            if (box.bottom() > height()) box.moveBottom(height());
            painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter, QString::number(value));
        }
        painter->restore();
    }
};

} // namespace

QString MenuMetrics::percentText(double percent) {
    return QString::number(MetricMeter::percent(percent)) + QLatin1Char('%');
}

QString MenuMetrics::headerText(double cpuPercent) {
    return QString::number(MetricMeter::percent(cpuPercent)) + QStringLiteral("% used");
}

// The domain ends at the newest sample, not at the clock; `now` counts only for an empty history.
// The last entry is taken as the newest, so the history has to be in time order. A last sample at
// 12:01:30 gives 12:00:00 to 12:01:30.
std::pair<QDateTime, QDateTime> MenuMetrics::xDomain(const QList<MetricPoint>& history,
                                                     const QDateTime& now) {
    const QDateTime end = history.isEmpty() ? now : history.last().time;
    return {end.addSecs(-kRangeSeconds), end};
}

// The order matters: refresh() matches these to the value labels by index, and setTweaksApplied()
// writes index 2. After the tiles are built only the value is read again, so icons and labels stay
// as first given.
QList<MenuMetrics::TileText> MenuMetrics::tiles(double cpuPercent, double memPercent, qint64 tweaksApplied) {
    return {
        {QStringLiteral("cpu"), percentText(cpuPercent), QStringLiteral("CPU"), false},
        {QStringLiteral("memorychip"), percentText(memPercent), QStringLiteral("MEM"), false},
        {QStringLiteral("checkmark.seal"), QString::number(tweaksApplied), QStringLiteral("TWEAKS"), true}};
}

// Builds the parts once; later updates only replace points. The axes are attached at the end
// because a series and an axis must both belong to the chart before attachAxis().
MenuMetrics::Chart MenuMetrics::makeChart() {
    Chart parts;
    parts.chart = new QChart;
    QChart* chart = parts.chart;
    chart->setBackgroundVisible(false);
    chart->setPlotAreaBackgroundVisible(false);
    chart->setBackgroundRoundness(0);
    chart->legend()->hide();
    chart->setMargins(QMargins(0, 0, qCeil(kLabelGap + labelRoom()), 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);

    parts.mid = new QLineSeries;
    parts.mid->setName(QStringLiteral("mid"));
    parts.mid->setPen(midRulePen());
    chart->addSeries(parts.mid);

    parts.areaLine = new QLineSeries;
    QAreaSeries* area = cpuHistoryArea(parts.areaLine);
    // Kept to tell which items the area brings with it: those missing from this list give the line
    // its z value. Siblings of equal z stack in the order they were inserted, so the line, made
    // later, lies on top.
    const QList<QGraphicsItem*> before = chart->childItems();
    chart->addSeries(area);
    // The line lies on the area and under the last point, as a series added between them would.
    parts.line = new CpuLineItem(chart, area);
    for (QGraphicsItem* item : chart->childItems())
        if (item != parts.line && !before.contains(item)) parts.line->setZValue(item->zValue());

    parts.last = new QScatterSeries;
    parts.last->setName(QStringLiteral("cpu"));
    parts.last->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    parts.last->setMarkerSize(5.5); // an area of 24 square points
    parts.last->setColor(Theme::accent());
    parts.last->setBorderColor(Theme::accent());
    chart->addSeries(parts.last);

    // x is seconds before the end of the domain, so the axis keeps one range and a sample
    // only replaces points.
    parts.x = new QValueAxis;
    parts.x->setRange(-qreal(kRangeSeconds), 0);
    parts.x->setVisible(false);
    chart->addAxis(parts.x, Qt::AlignBottom);
    parts.y = new QValueAxis;
    parts.y->setRange(0, 100);
    parts.y->setTickType(QValueAxis::TicksFixed);
    parts.y->setTickCount(3);
    parts.y->setLabelsVisible(false); // drawn by the view
    parts.y->setGridLineVisible(false);
    parts.y->setMinorGridLineVisible(false);
    parts.y->setLineVisible(false); // the axis line and its ticks
    chart->addAxis(parts.y, Qt::AlignRight);
    for (QAbstractSeries* series : chart->series()) {
        series->attachAxis(parts.x);
        series->attachAxis(parts.y);
    }
    // Set once and for all, since the x range never moves.
    parts.mid->append(-qreal(kRangeSeconds), 50);
    parts.mid->append(0, 50);
    return parts;
}

// Zero at `end` and negative before it: a sample 1.5 s older gives -1.5.
qreal MenuMetrics::plotX(const QDateTime& time, const QDateTime& end) {
    return qreal(time.toMSecsSinceEpoch() - end.toMSecsSinceEpoch()) / 1000;
}

void MenuMetrics::fill(const Chart& parts, const QList<MetricPoint>& history, const QDateTime& now) {
    const QDateTime end = xDomain(history, now).second;
    QList<QPointF> points;
    points.reserve(history.size());
    // A sample older than 90 seconds keeps its point, with x below -90, so the curve can run in
    // from beyond the leading edge.
    for (const MetricPoint& point : history)
        points.append(QPointF(plotX(point.time, end), point.cpu));
    parts.areaLine->replace(points);
    parts.line->setSamples(points);
    // An empty history clears the dot; last() must not be called on an empty list.
    parts.last->replace(points.isEmpty() ? QList<QPointF>() : QList<QPointF>{points.last()});
}

// The chart is the parent item and so owns this one; the series serves only to map values to
// positions. When the plot area changes, the stored path is placed again without new samples.
CpuLineItem::CpuLineItem(QChart* chart, QAbstractSeries* series)
    : QGraphicsObject(chart), m_chart(chart), m_series(series), m_pen(cpuLinePen()) {
    connect(chart, &QChart::plotAreaChanged, this, &CpuLineItem::place);
}

void CpuLineItem::setSamples(const QList<QPointF>& samples) {
    // m_values stays in seconds and percent and m_placed is derived from it, so a resize needs no
    // new smoothing.
    m_values = smoothCpuPath(samples);
    place();
}

void CpuLineItem::place() {
    // The domain is linear on both axes, so the cubics map through an affine map exactly.
    const QPointF origin = m_chart->mapToPosition(QPointF(0, 0), m_series);
    // The images of one second and one percent, taken from the origin, make up the matrix. On a
    // plot 180 wide and 40 high they are (2, 0) and (0, -0.4), so the value (-10, 50) lands 20
    // left of the origin and 20 above it.
    const QPointF x = m_chart->mapToPosition(QPointF(1, 0), m_series) - origin;
    const QPointF y = m_chart->mapToPosition(QPointF(0, 1), m_series) - origin;
    // Has to come before m_placed and m_plot change, since boundingRect() is computed from both.
    prepareGeometryChange();
    m_placed = QTransform(x.x(), x.y(), y.x(), y.y(), origin.x(), origin.y()).map(m_values);
    // Clipped as the chart clips its series: to the plot, widened by what it takes to hold a
    // line along an edge that falls between pixels, and never by more.
    QRectF plot = m_chart->plotArea();
    const qreal left = plot.x() - std::floor(plot.x()), top = plot.y() - std::floor(plot.y());
    const qreal right = plot.width() + 0.5 - std::floor(plot.width() + 0.5);
    const qreal bottom = plot.height() + 0.5 - std::floor(plot.height() + 0.5);
    m_plot = plot.adjusted(-left, -top, std::max(left, right), std::max(top, bottom));
    update();
}

// Half the pen's width covers the stroke and the extra 1 its soft edge; the cut to m_plot matches
// the clip in paint().
QRectF CpuLineItem::boundingRect() const {
    const qreal margin = m_pen.widthF() / 2 + 1;
    return m_placed.boundingRect().adjusted(-margin, -margin, margin, margin).intersected(m_plot);
}

void CpuLineItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    if (m_placed.isEmpty()) return;
    painter->save();
    painter->setClipRect(m_plot);
    painter->setPen(m_pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(m_placed);
    painter->restore();
}

MenuMetrics::MenuMetrics(SystemMetrics& metrics, qint64 tweaksApplied, QWidget* parent)
    : QWidget(parent), m_metrics(&metrics), m_tweaksApplied(tweaksApplied) {
    setObjectName(QStringLiteral("menuMetrics"));
    auto* column = Boxes::column(this, 8);

    auto* tileRow = new QHBoxLayout;
    tileRow->setSpacing(8);
    for (const TileText& text : tiles(0, 0, tweaksApplied)) {
        auto* value = new RollingText(Theme::font(15, QFont::DemiBold), Theme::primary(), Qt::AlignHCenter);
        value->setText(text.value);
        m_tileValues << value;
        tileRow->addWidget(new Tile(text, value), 1);
    }
    column->addLayout(tileRow);

    auto* block = new QVBoxLayout;
    block->setSpacing(3);
    auto* header = Boxes::row(nullptr, -1);
    auto* title = new TextLabel(QStringLiteral("CPU LOAD"), 9, QFont::DemiBold, Theme::secondary());
    QFont tracked = title->baseFont();
    tracked.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    title->setBaseFont(tracked);
    header->addWidget(title);
    header->addStretch(1);
    m_headerValue = new RollingText(Theme::font(11, QFont::Bold), Theme::accent(), Qt::AlignRight);
    header->addWidget(m_headerValue);
    block->addLayout(header);

    m_chart = makeChart();
    m_chartView = new CpuChartView(m_chart.chart);
    m_chartView->setObjectName(QStringLiteral("cpuChart"));
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setFrameShape(QFrame::NoFrame);
    m_chartView->setStyleSheet(QStringLiteral("background: transparent"));
    m_chartView->setFixedHeight(kChartHeight);
    m_chartView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chartView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    block->addWidget(m_chartView);
    column->addLayout(block);

    connect(&metrics, &SystemMetrics::changed, this, &MenuMetrics::refresh);
    // The series keep the colour they were given: the rule takes the new appearance's.
    connect(&Appearance::notifier(), &Appearance::changed, this,
            [this] { m_chart.mid->setPen(midRulePen()); });
    // Last, because it writes to the tiles, the header value and the chart built above; until here
    // the CPU and memory tiles hold zero.
    refresh();
}

// Gives the subscription back when the widget is destroyed while still counted; after a hide this
// does nothing.
MenuMetrics::~MenuMetrics() {
    count(false);
}

void MenuMetrics::setTweaksApplied(qint64 count) {
    if (count == m_tweaksApplied) return;
    // Stored as well as shown, because refresh() writes this tile again from the field.
    m_tweaksApplied = count;
    m_tileValues[2]->setText(QString::number(count));
}

void MenuMetrics::refresh() {
    if (!m_metrics) return;
    const QList<TileText> texts =
        tiles(m_metrics->cpuPercent(), m_metrics->memUsedPercent(), m_tweaksApplied);
    for (int i = 0; i < texts.size(); ++i)
        m_tileValues[i]->setText(texts[i].value);
    m_headerValue->setText(headerText(m_metrics->cpuPercent()));
    fill(m_chart, m_metrics->history(), QDateTime::currentDateTime());
}

// The widget holds at most one subscription: m_counted remembers it, so a repeated show or hide
// neither adds nor removes another.
void MenuMetrics::count(bool on) {
    if (on == m_counted || !m_metrics) return;
    m_counted = on;
    if (on)
        m_metrics->addSubscriber();
    else
        m_metrics->removeSubscriber();
}

void MenuMetrics::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, as when a window is minimised or restored,
    // and leave the subscription alone.
    if (!event->spontaneous()) count(true);
}

void MenuMetrics::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Skips the same kind of event as showEvent(), so that adding and removing stay paired.
    if (!event->spontaneous()) count(false);
}
