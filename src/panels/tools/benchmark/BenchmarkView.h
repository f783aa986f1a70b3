#pragma once

#include "panels/tools/benchmark/BenchmarkLogic.h"
#include "ui/DateTexts.h"
#include "ui/NextTurn.h"

#include <QList>
#include <QWidget>

class BenchmarkBarChart;
class BenchmarkEngine;
class BenchmarkTimeline;
class Card;
class Divider;
class LinkButton;
class PanelPage;
class SidewaysScroll;
class Pill;
class QComboBox;
class QProgressBar;
class QPushButton;
class QGridLayout;
class QVBoxLayout;
class SymbolView;
class TextLabel;
class ToggleSwitch;

// The benchmark panel: runs by hand with their scores against the first, the daily run and its
// hour, and the stored history as a chart and the newest runs. It keeps no state of its own and
// runs nothing when shown or hidden; every change is one call on the engine.
class BenchmarkView : public QWidget {
    Q_OBJECT
public:
    explicit BenchmarkView(BenchmarkEngine& engine, const DateTexts& dates = DateTexts(),
                           QWidget* parent = nullptr);

    // Brings every widget in line with `snapshot`, in place.
    void render(const BenchmarkSnapshot& snapshot);

    // One metric row of the breakdown.
    struct MetricRowWidgets {
        int row = 0; // in the strip's grid
        TextLabel* name = nullptr;
        QList<QWidget*> cells;
        QList<TextLabel*> values;
        QList<TextLabel*> labels;
        Pill* pill = nullptr;
    };
    // One row of the recent runs.
    struct RecentRowWidgets {
        QWidget* row = nullptr;
        SymbolView* symbol = nullptr;
        TextLabel* date = nullptr;
        TextLabel* trigger = nullptr;
        TextLabel* score = nullptr;
        Pill* pill = nullptr;
        QWidget* spacer = nullptr;
        Divider* divider = nullptr;
    };

    PanelPage* page() const { return m_page; }
    QPushButton* runButton() const { return m_run; }
    QPushButton* clearButton() const { return m_clear; }
    QWidget* progressBlock() const { return m_progressBlock; }
    QProgressBar* progressBar() const { return m_progress; }
    TextLabel* taskLabel() const { return m_task; }
    TextLabel* hintLabel() const { return m_hint; }
    Card* scheduleCard() const { return m_scheduleCard; }
    ToggleSwitch* dailySwitch() const { return m_switch; }
    QWidget* scheduleDetails() const { return m_scheduleDetails; }
    QComboBox* hourPicker() const { return m_hour; }
    TextLabel* nextDueLabel() const { return m_nextDue; }
    QWidget* noteRow() const { return m_noteRow; }
    TextLabel* noteLabel() const { return m_note; }
    Card* overallCard() const { return m_overallCard; }
    BenchmarkBarChart* barChart() const { return m_bars; }
    // Scrolls the chart sideways when its bars need more room than the card has.
    SidewaysScroll* barScroll() const { return m_barsScroll; }
    QWidget* gainRow() const { return m_gainRow; }
    SymbolView* gainSymbol() const { return m_gainSymbol; }
    TextLabel* gainLabel() const { return m_gain; }
    Card* breakdownCard() const { return m_breakdownCard; }
    const QList<MetricRowWidgets>& metricRows() const { return m_metricRows; }
    // The breakdown's value columns of all four rows, scrolled sideways as one.
    SidewaysScroll* breakdownStrip() const { return m_strip; }
    Card* timelineCard() const { return m_timelineCard; }
    LinkButton* clearHistoryButton() const { return m_clearHistory; }
    BenchmarkTimeline* timeline() const { return m_timeline; }
    // The recent rows on screen (hidden ones left out), newest first.
    QList<RecentRowWidgets> recentRows() const;

private:
    // The constructor's steps, in the page's order (and so the Tab order).
    void addHeader();
    void addRunner();
    void addSchedule();
    void addOverall();
    void addBreakdown();
    void addTimeline();
    void connectControls();
    void scheduleRender();
    RecentRowWidgets makeRecentRow();
    void renderBreakdown(const BenchmarkSnapshot& s);
    void renderRecent(const BenchmarkSnapshot& s);

    BenchmarkEngine& m_engine;
    DateTexts m_dates;
    NextTurn m_renderTurn{this, [this] { render(BenchmarkSnapshot::of(m_engine)); }};

    PanelPage* m_page;
    QPushButton* m_run;
    QPushButton* m_clear;
    QWidget* m_progressBlock;
    QProgressBar* m_progress;
    TextLabel* m_task;
    TextLabel* m_hint;
    Card* m_scheduleCard;
    ToggleSwitch* m_switch;
    QWidget* m_scheduleDetails;
    QComboBox* m_hour;
    TextLabel* m_nextDue;
    QWidget* m_noteRow;
    TextLabel* m_note;
    Card* m_overallCard;
    BenchmarkBarChart* m_bars;
    SidewaysScroll* m_barsScroll;
    QWidget* m_gainRow;
    SymbolView* m_gainSymbol;
    TextLabel* m_gain;
    Card* m_breakdownCard;
    QList<MetricRowWidgets> m_metricRows;
    QGridLayout* m_breakdownGrid;
    SidewaysScroll* m_strip;
    QWidget* m_pillColumn;
    qsizetype m_breakdownShown = 0;
    Card* m_timelineCard;
    LinkButton* m_clearHistory;
    BenchmarkTimeline* m_timeline;
    QVBoxLayout* m_recentLayout;
    QList<RecentRowWidgets> m_recent;
};
