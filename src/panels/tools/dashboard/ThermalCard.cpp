/*
 * Builds the widgets of the heat card once, then keeps them in step with the thermal monitor. Its
 * changed signal runs refresh, which copies the monitor into a Snapshot, asks the ThermalCardLogic
 * functions what to show and writes the answers into labels, buttons and visibility. The buttons
 * just call the monitor, and the card shows the outcome when changed next fires. The pressure
 * trend takes another path: it is handed in through the constructor and setPressureTrend. Live
 * sampling is tied to the card being on screen, since hiding or destroying it calls leave, which
 * stops the sampler.
 */
#include "panels/tools/dashboard/ThermalCard.h"

#include "monitoring/ThermalMonitor.h"
#include "panels/tools/dashboard/ChangeEase.h"
#include "ui/Boxes.h"
#include "ui/Buttons.h"
#include "ui/Divider.h"
#include "ui/Dot.h"
#include "ui/GradientButtonStyle.h"
#include "ui/Labels.h"
#include "ui/LayoutSpace.h"
#include "ui/Pill.h"
#include "ui/Sparkline.h"
#include "ui/Spinner.h"
#include "ui/StableSlot.h"
#include "ui/SymbolView.h"
#include "ui/SyncKeyed.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/UiAccessibility.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

using namespace ThermalCardLogic;

// The verdict's symbol, 22 points in a frame 30 wide: the accent gradient or the deep accent.
class TierSymbol : public QWidget {
public:
    TierSymbol() {
        setFixedWidth(30);
        // The height is measured from one fixed symbol, so swapping the symbol later does not move
        // the layout around it.
        setFixedHeight(qCeil(Theme::symbolSize(QStringLiteral("thermometer.high"), 22).height()));
        // Hidden from assistive technology, as the verdict label beside it says the same in words.
        UiAccessibility::hide(this);
    }
    void set(const QString& symbol, bool gradient) {
        // refresh calls this on every monitor change, so an unchanged pair returns before asking
        // for a repaint.
        if (symbol == m_symbol && gradient == m_gradient) return;
        m_symbol = symbol;
        m_gradient = gradient;
        update();
    }
    QString symbol() const { return m_symbol; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(Theme::opacity(this));
        const QRectF r = rect();
        const QBrush brush = m_gradient ? QBrush(Theme::accentGradient(r)) : QBrush(Theme::accentDeep());
        Theme::drawSymbol(painter, r, m_symbol, 22, brush);
    }

private:
    QString m_symbol;
    bool m_gradient = true;
};

// One step of the pressure scale: a 6-high bar over the step's name.
class PressureStep : public QWidget {
public:
    // The index is the step's place in ThermalMonitor::levels(), which setLit passes on to
    // litColour. The bar gets its colour from the first setLit, which the card's constructor
    // brings about by ending in refresh.
    PressureStep(const ThermalMonitor::Level& level, int index) : m_index(index) {
        QVBoxLayout* column = Boxes::column(this, 3);
        m_bar = new Bar;
        m_name = new TextLabel(level.name, 10, QFont::Normal, Theme::secondary());
        m_name->setMinimumScaleFactor(0.8);
        m_name->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        column->addWidget(m_bar);
        column->addWidget(m_name);
        setToolTip(level.meaning);
    }
    void setLit(bool lit) {
        m_bar->colour = lit ? DynamicColor(litColour(m_index)) : Theme::secondary().withOpacity(0.15);
        m_bar->update();
        // The weight changes along with the colour, so the lit step can be told apart without
        // seeing colour.
        m_name->setTextStyle(10, lit ? QFont::DemiBold : QFont::Normal);
        m_name->setColor(lit ? Theme::primary() : Theme::secondary());
    }
    TextLabel* name() const { return m_name; }

private:
    struct Bar : QWidget {
        Bar() {
            setFixedHeight(6);
            setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        }
        DynamicColor colour;
        void paintEvent(QPaintEvent*) override {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setOpacity(Theme::opacity(this));
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 2, 2);
            painter.fillPath(path, colour.resolved());
        }
    };
    int m_index;
    Bar* m_bar;
    TextLabel* m_name;
};

namespace {

// The cluster bar: a faint capsule under an accent-gradient one as wide as the fraction.
class ClusterBar : public QWidget {
public:
    ClusterBar() {
        setFixedHeight(5);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // A plain field, so whoever writes it must call update() as well, as
    // ClusterRowView::setCluster does.
    double fraction = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(Theme::opacity(this));
        const QRectF full = rect();
        QPainterPath track;
        track.addRoundedRect(full, full.height() / 2, full.height() / 2);
        painter.fillPath(track, Theme::secondary().withOpacity(0.15).resolved());
        // barWidth returns at least 2, which may be more than a very narrow bar has, hence the
        // cap: at fraction 0 a bar 200 wide fills 2, but a bar 1 wide fills 1.
        const QRectF filled(full.left(), full.top(), std::min(full.width(), barWidth(fraction, full.width())),
                            full.height());
        QPainterPath fill;
        fill.addRoundedRect(filled, full.height() / 2, full.height() / 2);
        // The gradient is built over the filled part, not the whole track, so it changes with the
        // fill's width.
        painter.fillPath(fill, Theme::accentGradient(filled));
    }
};

// The label starts empty because setButton writes it, with symbol and tooltip, on refresh.
QPushButton* smallOutlined(qreal labelSize) {
    QPushButton* button = Buttons::gradient(QString(), false, ControlSize::small);
    GradientButtonStyle::setLabelFont(button, labelSize, QFont::Medium);
    return button;
}

// Runs on every refresh, so a text or tooltip that has not changed is not set again.
void setButton(QPushButton* button, const QString& label, const QString& symbol, const QString& tooltip) {
    if (button->text() != label) button->setText(label);
    GradientButtonStyle::setSymbol(button, symbol);
    if (button->toolTip() != tooltip) button->setToolTip(tooltip);
}

} // namespace

ClusterRowView::ClusterRowView(const ClusterSpeed& cluster, QWidget* parent) : QWidget(parent) {
    QVBoxLayout* column = Boxes::column(this, 3);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    m_name = Labels::selectable(QString(), 12, QFont::Medium, Theme::primary());
    m_speed = Labels::selectable(QString(), 12, QFont::DemiBold, Theme::secondary());
    // Digits of equal width keep the speed from jittering as its figures change during live
    // sampling.
    m_speed->setBaseFont(Theme::monospacedFont(12, QFont::DemiBold));
    m_percent = Labels::selectable(QString(), 12, QFont::Bold, DynamicColor(Theme::accent()));
    // With a fixed width and right alignment, going from 9% to 100% does not push the speed label
    // aside.
    m_percent->setFixedWidth(40);
    m_percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(m_name, 0, Qt::AlignVCenter);
    line->addStretch(1);
    line->addWidget(m_speed, 0, Qt::AlignVCenter);
    line->addWidget(m_percent, 0, Qt::AlignVCenter);
    column->addLayout(line);
    m_bar = new ClusterBar;
    column->addWidget(m_bar);
    m_ease = new ChangeEase(this, 300);
    // Stored before setCluster compares against it, so filling a new row does not play the change
    // animation.
    m_currentMHz = cluster.currentMHz;
    setCluster(cluster);
}

void ClusterRowView::setCluster(const ClusterSpeed& cluster) {
    const ClusterRow row = clusterRow(cluster);
    // Compared before the old frequency is overwritten below. Only a new current frequency plays
    // the animation; a changed maximum alone just updates the texts.
    if (cluster.currentMHz != m_currentMHz) m_ease->play();
    m_currentMHz = cluster.currentMHz;
    // An empty name label marks a row not yet filled, so the shortcut cannot skip the first fill.
    if (row == m_row && !m_name->fullText().isEmpty()) return;
    m_row = row;
    m_name->setText(row.name);
    m_speed->setText(row.speed);
    // Without a known maximum there is no percentage, so both the percent and the bar are hidden
    // and the row is just name and speed.
    m_percent->setVisible(row.percent.has_value());
    m_percent->setText(row.percent.value_or(QString()));
    m_bar->setVisible(row.percent.has_value());
    static_cast<ClusterBar*>(m_bar)->fraction = row.fraction;
    m_bar->update();
    // The row is described as a whole, and again after each change, because the spoken value
    // contains the frequency.
    UiAccessibility::describe(this, QAccessible::StaticText, row.name, row.accessibleValue);
}

qreal ClusterRowView::filledWidth() const {
    // Must stay the same sum as in ClusterBar::paintEvent, or the reported width differs from the
    // drawn one.
    return std::min<qreal>(m_bar->width(), barWidth(m_row.fraction, m_bar->width()));
}

ThermalCard::ThermalCard(ThermalMonitor& monitor, QList<double> pressureTrend, QWidget* parent,
                         DateTexts dates)
    : Card(21, parent), m_monitor(&monitor), m_trend(std::move(pressureTrend)), m_dates(std::move(dates)) {
    // The add steps must all run before refresh, which writes to widgets from every one of them.
    // The monitor is held by a QPointer and can be destroyed before the card; the card then keeps
    // its last display and its buttons do nothing.
    QVBoxLayout* card = Boxes::column(this, 13);
    addVerdictRow(card);
    addPressureScale(card);
    addTrend(card);
    addClusters(card);
    addNotes(card);
    m_ease = new ChangeEase(this, 200);
    connect(&monitor, &ThermalMonitor::changed, this, &ThermalCard::refresh);
    refresh();
}

void ThermalCard::addVerdictRow(QVBoxLayout* card) {
    auto* verdictRow = new QHBoxLayout;
    m_verdictRow = Boxes::holder(verdictRow);
    verdictRow->setSpacing(13);
    m_symbol = new TierSymbol;
    verdictRow->addWidget(m_symbol, 0, Qt::AlignTop);
    auto* verdictText = new QVBoxLayout;
    verdictText->setSpacing(2);
    auto* headline = new QHBoxLayout;
    headline->setSpacing(8);
    m_verdict = Labels::selectable(QString(), 15, QFont::DemiBold, Theme::primary());
    m_pill = new Pill;
    headline->addWidget(m_verdict, 0, Qt::AlignVCenter);
    headline->addWidget(m_pill, 0, Qt::AlignVCenter);
    headline->addStretch(1);
    verdictText->addLayout(headline);
    m_explanation = Labels::selectable(QString(), 13, QFont::Normal, Theme::secondary(), true);
    verdictText->addWidget(m_explanation);
    verdictRow->addLayout(verdictText, 1);
    addSpaceOfAtLeast(verdictRow, 8);
    // The spinner stands in the button's place, and the place keeps the widest width it has
    // held, so the explanation beside it does not re-wrap as one turns into the other.
    auto* trailing = new QHBoxLayout;
    m_spinner = new Spinner(ControlSize::small);
    trailing->addWidget(m_spinner, 0, Qt::AlignHCenter | Qt::AlignTop);
    m_sampleButton = smallOutlined(12);
    trailing->addWidget(m_sampleButton, 0, Qt::AlignTop);
    // Both widgets share one layout, and refresh shows at most one of them: neither while live
    // sampling runs without a one-off sample.
    verdictRow->addWidget(new StableSlot(Boxes::holder(trailing)), 0, Qt::AlignTop);
    connect(m_sampleButton, &QPushButton::clicked, this, [this] {
        if (m_monitor) m_monitor->sampleFrequencies();
    });
    card->addWidget(m_verdictRow);
}

void ThermalCard::addPressureScale(QVBoxLayout* card) {
    auto* scale = new QVBoxLayout;
    m_scale = Boxes::holder(scale);
    scale->setSpacing(5);
    auto* steps = new QHBoxLayout;
    steps->setSpacing(3);
    // There must be at least four levels, since scaleIndex can return 3 and refresh looks up that
    // entry with at().
    const QList<ThermalMonitor::Level>& levels = ThermalMonitor::levels();
    for (int i = 0; i < levels.size(); ++i) {
        auto* step = new PressureStep(levels[i], i);
        m_steps << step;
        steps->addWidget(step, 1);
    }
    scale->addLayout(steps);
    m_meaning = Labels::selectable(QString(), 11, QFont::Normal, Theme::secondary(), true);
    scale->addWidget(m_meaning);
    card->addWidget(m_scale);
}

void ThermalCard::addTrend(QVBoxLayout* card) {
    auto* trend = new QVBoxLayout;
    m_trendBlock = Boxes::holder(trend);
    trend->setSpacing(2);
    // Takes the values known at construction. refresh does not feed the sparkline, so later values
    // arrive through setPressureTrend alone.
    m_sparkline = new Sparkline(m_trend, Theme::accent(), 90, 3.0, true,
                                {{1.0, QStringLiteral("critical")}, {2.0 / 3.0, QStringLiteral("serious")}});
    m_sparkline->setFixedHeight(34);
    trend->addWidget(m_sparkline);
    trend->addWidget(Labels::selectable(trendCaption(), 10, QFont::Normal, Theme::secondary(), true));
    m_temperatureNote =
        Labels::selectable(ThermalCardLogic::temperatureNote(), 10, QFont::Normal, Theme::tertiary(), true);
    trend->addWidget(m_temperatureNote);
    card->addWidget(m_trendBlock);
}

void ThermalCard::addClusters(QVBoxLayout* card) {
    auto* clusters = new QVBoxLayout;
    m_clusterBlock = Boxes::holder(clusters);
    clusters->setSpacing(13);
    clusters->addWidget(new Divider);
    // The cluster rows have a layout of their own, so syncClusters can add and remove rows without
    // touching the divider, live row or footnote around them.
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(13);
    clusters->addLayout(m_rowsLayout);
    auto* live = new QHBoxLayout;
    m_liveRow = Boxes::holder(live);
    live->setSpacing(8);
    m_liveDot = new Dot(6, Theme::gpuAccent());
    m_liveText = Labels::selectable(QString(), 11, QFont::Normal, Theme::secondary());
    live->addWidget(m_liveDot, 0, Qt::AlignVCenter);
    live->addWidget(m_liveText, 0, Qt::AlignVCenter);
    live->addStretch(1);
    addSpaceOfAtLeast(live, 8);
    m_liveButton = smallOutlined(11);
    live->addWidget(m_liveButton, 0, Qt::AlignVCenter);
    connect(m_liveButton, &QPushButton::clicked, this, [this] {
        if (!m_monitor) return;
        // Asks the monitor at the moment of the click rather than trusting the label, which dates
        // from the last refresh.
        if (m_monitor->live())
            m_monitor->stopLive();
        else
            m_monitor->startLive();
    });
    clusters->addWidget(m_liveRow);
    m_footnote = Labels::selectable(QString(), 11, QFont::Normal, Theme::secondary(), true);
    clusters->addWidget(m_footnote);
    card->addWidget(m_clusterBlock);
}

// The error, the blocked note and the fanless note.
void ThermalCard::addNotes(QVBoxLayout* card) {
    // Error and blocked note start empty and get text in refresh when they apply. The fanless note
    // has a constant text, so refresh changes its visibility alone.
    m_error = Labels::selectable(QString(), 12, QFont::Normal, Theme::secondary(), true);
    card->addWidget(m_error);
    m_blocked = Labels::selectable(QString(), 11, QFont::Normal, Theme::secondary(), true);
    card->addWidget(m_blocked);

    auto* fanless = new QHBoxLayout;
    m_fanless = Boxes::holder(fanless);
    fanless->setSpacing(8);
    fanless->addWidget(new SymbolView(QStringLiteral("wind"), 11, Theme::secondary()), 0, Qt::AlignTop);
    fanless->addWidget(
        Labels::selectable(ThermalCardLogic::fanlessNote(), 11, QFont::Normal, Theme::secondary(), true), 1);
    card->addWidget(m_fanless);
}

ThermalCard::~ThermalCard() {
    // Needed for a card destroyed while on screen: once this destructor is done, a hide event from
    // the QWidget destructor no longer reaches the override here, and live sampling would go on.
    leave();
}

QList<ClusterRowView*> ThermalCard::clusterRows() const {
    // Read from the layout rather than from m_rows, because a QHash has no order and callers get
    // the rows top to bottom.
    QList<ClusterRowView*> rows;
    for (int i = 0; i < m_rowsLayout->count(); ++i)
        if (auto* row = qobject_cast<ClusterRowView*>(m_rowsLayout->itemAt(i)->widget())) rows << row;
    return rows;
}

void ThermalCard::setPressureTrend(const QList<double>& trend) {
    if (trend == m_trend) return;
    m_trend = trend;
    m_sparkline->setValues(m_trend);
    // An empty Snapshot is enough, as the trend's visibility depends on the number of values
    // alone. Going from one value to two makes the block appear without waiting for the monitor.
    m_trendBlock->setVisible(blocks(Snapshot(), m_trend.size()).trend);
}

void ThermalCard::syncClusters(const QList<ClusterSpeed>& clusters) {
    // Rows are keyed by the cluster's raw name, not the friendly one on display. A row that stays
    // gets the new reading through setCluster, which needs the row's previous frequency to notice
    // a change.
    syncKeyed(
        m_rowsLayout, m_rows, clusters, [](const ClusterSpeed& c) { return c.name; },
        [](const ClusterSpeed& c) { return new ClusterRowView(c); },
        [](const ClusterSpeed& c, ClusterRowView* row) { row->setCluster(c); });
}

void ThermalCard::refresh() {
    if (!m_monitor) return;
    const Snapshot s = Snapshot::of(*m_monitor);

    const Verdict v = verdict(s.thermalState);
    m_symbol->set(v.symbol, v.gradient);
    m_verdict->setText(v.verdict);
    m_explanation->setText(v.explanation);
    m_pill->setText(v.pill);
    m_pill->setProminent(v.prominent);

    const Trailing control = trailing(s);
    // Hidden, not removed: the two conditions exclude each other, so spinner and button swap
    // places within the slot.
    m_spinner->setVisible(control == Trailing::spinner);
    m_sampleButton->setVisible(control == Trailing::sampleButton);
    setButton(m_sampleButton, sampleButtonLabel(!s.clusters.isEmpty()), QStringLiteral("speedometer"),
              sampleButtonTooltip());

    // m_lit starts at -1, which scaleIndex cannot return, so the first refresh colours every step.
    // Later ones touch the scale only when the lit step moves.
    const int lit = scaleIndex(s.levelIndex);
    if (lit != m_lit) {
        m_lit = lit;
        for (int i = 0; i < m_steps.size(); ++i)
            m_steps[i]->setLit(i == lit);
        m_meaning->setText(ThermalMonitor::levels().at(lit).meaning);
        UiAccessibility::describe(m_scale, QAccessible::StaticText, QStringLiteral("Thermal pressure"),
                                  scaleAccessibleValue(lit));
    }

    const Blocks b = blocks(s, m_trend.size());
    m_trendBlock->setVisible(b.trend);
    m_clusterBlock->setVisible(b.clusters);
    // When the cluster list is empty the block is hidden and its contents are left as they were;
    // they are brought up to date once there are clusters again.
    if (b.clusters) {
        syncClusters(s.clusters);
        const LiveRowLeft left = liveRowLeft(s.live, s.sampledAt, m_dates);
        m_liveDot->setVisible(left.dot);
        m_liveText->setVisible(!left.text.isEmpty());
        m_liveText->setText(left.text);
        // The namespace is spelled out because the card has accessors named liveButton and
        // footnote, which hide the free functions despite the using directive.
        const LiveButton button = ThermalCardLogic::liveButton(s.live, s.sampling);
        setButton(m_liveButton, button.label, button.symbol, button.tooltip);
        m_liveButton->setEnabled(button.enabled);
        m_footnote->setText(ThermalCardLogic::footnote(s.live));
    }
    m_error->setVisible(b.sampleError);
    // blocks() sets this flag only when the optional holds a value, so the test must come before
    // the dereference. The same goes for liveBlocked below.
    if (b.sampleError) m_error->setText(*s.sampleError);
    m_blocked->setVisible(b.liveBlocked);
    if (b.liveBlocked) m_blocked->setText(*s.liveBlocked);
    m_fanless->setVisible(b.fanless);

    const QString stateName = ThermalMonitor::stateName(s.thermalState);
    const bool first = m_shownClusterCount < 0;
    // A count of -1 marks the first refresh, which must not animate. Afterwards going from 0 to 2
    // clusters or to another state name plays the animation, while a new frequency alone is left
    // to the row's own one.
    if (!first && (s.clusters.size() != m_shownClusterCount || stateName != m_shownStateName)) m_ease->play();
    m_shownClusterCount = s.clusters.size();
    m_shownStateName = stateName;
}

void ThermalCard::showEvent(QShowEvent* event) {
    Card::showEvent(event);
    // Spontaneous events come from the window system, such as restoring a minimised window, and do
    // not count as the card being opened again.
    if (event->spontaneous() || m_onScreen) return;
    m_onScreen = true;
    // Postponed to the event loop, so the monitor's update does not run in the middle of showing.
    // Passing this as context drops the call if the card is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (m_monitor) m_monitor->refreshThermalState();
    });
}

void ThermalCard::hideEvent(QHideEvent* event) {
    Card::hideEvent(event);
    // Minimising the window is spontaneous and leaves live sampling running; switching away from
    // the card stops it.
    if (!event->spontaneous()) leave();
}

void ThermalCard::leave() {
    // Makes leaving count once per showing: the destructor after a hide does nothing more, and a
    // card that was not shown does not stop a sampler started elsewhere.
    if (!m_onScreen) return;
    m_onScreen = false;
    if (m_monitor) m_monitor->stopLive();
}
