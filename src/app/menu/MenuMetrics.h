#pragma once

#include "monitoring/MetricPoint.h"

#include <QDateTime>
#include <QGraphicsObject>
#include <QList>
#include <QPainterPath>
#include <QPen>
#include <QPointer>
#include <QWidget>
#include <utility>

class QAbstractSeries;
class QChart;
class QChartView;
class QLineSeries;
class QScatterSeries;
class QValueAxis;
class RollingText;
class SystemMetrics;

// The menu chart's CPU line: the cubics of `smoothCpuPath` through the samples, placed on the
// chart's plot and clipped to it as the series are. Stroked whole it costs a fraction of a line
// series of the traced points, which strokes each of its hundreds of pieces on its own.
class CpuLineItem : public QGraphicsObject {
public:
    // Placed by the domain of `series` (one of `chart`'s) on `chart`, which owns it.
    CpuLineItem(QChart* chart, QAbstractSeries* series);

    // The samples as the series' values (x seconds before the domain's end, y percent).
    void setSamples(const QList<QPointF>& samples);
    // What is drawn, in the chart's coordinates.
    QPainterPath path() const { return m_placed; }
    QPen pen() const { return m_pen; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

private:
    void place();

    QChart* m_chart;
    QAbstractSeries* m_series;
    QPen m_pen;
    QPainterPath m_values;
    QPainterPath m_placed;
    QRectF m_plot;
};

// The menu window's live block: CPU, memory and applied-tweak tiles over a 90-second CPU chart.
// It counts itself a viewer of the sampler exactly while it is shown (a show or hide the window
// system makes on its own, such as minimising, changes nothing) and redraws on every sample.
class MenuMetrics : public QWidget {
    Q_OBJECT
public:
    MenuMetrics(SystemMetrics& metrics, qint64 tweaksApplied, QWidget* parent = nullptr);
    ~MenuMetrics() override;

    void setTweaksApplied(qint64 count);
    qint64 tweaksApplied() const { return m_tweaksApplied; }
    bool counted() const { return m_counted; }

    // ---- what it shows, as plain values ----
    // The whole percentage as the dashboard's meters show it (halves away from zero, within
    // 0 to 100), then "%": 37.9 reads "38%".
    static QString percentText(double percent);
    // The chart header's value: "37% used".
    static QString headerText(double cpuPercent);
    // [end - 90 s, end], end being the last sample's time or, with no history, `now`.
    static std::pair<QDateTime, QDateTime> xDomain(const QList<MetricPoint>& history, const QDateTime& now);
    struct TileText {
        QString icon;
        QString value;
        QString label;
        bool accent;
        friend bool operator==(const TileText&, const TileText&) = default;
    };
    static QList<TileText> tiles(double cpuPercent, double memPercent, qint64 tweaksApplied);

    // The chart and its marks, made once; a redraw replaces the points of its series.
    struct Chart {
        QChart* chart = nullptr;
        QLineSeries* mid = nullptr;
        QLineSeries* areaLine = nullptr;
        CpuLineItem* line = nullptr;
        QScatterSeries* last = nullptr;
        QValueAxis* x = nullptr; // [-90, 0]: seconds before the domain's end
        QValueAxis* y = nullptr;
    };
    static Chart makeChart();
    static void fill(const Chart& chart, const QList<MetricPoint>& history, const QDateTime& now);
    // Where a sample's time sits on the chart's x scale, whose domain ends at `end`.
    static qreal plotX(const QDateTime& time, const QDateTime& end);

    // ---- the parts, for tests and the gallery ----
    QList<RollingText*> tileValues() const { return m_tileValues; }
    RollingText* headerValue() const { return m_headerValue; }
    QChartView* chartView() const { return m_chartView; }
    const Chart& chart() const { return m_chart; }

    // Redraws from the sampler; public for the bench, which redraws without a timer.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void count(bool on);

    QPointer<SystemMetrics> m_metrics;
    qint64 m_tweaksApplied;
    bool m_counted = false;
    QList<RollingText*> m_tileValues;
    RollingText* m_headerValue;
    QChartView* m_chartView;
    Chart m_chart;
};
