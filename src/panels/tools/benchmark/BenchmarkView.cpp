/*
 * Builds the benchmark page once, as a column of cards, and from then on only updates those
 * widgets in place from a BenchmarkSnapshot. The constructor runs the add steps, connects the
 * controls and renders once. After that a click calls the engine, the engine's changed signal
 * arrives queued, and m_renderTurn takes a fresh snapshot and hands it to render, so what the
 * controls show comes back from the engine. Metric cells and recent rows are created on demand and
 * later hidden rather than deleted, so their lists may be longer than the data.
 */
#include "panels/tools/benchmark/BenchmarkView.h"

#include "monitoring/BenchmarkEngine.h"
#include "panels/tools/PanelControls.h"
#include "panels/tools/benchmark/BenchmarkBarChart.h"
#include "panels/tools/benchmark/BenchmarkTimeline.h"
#include "ui/Boxes.h"
#include "ui/Buttons.h"
#include "ui/Card.h"
#include "ui/ControlSize.h"
#include "ui/Divider.h"
#include "ui/HeroHeader.h"
#include "ui/Labels.h"
#include "ui/LinkButton.h"
#include "ui/PanelPage.h"
#include "ui/Pill.h"
#include "ui/ProgressLine.h"
#include "ui/SidewaysScroll.h"
#include "ui/SymbolView.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/ToggleSwitch.h"
#include "ui/WheelToPage.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>

namespace {

using PanelControls::setShown;

QVBoxLayout* cardColumn(Card* card) {
    return Boxes::column(card, 13);
}

// Writes only on a difference, so a render that brings the same text leaves the label untouched.
void setLabel(TextLabel* label, const QString& content) {
    if (label->fullText() != content) label->setText(content);
}

// The three properties are compared one by one: a change from one gain to another rewrites the
// text alone, since the symbol depends only on the direction.
void setPill(Pill* pill, const QString& content, bool up) {
    if (pill->text() != content) pill->setText(content);
    if (pill->prominent() != up) pill->setProminent(up);
    const QString symbol = BenchmarkLogic::pillSymbol(up);
    if (pill->systemImage() != symbol) pill->setSystemImage(symbol);
}

// A value column of the breakdown: at least 74 wide, and never narrower than its value and
// label, which are never cut; the strip scrolls instead.
class MetricCell : public QWidget {
public:
    MetricCell() {
        auto* cell = Boxes::column(this, 1);
        value = Labels::selectable(QString(), 15, QFont::DemiBold, Theme::primary());
        label = Labels::selectable(QString(), 10, QFont::Normal, Theme::secondary());
        value->setAlignment(Qt::AlignHCenter);
        label->setAlignment(Qt::AlignHCenter);
        cell->addWidget(value);
        cell->addWidget(label);
        // With a fixed policy the size hint is the only size a layout may give, so a cell is
        // neither stretched nor squeezed.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // Raises a narrow cell to the shared minimum: a natural width of 50 gives 74, one of 120 stays
    // 120. The height is left as the layout reports it.
    QSize sizeHint() const override {
        const QSize natural = QWidget::sizeHint();
        return {std::max(74, natural.width()), natural.height()};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }
    TextLabel* value;
    TextLabel* label;
};

} // namespace

BenchmarkView::BenchmarkView(BenchmarkEngine& engine, const DateTexts& dates, QWidget* parent)
    : QWidget(parent), m_engine(engine), m_dates(dates) {
    // The page has to exist before the add steps, because each of them appends to it; their order
    // here is the order on screen.
    m_page = installPanelPage(this, PanelPage::wideWidth);
    addHeader();
    addRunner();
    addSchedule();
    addOverall();
    addBreakdown();
    addTimeline();
    // Takes up the spare height below the last card, so a short page keeps its cards together at
    // the top.
    m_page->column()->addStretch(1);
    connectControls();
    // Fills the labels that were created empty and hides what has no data yet. It must come after
    // the add steps, since render touches their widgets without checking for null.
    render(BenchmarkSnapshot::of(m_engine));
}

// The header, 5 more below it.
void BenchmarkView::addHeader() {
    auto* header = new QVBoxLayout;
    header->addWidget(
        new HeroHeader(QStringLiteral("chart.bar"), QStringLiteral("Benchmark"),
                       QStringLiteral("Measure CPU, memory and disk before and after your tweaks.")));
    QWidget* headerHolder = Boxes::holder(header);
    // Set after the holder is made, because the holder takes the layout's margins away and the 5
    // would be lost.
    header->setContentsMargins(0, 0, 0, 5);
    m_page->addWidget(headerHolder);
}

void BenchmarkView::addRunner() {
    auto* runner = new Card(21);
    QVBoxLayout* runnerColumn = cardColumn(runner);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(13);
    // The title stays empty here; render sets it, as it depends on the state of the runs.
    m_run = Buttons::gradient(QString(), true, ControlSize::large, QStringLiteral("play.fill"));
    m_run->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_clear = Buttons::gradient(QStringLiteral("Clear"), false, ControlSize::large, QStringLiteral("trash"));
    buttons->addWidget(m_run, 1);
    buttons->addWidget(m_clear, 0);
    runnerColumn->addLayout(buttons);
    auto* progress = new QVBoxLayout;
    progress->setSpacing(8);
    m_progress = new ProgressLine;
    m_progress->setRange(0, 1000);
    m_task = Labels::selectable(QString(), 11, QFont::Normal, Theme::secondary());
    progress->addWidget(m_progress);
    progress->addWidget(m_task);
    // The bar and the task line share a holder, so render hides or shows both with one call.
    m_progressBlock = Boxes::holder(progress);
    runnerColumn->addWidget(m_progressBlock);
    m_hint = Labels::selectable(
        QStringLiteral("Run a Baseline, apply some tweaks, then run After tweaks to see the delta."), 13,
        QFont::Normal, Theme::secondary(), true);
    runnerColumn->addWidget(m_hint);
    m_page->addWidget(runner);
}

void BenchmarkView::addSchedule() {
    m_scheduleCard = new Card(21);
    QVBoxLayout* scheduleColumn = cardColumn(m_scheduleCard);
    auto* top = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(
        Labels::selectable(QStringLiteral("Daily Benchmark"), 14, QFont::DemiBold, Theme::primary()));
    titles->addWidget(Labels::selectable(
        QStringLiteral("Runs once a day on its own and saves the score to the timeline below."), 12,
        QFont::Normal, Theme::secondary(), true));
    top->addLayout(titles, 1);
    m_switch = new ToggleSwitch;
    m_switch->setAccessibleName(QStringLiteral("Daily Benchmark"));
    top->addWidget(m_switch, 0, Qt::AlignTop);
    scheduleColumn->addLayout(top);
    // Everything that matters only while the daily run is on goes into this column, whose holder
    // render hides as a whole when it is off.
    auto* details = new QVBoxLayout;
    details->setSpacing(13);
    details->addWidget(new Divider);
    auto* hourRow = new QHBoxLayout;
    hourRow->setSpacing(13);
    hourRow->addWidget(Labels::selectable(QStringLiteral("Run at"), 13, QFont::Medium, Theme::primary()));
    m_hour = new QComboBox;
    // The position of an item matters: connectControls passes the chosen index to the engine as
    // the hour itself, so item n has to stand for hour n.
    m_hour->addItems(BenchmarkLogic::hourLabels());
    m_hour->setFixedWidth(92);
    m_hour->setAccessibleName(QStringLiteral("Run at"));
    wheelToPage(m_hour);
    hourRow->addWidget(m_hour);
    hourRow->addStretch(1);
    m_nextDue = Labels::selectable(QString(), 12, QFont::Normal, Theme::secondary());
    hourRow->addWidget(m_nextDue);
    details->addLayout(hourRow);
    auto* note = new QHBoxLayout;
    note->setSpacing(4);
    note->addWidget(new SymbolView(QStringLiteral("clock.badge.exclamationmark"), 12, Theme::secondary()));
    m_note = Labels::selectable(QString(), 12, QFont::Normal, Theme::secondary(), true);
    note->addWidget(m_note, 1);
    // Keeps the symbol and the text together, so no lone clock remains when there is no note.
    m_noteRow = Boxes::holder(note);
    details->addWidget(m_noteRow);
    details->addWidget(Labels::selectable(
        QStringLiteral("A run pegs every core for a few seconds. It's postponed while the Mac is "
                       "warm or busy, so a build or a call never lands in the numbers."),
        11, QFont::Normal, Theme::secondary(), true));
    m_scheduleDetails = Boxes::holder(details);
    scheduleColumn->addWidget(m_scheduleDetails);
    m_page->addWidget(m_scheduleCard);
}

void BenchmarkView::addOverall() {
    m_overallCard = new Card(21);
    QVBoxLayout* overallColumn = cardColumn(m_overallCard);
    auto* overallTitle =
        Labels::selectable(QStringLiteral("Overall Score"), 15, QFont::DemiBold, Theme::secondary());
    sectionTitle(overallTitle);
    overallColumn->addWidget(overallTitle);
    m_bars = new BenchmarkBarChart;
    m_barsScroll = new SidewaysScroll(m_bars);
    m_barsScroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    overallColumn->addWidget(m_barsScroll);
    auto* gain = new QHBoxLayout;
    gain->setSpacing(6);
    // Symbol, text and colour of the gain are placeholders until render has a gain to show; until
    // then their row is hidden.
    m_gainSymbol = new SymbolView(QString(), 15, Theme::secondary());
    m_gain = Labels::selectable(QString(), 15, QFont::DemiBold, Theme::secondary());
    gain->addWidget(m_gainSymbol);
    gain->addWidget(m_gain, 1);
    m_gainRow = Boxes::holder(gain);
    overallColumn->addWidget(m_gainRow);
    m_page->addWidget(m_overallCard);
}

// The breakdown: the names and the pills stand in columns of their own; the values of every run,
// a column each, scroll sideways between them as one strip, the four rows together.
void BenchmarkView::addBreakdown() {
    m_breakdownCard = new Card(21);
    QVBoxLayout* breakdownColumn = cardColumn(m_breakdownCard);
    auto* breakdownTitle =
        Labels::selectable(QStringLiteral("Breakdown"), 15, QFont::DemiBold, Theme::secondary());
    sectionTitle(breakdownTitle);
    breakdownColumn->addWidget(breakdownTitle);
    // Rows are as tall as a value over its label, beside the name and the pill centred on them.
    const int rowHeight = std::max(MetricCell().sizeHint().height(), Pill().sizeHint().height());
    // The row's default spacing, kept between the names, the strip and the pills.
    const int spacing = style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    auto* names = new QVBoxLayout;
    names->setSpacing(13);
    // Its holder below takes its margins away.
    m_breakdownGrid = new QGridLayout;
    m_breakdownGrid->setHorizontalSpacing(spacing);
    m_breakdownGrid->setVerticalSpacing(13);
    auto* pills = new QVBoxLayout;
    pills->setSpacing(13);
    // The spacing lies inside the rows of the names and of the pills, so the rules between the
    // rows run on under it, unbroken from the names across the strip to the pills.
    const auto inRow = [rowHeight](QWidget* w, QMargins margins) {
        auto* line = new QHBoxLayout;
        line->setContentsMargins(margins);
        line->addWidget(w, 0, Qt::AlignLeft | Qt::AlignVCenter);
        QWidget* holder = Boxes::holder(line);
        // Names, values and pills live in three separate layouts that know nothing of each other.
        // They line up only because every row has this same height and all three use a vertical
        // spacing of 13; change one and the others must follow.
        holder->setFixedHeight(rowHeight);
        return holder;
    };
    for (const BenchmarkLogic::MetricRow& metric : BenchmarkLogic::metricRows()) {
        if (!m_metricRows.isEmpty()) {
            // An empty QGridLayout already reports one row, so the first metric lands in row 1 and
            // the rule before the second in row 2. With four metrics the values sit in rows 1, 3,
            // 5 and 7 and the rules in 2, 4 and 6.
            const int line = m_breakdownGrid->rowCount();
            for (QVBoxLayout* side : {names, pills})
                side->addWidget(new Divider);
            // A column span of -1 reaches to the grid's last column, so the rule also covers the
            // columns that later runs add.
            m_breakdownGrid->addWidget(new Divider, line, 0, 1, -1);
        }
        MetricRowWidgets w;
        w.name = Labels::selectable(metric.name, 13, QFont::Medium, Theme::primary());
        w.name->setFixedWidth(110);
        names->addWidget(inRow(w.name, QMargins(0, 0, spacing, 0)));
        // Remembered because renderBreakdown adds the cells later, when the grid has grown and its
        // row count no longer tells where this metric belongs.
        w.row = m_breakdownGrid->rowCount();
        // Holds the row open at full height before it has a cell, level with its name and pill.
        m_breakdownGrid->setRowMinimumHeight(w.row, rowHeight);
        w.pill = new Pill;
        w.pill->setFixedWidth(74);
        pills->addWidget(inRow(w.pill, QMargins(spacing, 0, 0, 0)));
        // Appended in the order of metricRows(), which renderBreakdown relies on when it pairs the
        // two lists by index.
        m_metricRows << w;
    }
    // Should the body be taller than the rows, the surplus goes below them, so names and pills
    // stay level with the strip, which is aligned to the top.
    names->addStretch(1);
    pills->addStretch(1);
    body->addLayout(names, 1);
    m_strip = new SidewaysScroll(Boxes::holder(m_breakdownGrid));
    body->addWidget(m_strip, 0, Qt::AlignTop);
    // Held as one widget so that the whole column, rules included, can give up its room when no
    // row has a pill.
    m_pillColumn = Boxes::holder(pills);
    body->addWidget(m_pillColumn);
    breakdownColumn->addLayout(body);
    m_page->addWidget(m_breakdownCard);
}

void BenchmarkView::addTimeline() {
    m_timelineCard = new Card(21);
    QVBoxLayout* timelineColumn = cardColumn(m_timelineCard);
    auto* timelineHead = new QHBoxLayout;
    auto* timelineTitle =
        Labels::selectable(QStringLiteral("Timeline"), 15, QFont::DemiBold, Theme::secondary());
    sectionTitle(timelineTitle);
    timelineHead->addWidget(timelineTitle);
    timelineHead->addStretch(1);
    m_clearHistory = new LinkButton(QStringLiteral("Clear history"), 11);
    timelineHead->addWidget(m_clearHistory);
    timelineColumn->addLayout(timelineHead);
    m_timeline = new BenchmarkTimeline(m_dates);
    timelineColumn->addWidget(m_timeline);
    timelineColumn->addWidget(
        Labels::selectable(QStringLiteral("◆ manual · ● scheduled — run-to-run variance is normally a few "
                                          "percent, so read the trend rather than a single point."),
                           11, QFont::Normal, Theme::secondary(), true));
    timelineColumn->addWidget(new Divider);
    // Starts empty; makeRecentRow appends to it as the history grows.
    m_recentLayout = new QVBoxLayout;
    m_recentLayout->setSpacing(13);
    timelineColumn->addWidget(Boxes::holder(m_recentLayout));
    m_page->addWidget(m_timelineCard);
}

void BenchmarkView::connectControls() {
    // The label is asked for at the moment of the click, so it fits the results the engine holds
    // then.
    connect(m_run, &QPushButton::clicked, this,
            [this] { m_engine.run(m_engine.nextLabel(), BenchmarkRecord::Trigger::manual); });
    // Empties the current results only; the stored history has its own call, behind the link in
    // the timeline card.
    connect(m_clear, &QPushButton::clicked, this, [this] { m_engine.setResults({}); });
    connect(m_switch, &ToggleSwitch::toggleRequested, this,
            [this](bool on) { m_engine.setDailyEnabled(on); });
    // Only a real change writes: a write forgets today's attempt.
    connect(m_hour, &QComboBox::activated, this, [this](int hour) {
        if (hour != m_engine.dailyHour()) m_engine.setDailyHour(hour);
    });
    connect(m_clearHistory, &QAbstractButton::clicked, this, [this] { m_engine.clearHistory(); });
    // Queued and coalesced: no control is rebuilt or hidden inside its own click.
    connect(&m_engine, &BenchmarkEngine::changed, this, &BenchmarkView::scheduleRender, Qt::QueuedConnection);
}

// Several changes may each ask for a render. The snapshot is taken when the turn comes, not when
// it is asked for, so the page shows the state as it is by then.
void BenchmarkView::scheduleRender() {
    m_renderTurn.request();
}

// Reads the snapshot alone and never the engine, so one pass shows a single moment throughout.
// Optional parts are hidden when their value is absent and keep their old content, which is
// replaced before they are shown with a new value.
void BenchmarkView::render(const BenchmarkSnapshot& s) {
    // Runner.
    Buttons::setText(m_run, BenchmarkLogic::runTitle(s));
    m_run->setEnabled(!s.isRunning);
    m_clear->setEnabled(!s.isRunning && !s.results.isEmpty());
    setShown(m_progressBlock, s.isRunning);
    if (s.isRunning) {
        // The fraction is clamped and then cut to thousandths: 0.4567 becomes 456, and 1.2 becomes
        // 1000 rather than a value the bar would refuse.
        m_progress->setValue(int(std::clamp(s.progress, 0.0, 1.0) * 1000));
        setLabel(m_task, s.currentTask);
    }
    setShown(m_hint, BenchmarkLogic::showsHint(s));

    // Schedule.
    if (m_switch->isOn() != s.dailyEnabled) m_switch->setOn(s.dailyEnabled);
    setShown(m_scheduleDetails, s.dailyEnabled);
    {
        // The index follows the engine here and is no choice by the user, so the combo box stays
        // silent while it is set.
        const QSignalBlocker blocker(m_hour);
        // An hour without an item gives -1, which leaves the combo box with nothing selected
        // instead of a wrong hour.
        const int index = BenchmarkLogic::hourIndex(s.dailyHour).value_or(-1);
        if (m_hour->currentIndex() != index) m_hour->setCurrentIndex(index);
    }
    const std::optional<QString> due = BenchmarkLogic::nextDueText(s, m_dates);
    setShown(m_nextDue, due.has_value());
    if (due) setLabel(m_nextDue, *due);
    setShown(m_noteRow, s.scheduleNote.has_value());
    if (s.scheduleNote) setLabel(m_note, *s.scheduleNote);

    // Overall and breakdown.
    const bool hasResults = !s.results.isEmpty();
    setShown(m_overallCard, hasResults);
    setShown(m_breakdownCard, hasResults);
    // Without results both cards are hidden and left as they are, so the code below may count on
    // at least one run.
    if (hasResults) {
        QList<BenchmarkBarChart::Bar> bars;
        for (const BenchmarkResult& r : s.results)
            bars << BenchmarkBarChart::Bar{r.label, overallScore(r)};
        // A new run brings the newest bar into view.
        const bool more = bars.size() != m_bars->bars().size();
        // The counts have to be compared before this call, since afterwards the chart holds the
        // new bars and they would always be equal.
        m_bars->setBars(bars);
        if (more) m_barsScroll->followNewest();
        const std::optional<BenchmarkLogic::Change> gain = BenchmarkLogic::overallGain(s);
        setShown(m_gainRow, gain.has_value());
        if (gain) {
            setLabel(m_gain, gain->text);
            // A gain takes the accent colour and a loss the muted one; label and symbol share it.
            const DynamicColor colour = gain->up ? DynamicColor(Theme::accent()) : Theme::secondary();
            if (m_gain->color() != colour) m_gain->setColor(colour);
            m_gainSymbol->setSystemName(BenchmarkLogic::gainSymbol(*gain));
            m_gainSymbol->setColor(colour);
        }
        renderBreakdown(s);
    }

    // Timeline.
    const bool hasHistory = !s.history.isEmpty();
    setShown(m_timelineCard, hasHistory);
    if (hasHistory) {
        m_timeline->setRecords(BenchmarkLogic::timelinePoints(s.history));
        renderRecent(s);
    }
}

// Brings the grid to one column per run and one row per metric. Cells are only ever added, and
// surplus ones are hidden for reuse, so the indexes of cells, values and labels keep matching each
// other and the grid's columns.
void BenchmarkView::renderBreakdown(const BenchmarkSnapshot& s) {
    const QList<BenchmarkLogic::MetricRow>& metrics = BenchmarkLogic::metricRows();
    const qsizetype shown = s.results.size();
    bool anyPill = false;
    for (qsizetype m = 0; m < metrics.size(); ++m) {
        MetricRowWidgets& w = m_metricRows[m];
        // Adds just the missing columns: with two cells and three runs, one cell is made, in
        // column 2.
        while (w.cells.size() < shown) {
            auto* cell = new MetricCell;
            m_breakdownGrid->addWidget(cell, w.row, int(w.cells.size()), Qt::AlignCenter);
            w.cells << cell;
            w.values << cell->value;
            w.labels << cell->label;
        }
        // Goes over all cells and not just the runs, to hide leftovers: with five cells and two
        // runs, cells 2 to 4 disappear.
        for (qsizetype i = 0; i < w.cells.size(); ++i) {
            setShown(w.cells[i], i < shown);
            // Must come before the lines below, which would otherwise read past the end of the
            // results.
            if (i >= shown) continue;
            setLabel(w.values[i],
                     BenchmarkLogic::metricValue(BenchmarkLogic::value(s.results[i], metrics[m].field)));
            setLabel(w.labels[i], s.results[i].label);
        }
        const std::optional<BenchmarkLogic::Change> delta = BenchmarkLogic::metricDelta(s, metrics[m].field);
        setShown(w.pill, delta.has_value());
        if (delta) setPill(w.pill, delta->text, delta->up);
        anyPill = anyPill || delta.has_value();
    }
    // Without a pill in any row the values reach the card's edge.
    setShown(m_pillColumn, anyPill);
    // A new run brings the newest column into view, as the chart does.
    if (shown != m_breakdownShown) m_strip->followNewest();
    m_breakdownShown = shown;
}

// Creates an empty row with its divider and appends both to the list on screen. The caller must
// append the result to m_recent as well, so that an index there is also the position on the page.
BenchmarkView::RecentRowWidgets BenchmarkView::makeRecentRow() {
    RecentRowWidgets w;
    auto* row = new QHBoxLayout;
    row->setSpacing(13);
    w.symbol = new SymbolView(QString(), 11, Theme::secondary());
    w.symbol->setFixedWidth(16);
    row->addWidget(w.symbol);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    w.date = Labels::selectable(QString(), 13, QFont::Medium, Theme::primary());
    w.trigger = Labels::selectable(QString(), 10, QFont::Normal, Theme::secondary());
    texts->addWidget(w.date);
    texts->addWidget(w.trigger);
    row->addLayout(texts);
    row->addStretch(1);
    w.score = Labels::selectable(QString(), 15, QFont::DemiBold, Theme::primary());
    row->addWidget(w.score);
    w.pill = new Pill;
    w.pill->setFixedWidth(74);
    row->addWidget(w.pill);
    // Stands in for the pill at the same width, so the scores stay in one column whether or not a
    // row has a delta.
    w.spacer = new QWidget;
    w.spacer->setFixedSize(74, 1);
    row->addWidget(w.spacer);
    w.row = Boxes::holder(row);
    // As in the header, the margins are set after the holder, which would take them away.
    row->setContentsMargins(0, 2, 0, 2);
    w.divider = new Divider;
    m_recentLayout->addWidget(w.row);
    m_recentLayout->addWidget(w.divider);
    return w;
}

// Rows are created only when the history needs more than ever before; each is then filled with
// whatever record now has its position.
void BenchmarkView::renderRecent(const BenchmarkSnapshot& s) {
    const QList<BenchmarkLogic::RecentRow> rows = BenchmarkLogic::recentRows(s.history);
    // Rows go by position: a hand-edited history may repeat an id.
    while (m_recent.size() < rows.size())
        m_recent << makeRecentRow();
    for (qsizetype i = 0; i < m_recent.size(); ++i) {
        RecentRowWidgets& w = m_recent[i];
        const bool shown = i < rows.size();
        setShown(w.row, shown);
        // Dividers stand between rows only: with three rows they follow the first and the second,
        // and the last has none.
        setShown(w.divider, shown && i + 1 < rows.size());
        // A surplus row has no record behind it, so it must be left before rows[i] is read.
        if (!shown) continue;
        const BenchmarkLogic::RecentRow& r = rows[i];
        w.symbol->setSystemName(BenchmarkLogic::triggerSymbol(r.record.trigger));
        setLabel(w.date, m_dates.historyRow(r.record.date));
        setLabel(w.trigger, BenchmarkLogic::triggerWord(r.record.trigger));
        setLabel(w.score, BenchmarkLogic::wholeNumber(overallScore(r.record)));
        setShown(w.pill, r.deltaPct.has_value());
        setShown(w.spacer, !r.deltaPct.has_value());
        // A delta of exactly 0 counts as up.
        if (r.deltaPct) setPill(w.pill, BenchmarkLogic::deltaText(*r.deltaPct), *r.deltaPct >= 0);
    }
}

// Asks isHidden() rather than isVisible(), so a row counts by its own state even while the card or
// the whole window is not on screen. The structs are copies, but their pointers still lead to the
// view's widgets.
QList<BenchmarkView::RecentRowWidgets> BenchmarkView::recentRows() const {
    QList<RecentRowWidgets> shown;
    for (const RecentRowWidgets& w : m_recent)
        if (!w.row->isHidden()) shown << w;
    return shown;
}
