/*
 * Shows the process-priority panel and passes the user's requests to the PriorityManager. The
 * manager's changed signal leads to a render, which brings the target cards and the live rows in
 * line with a fresh PrioritySnapshot. Button and switch requests go to the manager, and their
 * results come back by that same path. A slider move stays in the panel: it is kept in
 * m_niceChoice and shown on its card until the login switch sends it. The constructor builds the
 * widgets before its first render, because render writes to them.
 */
#include "panels/tools/ProcessPriorityView.h"

#include "panels/tools/PanelControls.h"
#include "ui/Boxes.h"
#include "ui/Card.h"
#include "ui/ConfirmDialog.h"
#include "ui/Disclosure.h"
#include "ui/GlyphTile.h"
#include "ui/GradientButtonStyle.h"
#include "ui/HeroHeader.h"
#include "ui/LayoutSpace.h"
#include "ui/PanelPage.h"
#include "ui/Pill.h"
#include "ui/Spinner.h"
#include "ui/SymbolView.h"
#include "ui/SyncKeyed.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/ToggleSwitch.h"
#include "ui/WheelToPage.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>

using namespace PriorityLogic;
using Boxes::cardColumn;
using PanelControls::text;

namespace {

// The platform's orange, light and dark.
DynamicColor systemOrange() {
    return DynamicColor::dynamic(QColor(255, 149, 0), QColor(255, 159, 10));
}

// A symbol filled with the accent gradient.
class GradientSymbol : public QWidget {
public:
    GradientSymbol(const QString& name, qreal size) : m_name(name), m_size(size) {
        // The symbol's own size applies, but with at least size by size, so a narrow or flat
        // symbol still gets a square's room.
        setFixedSize(Theme::symbolSize(name, size).toSize().expandedTo(QSize(qRound(size), qRound(size))));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setOpacity(Theme::opacity(this));
        const QRectF r = rect();
        // The gradient is built from the widget's rectangle, so it spans the whole symbol area.
        Theme::drawSymbol(p, r, m_name, m_size, Theme::accentGradient(r));
    }

private:
    QString m_name;
    qreal m_size;
};

// The command's backdrop: the secondary colour at 8 % in a rounded rectangle of radius 8.
class CommandBox : public QWidget {
public:
    CommandBox() {
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(8, 8, 8, 8);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(Theme::opacity(this));
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(path, Theme::secondary().withOpacity(0.08).resolved());
    }
};

} // namespace

// ---- target card ----

PriorityTargetCard::PriorityTargetCard(const PriorityTarget& target, QWidget* parent)
    : QWidget(parent), m_target(target) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new Card(21);
    outer->addWidget(card);
    auto* column = cardColumn(card, 13);

    auto* top = new QHBoxLayout;
    top->setSpacing(13);
    top->addWidget(new GlyphTile(target.icon, 38), 0, Qt::AlignVCenter);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(3);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    titleLine->addWidget(text(target.label, 15, QFont::DemiBold, Theme::primary()));
    m_pill = new Pill;
    titleLine->addWidget(m_pill);
    titleLine->addStretch(1);
    lines->addLayout(titleLine);
    lines->addWidget(text(target.blurb, 13, QFont::Normal, Theme::secondary(), true));
    top->addLayout(lines, 1);
    addSpaceOfAtLeast(top, 8);
    m_spinner = new Spinner(ControlSize::small);
    // Spinner and button share this end of the row; setState swaps them when the target becomes
    // busy or free.
    m_spinner->hide();
    top->addWidget(m_spinner, 0, Qt::AlignVCenter);
    m_button = PanelControls::button(targetButton(target), true, ControlSize::small);
    top->addWidget(m_button, 0, Qt::AlignVCenter);
    column->addLayout(top);

    auto* sliderRow = new QHBoxLayout;
    sliderRow->setSpacing(13);
    m_slider = new QSlider(Qt::Horizontal);
    // These bounds must match the clamp in setState. Whole steps of 1 mean that the slider yields
    // integral nice values.
    m_slider->setRange(-10, 20);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(1);
    wheelToPage(m_slider);
    QPalette tint = m_slider->palette();
    // Highlight is the palette role changed here; the rest of the slider's palette is kept.
    tint.setColor(QPalette::Highlight, Theme::accent());
    m_slider->setPalette(tint);
    sliderRow->addWidget(m_slider, 1);
    // The fixed width keeps the slider's length steady when the number changes from 5 to -10.
    m_chosen = PanelControls::figure(13, QFont::DemiBold, Theme::primary(), 32);
    sliderRow->addWidget(m_chosen);
    column->addLayout(sliderRow);

    auto* warning = new QHBoxLayout;
    m_warning = Boxes::holder(warning);
    warning->setSpacing(5);
    warning->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 11, systemOrange()));
    warning->addWidget(new TextLabel(warningText(), 11, QFont::Normal, systemOrange()));
    warning->addStretch(1);
    // An explicit hide also records the state that setShown tests, so a first choice without a
    // warning counts as no change.
    m_warning->hide();
    column->addWidget(m_warning);

    auto* loginRow = new QHBoxLayout;
    loginRow->setSpacing(8);
    loginRow->addWidget(new TextLabel(QStringLiteral("Apply at login"), 12, QFont::Normal, Theme::primary()));
    loginRow->addStretch(1);
    m_switch = new ToggleSwitch(ControlSize::small);
    m_switch->setAccessibleName(QStringLiteral("Apply at login"));
    loginRow->addWidget(m_switch);
    column->addLayout(loginRow);

    m_disclosure = new Disclosure(QStringLiteral("Show command"), QString(), 12);
    auto* box = new CommandBox;
    m_command = new TextLabel(QString(), 11, QFont::Normal, Theme::secondary());
    m_command->setBaseFont(Theme::monospacedFont(11));
    // The command can be selected for copying, and it wraps because its length depends on the
    // target's pattern.
    m_command->setSelectable(true);
    m_command->setWordWrap(true);
    box->layout()->addWidget(m_command);
    m_disclosure->setBodyTopMargin(8);
    m_disclosure->bodyLayout()->addWidget(box);
    column->addWidget(m_disclosure);

    // The card reports the move but stores nothing itself; the view records the value and calls
    // showChoice in return.
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) { emit sliderChanged(double(value)); });
}

// Serves both the user's slider moves and setState, so number, warning and command are derived
// from the same rounded choice.
void PriorityTargetCard::showChoice(double niceValue) {
    const qint64 chosen = chosenNice(niceValue);
    // The first call has no earlier number to compare with, so it shows its value without a fade.
    // Later calls fade when the integer differs: 3 to 4 fades, 4 to 4 does not.
    const bool changed = m_choiceShown && chosen != m_shownChoice;
    m_choiceShown = true;
    m_shownChoice = chosen;
    m_chosen->setText(QString::number(chosen));
    if (changed) PanelControls::fadeIn(m_chosen);
    PanelControls::setShown(m_warning, showsWarning(chosen));
    m_command->setText(commandText(chosen, m_target.pattern));
}

// Applies one snapshot's view of the target and can be repeated freely, since unchanged parts are
// left as they are or set to the same value.
void PriorityTargetCard::setState(const State& s) {
    m_pill->setText(pillText(s.runningCount, s.currentNice));
    // swapShown leaves an already visible widget alone, so renders during one busy spell do not
    // restart the fade.
    if (s.busy)
        PanelControls::swapShown(m_spinner, m_button);
    else
        PanelControls::swapShown(m_button, m_spinner);
    m_slider->setEnabled(!s.busy);
    m_switch->setEnabled(!s.busy);
    // The switch follows whether the login agent is present, not the last click. If a request
    // leaves the agent as it was, the next render shows that state again.
    if (m_switch->isOn() != s.agentPresent) m_switch->setOn(s.agentPresent);
    // A held slider is the user's; a sync never reports itself as a choice.
    if (!m_slider->isSliderDown()) {
        // Without the blocker, setValue would emit valueChanged and the view would store the
        // synced value in m_niceChoice as if the user had picked it.
        const QSignalBlocker blocker(m_slider);
        const qint64 chosen = chosenNice(s.niceValue);
        // The slider holds -10 to 20, so a chosen nice of -15 puts the handle at -10. The readouts
        // below are given the unclamped value.
        m_slider->setValue(int(std::clamp<qint64>(chosen, -10, 20)));
    }
    // Needed even after setValue, because the blocked signal cannot update the number, warning and
    // command.
    showChoice(s.niceValue);
}

// ---- busiest row ----

PriorityLiveRow::PriorityLiveRow(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 5, 8, 5);
    layout->setSpacing(8);
    m_cpu = PanelControls::figure(12, QFont::DemiBold, Theme::secondary(), 54);
    layout->addWidget(m_cpu);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(0);
    m_name = text(QString(), 13, QFont::Medium, Theme::primary());
    lines->addWidget(m_name);
    m_pid = text(QString(), 10, QFont::Normal, Theme::secondary());
    lines->addWidget(m_pid);
    layout->addLayout(lines, 1);
    addSpaceOfAtLeast(layout, 5);
    m_nice = new Pill;
    layout->addWidget(m_nice);

    auto* frame = new QHBoxLayout;
    m_spinnerFrame = Boxes::holder(frame);
    // The frame has a fixed width of its own, so the small spinner centred in it does not decide
    // how much room this end of the row takes.
    m_spinnerFrame->setFixedWidth(92);
    frame->addWidget(new Spinner(ControlSize::small), 0, Qt::AlignCenter);
    m_spinnerFrame->hide();
    layout->addWidget(m_spinnerFrame);

    auto* buttons = new QHBoxLayout;
    m_buttons = Boxes::holder(buttons);
    buttons->setSpacing(3);
    // The buttons are built once, from the list for a nice of -5. setProcess later changes their
    // visibility and enabled state but adds none and leaves text and target value alone. The lists
    // for other nice values must therefore keep the same order and be no longer.
    for (const RowButton& b : rowButtons(-5)) {
        QPushButton* button = PanelControls::button(b.text, false, ControlSize::mini);
        button->setToolTip(b.help);
        button->setAccessibleDescription(b.help);
        const qint64 to = b.to;
        // The target value is fixed per button, while m_process is read at the click, so a reused
        // row sends the process it shows at that moment.
        connect(button, &QPushButton::clicked, this, [this, to] { emit reniceRequested(m_process, to); });
        buttons->addWidget(button);
        m_buttonList.append(button);
    }
    layout->addWidget(m_buttons);
}

// Updates the row in place; the view keeps a row for a pid across renders, so every visible part
// has to be set again here.
void PriorityLiveRow::setProcess(const PriorityProcess& p, bool busy) {
    m_process = p;
    m_cpu->setText(cpuText(p.cpu));
    m_cpu->setColor(cpuAccent(p.cpu) ? DynamicColor(Theme::accent()) : Theme::secondary());
    m_name->setText(p.name);
    m_pid->setText(QStringLiteral("pid ") + QString::number(p.id));
    const std::optional<QString> pill = PriorityLogic::nicePill(p.nice);
    // No pill text means that the pill is hidden; its old text may remain, unseen, until the next
    // value.
    m_nice->setVisible(pill.has_value());
    if (pill) m_nice->setText(*pill);

    const QList<RowButton> wanted = rowButtons(p.nice);
    for (int i = 0; i < m_buttonList.size(); ++i) {
        // Matches buttons to wanted entries by position: with three built and two wanted, the
        // third is hidden. The size test also guards the access to wanted on the next line.
        m_buttonList[i]->setVisible(i < wanted.size());
        if (i < wanted.size()) m_buttonList[i]->setEnabled(wanted[i].enabled);
    }
    if (busy)
        PanelControls::swapShown(m_spinnerFrame, m_buttons);
    else
        PanelControls::swapShown(m_buttons, m_spinnerFrame);
    const QString name = liveAccessibilityLabel(p);
    // Setting an accessible name notifies assistive technology, so an unchanged name is not
    // announced again on each render.
    if (accessibleName() != name) setAccessibleName(name);
}

// ---- view ----

ProcessPriorityView::ProcessPriorityView(PriorityManager& manager, Options options, QWidget* parent)
    : QWidget(parent), m_manager(manager), m_options(std::move(options)) {
    // An empty function would throw when called, so the default must be in place before the first
    // snapshot is taken at the end of this constructor.
    if (!m_options.agentExists)
        m_options.agentExists = [](const QString& path) { return QFileInfo::exists(path); };

    m_page = PanelControls::installPage(this);
    m_refresh = PanelControls::button(QStringLiteral("Refresh"), false, ControlSize::small,
                                      QStringLiteral("arrow.clockwise"));
    GradientButtonStyle::setLabelFont(m_refresh, 12, QFont::Medium);
    QVBoxLayout* headColumn = PanelControls::addHeader(
        m_page,
        new HeroHeader(
            QStringLiteral("cpu"), QStringLiteral("Process Priority"),
            QStringLiteral("Give network and UI processes more CPU under load — or make background "
                           "daemons yield.")),
        21, m_refresh);
    auto* callout = new Card(13);
    {
        auto* row = new QHBoxLayout;
        row->setSpacing(13);
        row->addWidget(new GradientSymbol(QStringLiteral("info.circle.fill"), 16), 0, Qt::AlignTop);
        auto* lines = new QVBoxLayout;
        lines->setSpacing(3);
        lines->addWidget(
            text(QStringLiteral("Priority changes reset on reboot"), 13, QFont::DemiBold, Theme::primary()));
        lines->addWidget(
            text(QStringLiteral("Turn on \"Apply at login\" per process to keep it. Raising priority "
                                "(negative values) needs admin and can make the system feel sluggish "
                                "if overused."),
                 12, QFont::Normal, Theme::secondary(), true));
        row->addLayout(lines, 1);
        cardColumn(callout)->addLayout(row);
    }
    headColumn->addWidget(callout);

    // The target cards, built once.
    for (const PriorityTarget& target : PriorityCatalog::targets()) {
        auto* card = new PriorityTargetCard(target);
        m_cards.append(card);
        m_page->addWidget(card);
        // The lambda holds its own copy of the target, since the loop's reference ends with the
        // loop. applyTarget gets no nice value: this button does not use the slider's choice.
        connect(card->button(), &QPushButton::clicked, this,
                [this, target] { thenRefreshLive(m_manager, m_manager.applyTarget(target)); });
        // A move updates this card alone, without a render and without a call to the manager, so
        // dragging changes no process.
        connect(card, &PriorityTargetCard::sliderChanged, this, [this, card, target](double value) {
            setNiceBinding(m_niceChoice, target, value);
            card->showChoice(value);
        });
        connect(card->loginSwitch(), &ToggleSwitch::toggleRequested, this, [this, target](bool on) {
            // Computes the value as renderCard does for the slider, so the nice sent at login
            // matches the choice on display. The snapshot is read at the click, not when the
            // connection is made.
            const qint64 nice =
                chosenNice(niceBinding(m_niceChoice, target, currentNice(m_snapshot, target)));
            // Switched on, the agent renices the target's processes at once.
            thenRefreshLive(m_manager, m_manager.setApplyAtLogin(target, nice, on));
        });
    }

    // Busiest processes.
    auto* liveColumn = new QVBoxLayout;
    auto* live = Boxes::holder(liveColumn);
    liveColumn->setSpacing(8);
    auto* liveHeader = new QHBoxLayout;
    liveHeader->setSpacing(8);
    auto* liveTitle = new TextLabel(QStringLiteral("Busiest processes"));
    sectionTitle(liveTitle);
    liveHeader->addWidget(liveTitle);
    liveHeader->addStretch(1);
    m_liveSpinner = new Spinner(ControlSize::small);
    m_liveSpinner->hide();
    liveHeader->addWidget(m_liveSpinner);
    m_liveRefresh = PanelControls::button(QStringLiteral("Refresh"), false, ControlSize::small,
                                          QStringLiteral("arrow.clockwise"));
    GradientButtonStyle::setLabelFont(m_liveRefresh, 11, QFont::Medium);
    liveHeader->addWidget(m_liveRefresh);
    liveColumn->addLayout(liveHeader);
    liveColumn->addWidget(
        text(QStringLiteral("Sorted by CPU. Lower nice = higher priority (needs admin); higher "
                            "nice makes a process yield."),
             12, QFont::Normal, Theme::secondary(), true));
    // The list card and the empty card occupy the same section; render shows exactly one of them.
    m_liveCard = new Card(8);
    m_liveColumn = cardColumn(m_liveCard, 1);
    liveColumn->addWidget(m_liveCard);
    m_emptyCard = new Card(13);
    m_emptyText = text(QString(), 13, QFont::Normal, Theme::secondary());
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setContentsMargins(0, 21, 0, 21);
    cardColumn(m_emptyCard)->addWidget(m_emptyText);
    liveColumn->addWidget(m_emptyCard);
    m_page->addWidget(live);

    // Emergency reset.
    auto* resetRow = new QWidget;
    auto* reset = new QHBoxLayout(resetRow);
    reset->setContentsMargins(0, 8, 0, 0);
    reset->addStretch(1);
    m_reset = PanelControls::button(QStringLiteral("Emergency: Reset all to default"), false,
                                    ControlSize::regular, QStringLiteral("arrow.uturn.backward"));
    GradientButtonStyle::setLabelFont(m_reset, 13, QFont::DemiBold);
    reset->addWidget(m_reset);
    reset->addStretch(1);
    m_page->addWidget(resetRow);

    connect(m_refresh, &QPushButton::clicked, this, [this] { m_manager.refresh(); });
    connect(m_liveRefresh, &QPushButton::clicked, this, [this] { m_manager.refreshLive(); });
    connect(m_reset, &QPushButton::clicked, this, &ProcessPriorityView::askToReset);
    // Queued, so the manager's own code finishes before the panel reacts. The signal carries no
    // data, because the later render takes its own snapshot.
    connect(&m_manager, &PriorityManager::changed, this, &ProcessPriorityView::scheduleRender,
            Qt::QueuedConnection);
    // Fills the widgets before the panel is first shown. It must stay after the construction
    // above, as render uses the cards, columns and buttons through plain pointers.
    render(PrioritySnapshot::of(m_manager, m_options.agentExists));
}

void ProcessPriorityView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Loading happens on the first show alone; hiding and showing the panel again does not repeat
    // it. The flag is set even when showTask is off.
    if (m_shown) return;
    m_shown = true;
    if (!m_options.showTask) return;
    thenRefreshLive(m_manager, m_manager.refresh());
}

// Static and given the manager, so nothing in the continuation refers to the panel.
void ProcessPriorityView::thenRefreshLive(PriorityManager& manager, QFuture<void> operation) {
    // Chained on the manager: the list is read even when the panel is gone by then.
    PriorityManager* chained = &manager;
    // The manager is the context object: the continuation runs in its thread and is dropped if the
    // manager is destroyed first. A cancelled operation does not run it either.
    operation.then(chained, [chained] { chained->refreshLive(); });
}

void ProcessPriorityView::scheduleRender() {
    m_renderTurn.request();
}

void ProcessPriorityView::render(const PrioritySnapshot& s) {
    // Stored first, because renderCard reads m_snapshot rather than the argument. The login switch
    // also reads it between renders.
    m_snapshot = s;
    m_refresh->setEnabled(!s.refreshing);
    for (PriorityTargetCard* card : std::as_const(m_cards))
        renderCard(card);

    m_liveSpinner->setVisible(s.refreshingLive);
    m_liveRefresh->setVisible(!s.refreshingLive);
    // A pid listed twice shows its first listing.
    QList<qint32> pids;
    // The pointers refer into s.liveProcesses, which stays unchanged during this call; they must
    // not be kept beyond it.
    QList<const PriorityProcess*> shown;
    for (const PriorityProcess& p : s.liveProcesses) {
        // Each pid is a row's key and may appear once. Pids 12, 7, 12 give two rows, 12 and 7, in
        // that order.
        if (pids.contains(p.id)) continue;
        pids.append(p.id);
        shown.append(&p);
    }
    // Rows are kept by pid in m_liveRows, and the function supplied here creates and connects a
    // row for a new pid. Connecting at creation avoids a second connection when an existing row is
    // updated.
    syncKeyed(m_liveColumn, m_liveRows, pids, [this](qint32) {
        auto* row = new PriorityLiveRow;
        connect(row, &PriorityLiveRow::reniceRequested, this,
                [this](const PriorityProcess& process, qint64 to) { m_manager.setNice(process, to); });
        return row;
    });
    // The lookup is used without a null test, so it depends on syncKeyed having left a row for
    // each pid in the list.
    for (const PriorityProcess* p : std::as_const(shown))
        m_liveRows.value(p->id)->setProcess(*p, s.busy.contains(p->id));
    m_liveCard->setVisible(!s.liveProcesses.isEmpty());
    m_emptyCard->setVisible(s.liveProcesses.isEmpty());
    // Set even while the empty card is hidden; the wording depends on whether a list is being
    // read, so it must follow that state too.
    m_emptyText->setText(emptyLiveText(s.refreshingLive));
}

// Gathers the card's state from m_snapshot and m_niceChoice. The second is the panel's own and
// outlives snapshots, so a render does not discard a slider choice.
void ProcessPriorityView::renderCard(PriorityTargetCard* card) {
    const PriorityTarget& target = card->target();
    PriorityTargetCard::State state;
    state.runningCount = running(m_snapshot, target).size();
    state.currentNice = currentNice(m_snapshot, target);
    state.busy = m_snapshot.busyTargets.contains(target.id);
    state.agentPresent = m_snapshot.agentsPresent.contains(target.id);
    // Current nice may have no value; it is passed on as it is, and niceBinding settles the
    // slider's number from it and the stored choices.
    state.niceValue = niceBinding(m_niceChoice, target, state.currentNice);
    card->setState(state);
}

void ProcessPriorityView::askToReset() {
    m_confirmingReset = true;
    // While a dialog exists, another request leaves it in place and opens no second one. m_dialog
    // turns null by itself once the dialog is destroyed.
    if (m_dialog) return;
    QPointer<ProcessPriorityView> self(this);
    PriorityManager* manager = &m_manager;
    // The two callbacks differ in lifetime. The reset uses the manager directly and works without
    // the panel, so the manager must outlive the dialog. The other touches the panel's flag and
    // checks first that the panel still exists.
    m_dialog = ConfirmDialog::present(
        this, {resetTitle(), resetMessage(), QStringLiteral("Reset All"), true},
        [manager] { thenRefreshLive(*manager, manager->resetAll()); },
        [self] {
            if (self) self->m_confirmingReset = false;
        });
}

// Searches the cards in catalog order and returns null for an unknown id, so callers have to test
// the result.
PriorityTargetCard* ProcessPriorityView::card(const QString& targetID) const {
    for (PriorityTargetCard* c : m_cards)
        if (c->target().id == targetID) return c;
    return nullptr;
}

// Walks the layout because m_liveRows is a hash and has no display order. The cast skips layout
// items that are not live rows.
QList<PriorityLiveRow*> ProcessPriorityView::liveRows() const {
    QList<PriorityLiveRow*> list;
    for (int i = 0; i < m_liveColumn->count(); ++i)
        if (auto* r = qobject_cast<PriorityLiveRow*>(m_liveColumn->itemAt(i)->widget())) list.append(r);
    return list;
}

ConfirmDialog* ProcessPriorityView::dialog() const {
    // Converts the guarded pointer, so the result is null before the first request and after the
    // dialog is destroyed.
    return m_dialog;
}
