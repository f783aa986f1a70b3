#pragma once

#include "monitoring/BenchmarkRecord.h"
#include "ui/DateTexts.h"

#include <QChartView>
#include <QList>

class QCategoryAxis;
class QLineSeries;
class QScatterSeries;
class QValueAxis;

// The stored runs over time: a line through their overall scores in the accent colour, with a
// circle on each scheduled run and a diamond on each manual one, dates below, scores beside.
class BenchmarkTimeline : public QChartView {
    Q_OBJECT
public:
    explicit BenchmarkTimeline(const DateTexts& dates = DateTexts(), QWidget* parent = nullptr);

    // Replaces the plotted runs; the same runs again change nothing.
    void setRecords(const QList<BenchmarkRecord>& records);
    const QList<BenchmarkRecord>& records() const { return m_records; }

    QLineSeries* line() const { return m_line; }
    QScatterSeries* scheduled() const { return m_scheduled; }
    QScatterSeries* manual() const { return m_manual; }
    QCategoryAxis* dateAxis() const { return m_x; }
    QValueAxis* scoreAxis() const { return m_y; }

    // How far a point's mark reaches from its centre: the plot keeps that much room at both ends.
    static qreal markReach();

private:
    void applyAppearance();
    // Widens the date range by a mark's reach at each end of the plot, so the first and last
    // points are drawn whole rather than cut at the plot's edges.
    void fitDateRange();

    DateTexts m_dates;
    QList<BenchmarkRecord> m_records;
    QLineSeries* m_line;
    QScatterSeries* m_scheduled;
    QScatterSeries* m_manual;
    QCategoryAxis* m_x;
    QValueAxis* m_y;
    QDateTime m_from;
    QDateTime m_to;
};
