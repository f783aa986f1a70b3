/*
 * Assembles the process-priority page and links it to the manager. The constructor builds the
 * widgets once, and each change in the manager then asks for a render, which takes a fresh
 * snapshot and updates the widgets in place. Buttons and switches call the manager and leave the
 * widgets to the next render; the slider is the exception, as its choice lives in this view and is
 * shown at once. Operations on targets, and the reset, are followed by a new reading of the
 * busiest list through thenRefreshLive.
 */
#include "panels/tools/priority/ProcessPriorityView.h"

#include "panels/tools/PanelControls.h"
#include "ui/Boxes.h"
#include "ui/Buttons.h"
#include "ui/Card.h"
#include "ui/ConfirmDialog.h"
#include "ui/GradientButtonStyle.h"
#include "ui/HeroHeader.h"
#include "ui/Labels.h"
#include "ui/PanelPage.h"
#include "ui/Spinner.h"
#include "ui/SyncKeyed.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/ToggleSwitch.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QPainter>
#include <QPushButton>

using namespace PriorityLogic;

namespace {

// A symbol filled with the accent gradient.
class GradientSymbol : public QWidget {
public:
    GradientSymbol(const QString& name, qreal size) : m_name(name), m_size(size) {
        // The symbol's own size, but never narrower or shorter than the rounded point size, so a
        // small glyph still takes up a full square in the row.
        setFixedSize(Theme::symbolSize(name, size).toSize().expandedTo(QSize(qRound(size), qRound(size))));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setOpacity(Theme::opacity(this));
        const QRectF r = rect();
        // The gradient is computed over the whole widget rectangle, so it spans the symbol's area.
        Theme::drawSymbol(p, r, m_name, m_size, Theme::accentGradient(r));
    }

private:
    QString m_name;
    qreal m_size;
};

} // namespace

ProcessPriorityView::ProcessPriorityView(PriorityManager& manager, Options options, QWidget* parent)
    : QWidget(parent), m_manager(manager), m_options(std::move(options)) {
    // Must be settled before the first snapshot below: the function is called for each target, and
    // calling an empty std::function throws.
    if (!m_options.agentExists)
        m_options.agentExists = [](const QString& path) { return QFileInfo::exists(path); };

    // The page comes first because the four steps after it add to it. They in turn create the
    // buttons connected below and the widgets that render touches, so neither may move ahead of
    // them.
    m_page = installPanelPage(this);
    addHeader();
    addTargetCards();
    addBusiest();
    addReset();

    connect(m_refresh, &QPushButton::clicked, this, [this] { m_manager.refresh(); });
    connect(m_liveRefresh, &QPushButton::clicked, this, [this] { m_manager.refreshLive(); });
    connect(m_reset, &QPushButton::clicked, this, &ProcessPriorityView::askToReset);
    // Queued, so the manager's emitting call returns before the view reacts, and a render never
    // runs in the middle of the manager's own work.
    connect(&m_manager, &PriorityManager::changed, this, &ProcessPriorityView::scheduleRender,
            Qt::QueuedConnection);
    // Called directly rather than scheduled, so the cards and the list hold the manager's present
    // state before the panel is first shown.
    render(PrioritySnapshot::of(m_manager, m_options.agentExists));
}

// The header with its Refresh button, and the callout under it.
void ProcessPriorityView::addHeader() {
    m_refresh = Buttons::gradient(QStringLiteral("Refresh"), false, ControlSize::small,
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
        lines->addWidget(Labels::selectable(QStringLiteral("Priority changes reset on reboot"), 13,
                                            QFont::DemiBold, Theme::primary()));
        lines->addWidget(Labels::selectable(
            QStringLiteral("Turn on \"Apply at login\" per process to keep it. Raising priority "
                           "(negative values) needs admin and can make the system feel sluggish "
                           "if overused."),
            12, QFont::Normal, Theme::secondary(), true));
        row->addLayout(lines, 1);
        Boxes::column(callout)->addLayout(row);
    }
    headColumn->addWidget(callout);
}

// The target cards, built once.
void ProcessPriorityView::addTargetCards() {
    for (const PriorityTarget& target : PriorityCatalog::targets()) {
        auto* card = new PriorityTargetCard(target);
        m_cards.append(card);
        m_page->addWidget(card);
        // The lambdas capture a copy of the target, so they do not depend on the loop's reference
        // staying valid.
        connect(card->button(), &QPushButton::clicked, this,
                [this, target] { thenRefreshLive(m_manager, m_manager.applyTarget(target)); });
        // Storing a choice changes nothing in the manager, so no render follows from it. The card
        // is therefore told directly; otherwise its figure, warning and command would lag behind
        // the slider.
        connect(card, &PriorityTargetCard::sliderChanged, this, [this, card, target](double value) {
            setNiceBinding(m_niceChoice, target, value);
            card->showChoice(value);
        });
        connect(card->loginSwitch(), &ToggleSwitch::toggleRequested, this, [this, target](bool on) {
            // Worked out at the moment of the click by the same rule renderCard uses, so the agent
            // gets the nice that the card shows. With the slider moved to 7 that is 7; with no
            // choice made and the process at 0 it is 0.
            const qint64 nice =
                chosenNice(niceBinding(m_niceChoice, target, currentNice(m_snapshot, target)));
            // Switched on, the agent renices the target's processes at once.
            thenRefreshLive(m_manager, m_manager.setApplyAtLogin(target, nice, on));
        });
    }
}

void ProcessPriorityView::addBusiest() {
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
    m_liveRefresh = Buttons::gradient(QStringLiteral("Refresh"), false, ControlSize::small,
                                      QStringLiteral("arrow.clockwise"));
    GradientButtonStyle::setLabelFont(m_liveRefresh, 11, QFont::Medium);
    liveHeader->addWidget(m_liveRefresh);
    liveColumn->addLayout(liveHeader);
    liveColumn->addWidget(
        Labels::selectable(QStringLiteral("Sorted by CPU. Lower nice = higher priority (needs admin); higher "
                                          "nice makes a process yield."),
                           12, QFont::Normal, Theme::secondary(), true));
    // This card and the empty one below share the same place; render shows one or the other.
    m_liveCard = new Card(8);
    m_liveColumn = Boxes::column(m_liveCard, 1);
    liveColumn->addWidget(m_liveCard);
    m_emptyCard = new Card(13);
    m_emptyText = Labels::selectable(QString(), 13, QFont::Normal, Theme::secondary());
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setContentsMargins(0, 21, 0, 21);
    Boxes::column(m_emptyCard)->addWidget(m_emptyText);
    liveColumn->addWidget(m_emptyCard);
    m_page->addWidget(live);
}

// The emergency reset.
void ProcessPriorityView::addReset() {
    auto* resetRow = new QWidget;
    auto* reset = new QHBoxLayout(resetRow);
    reset->setContentsMargins(0, 8, 0, 0);
    reset->addStretch(1);
    m_reset = Buttons::gradient(QStringLiteral("Emergency: Reset all to default"), false,
                                ControlSize::regular, QStringLiteral("arrow.uturn.backward"));
    GradientButtonStyle::setLabelFont(m_reset, 13, QFont::DemiBold);
    reset->addWidget(m_reset);
    reset->addStretch(1);
    m_page->addWidget(resetRow);
}

void ProcessPriorityView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A widget is shown again whenever the user comes back to it, but the opening refresh belongs
    // to the first time alone.
    if (m_shown) return;
    m_shown = true;
    if (!m_options.showTask) return;
    // The two readings run in sequence: the busiest list is read once the targets' refresh has
    // finished.
    thenRefreshLive(m_manager, m_manager.refresh());
}

void ProcessPriorityView::thenRefreshLive(PriorityManager& manager, QFuture<void> operation) {
    // Chained on the manager: the list is read even when the panel is gone by then.
    PriorityManager* chained = &manager;
    // The manager is also the continuation's context, so refreshLive runs in the manager's thread
    // and is dropped if the manager is destroyed first. A cancelled or failed operation skips the
    // continuation, and the list is then not read again.
    operation.then(chained, [chained] { chained->refreshLive(); });
}

void ProcessPriorityView::scheduleRender() {
    m_renderTurn.request();
}

void ProcessPriorityView::render(const PrioritySnapshot& s) {
    // Stored first, because renderCard reads the snapshot from the member, as does the login
    // switch's handler later on.
    m_snapshot = s;
    m_refresh->setEnabled(!s.refreshing);
    for (PriorityTargetCard* card : std::as_const(m_cards))
        renderCard(card);

    m_liveSpinner->setVisible(s.refreshingLive);
    m_liveRefresh->setVisible(!s.refreshingLive);
    // A pid listed twice shows its first listing.
    QList<qint32> pids;
    // Pointers into the list held by `s`, which outlives this call. They must not be kept beyond
    // it.
    QList<const PriorityProcess*> shown;
    for (const PriorityProcess& p : s.liveProcesses) {
        // Rows are keyed by pid, so a repeated key would stand for two places but have one row.
        // For pids 12, 40, 12 the keys are 12 and 40, and the second listing of 12 is ignored.
        if (pids.contains(p.id)) continue;
        pids.append(p.id);
        shown.append(&p);
    }
    // The callback makes the row and connects it in one go, so each row has a single connection
    // however often the list is rendered.
    syncKeyed(m_liveColumn, m_liveRows, pids, [this](qint32) {
        auto* row = new PriorityLiveRow;
        // The row sends along the process it shows, so nothing has to be looked up by pid. Unlike
        // the target actions, no reading of the list is chained to this renice here.
        connect(row, &PriorityLiveRow::reniceRequested, this,
                [this](const PriorityProcess& process, qint64 to) { m_manager.setNice(process, to); });
        return row;
    });
    // Runs after the sync, which has to have put a row in the hash for each pid, since the
    // looked-up pointer is used without a check. Rows that were kept get their new figures here
    // too.
    for (const PriorityProcess* p : std::as_const(shown))
        m_liveRows.value(p->id)->setProcess(*p, s.busy.contains(p->id));
    // Testing the unfiltered list is enough: dropping repeats always keeps the first listing, so
    // both lists are empty together.
    m_liveCard->setVisible(!s.liveProcesses.isEmpty());
    m_emptyCard->setVisible(s.liveProcesses.isEmpty());
    m_emptyText->setText(emptyLiveText(s.refreshingLive));
}

void ProcessPriorityView::renderCard(PriorityTargetCard* card) {
    const PriorityTarget& target = card->target();
    PriorityTargetCard::State state;
    state.counted = m_snapshot.refreshed;
    state.runningCount = running(m_snapshot, target).size();
    state.currentNice = currentNice(m_snapshot, target);
    state.busy = m_snapshot.busyTargets.contains(target.id);
    state.agentPresent = m_snapshot.agentsPresent.contains(target.id);
    // A stored choice outranks the nice just read, so a refresh does not move a slider the user
    // has set. Cards without a choice follow the running process, or the suggestion if there is
    // none.
    state.niceValue = niceBinding(m_niceChoice, target, state.currentNice);
    card->setState(state);
}

void ProcessPriorityView::askToReset() {
    m_confirmingReset = true;
    // One dialog at a time: while an earlier one exists, another click opens nothing. The QPointer
    // turns null when the dialog is destroyed, which lets the next click open a new one.
    if (m_dialog) return;
    // The callbacks may run after the view has gone. The flag is reached through a guarded
    // pointer, while the reset captures the manager alone and so does not need the view at all.
    QPointer<ProcessPriorityView> self(this);
    PriorityManager* manager = &m_manager;
    m_dialog = ConfirmDialog::present(
        this, {resetTitle(), resetMessage(), QStringLiteral("Reset All"), true},
        [manager] { thenRefreshLive(*manager, manager->resetAll()); },
        [self] {
            if (self) self->m_confirmingReset = false;
        });
}

PriorityTargetCard* ProcessPriorityView::card(const QString& targetID) const {
    for (PriorityTargetCard* c : m_cards)
        if (c->target().id == targetID) return c;
    // An unknown id gives null, so callers have to check.
    return nullptr;
}

QList<PriorityLiveRow*> ProcessPriorityView::liveRows() const {
    QList<PriorityLiveRow*> list;
    // Read from the layout because the hash of rows has no order. Layout items that hold no
    // widget, or another kind of widget, fail the cast and are left out.
    for (int i = 0; i < m_liveColumn->count(); ++i)
        if (auto* r = qobject_cast<PriorityLiveRow*>(m_liveColumn->itemAt(i)->widget())) list.append(r);
    return list;
}

ConfirmDialog* ProcessPriorityView::dialog() const {
    return m_dialog;
}
