/*
 * Draws the quick actions as cards below a fixed header and a card that writes the revert script.
 * The engine owns the list of actions and the set of busy keys; each sync matches the cards to
 * both, keeping a card as long as its key remains. A card never runs anything itself: its button
 * emits the action, and the panel either passes it to the engine or asks first.
 */
#include "panels/tweaks/ActionsView.h"

#include "panels/tweaks/ActionsLogic.h"
#include "tweaks/TweakEngine.h"
#include "ui/Boxes.h"
#include "ui/Buttons.h"
#include "ui/ConfirmDialog.h"
#include "ui/GlyphTile.h"
#include "ui/HeroHeader.h"
#include "ui/Labels.h"
#include "ui/LayoutSpace.h"
#include "ui/Pill.h"
#include "ui/Spinner.h"
#include "ui/SymbolView.h"
#include "ui/SyncKeyed.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>

namespace {

// The layout every card of the panel shares: a centred row, spacing 13.
QHBoxLayout* cardRow(Card* card) {
    return Boxes::row(card, 13);
}

// The column is made without a widget and gets its owner from the row. Its stretch of 1 takes the
// spare width, which keeps the trailing control at the right edge.
QVBoxLayout* textColumn(QHBoxLayout* row) {
    auto* column = Boxes::column(nullptr, 3);
    row->addLayout(column, 1);
    return column;
}

TextLabel* headline(const QString& text) {
    return Labels::selectable(text, 15, QFont::DemiBold, Theme::primary());
}

TextLabel* bodyLabel(const QString& text) {
    return Labels::selectable(text, 13, QFont::Normal, Theme::secondary(), true);
}

QPushButton* filledButton(const QString& text) {
    auto* button = Buttons::gradient(text, true);
    // Without the fixed policy the layout could stretch the button beyond its natural size.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace

// The texts given here are starting values; the closing setAction stores the action and settles
// lock and pill, so a card is complete once constructed.
ActionCard::ActionCard(const SystemAction& action, QWidget* parent) : Card(Theme::contentPadding, parent) {
    QHBoxLayout* row = cardRow(this);
    m_tile = new GlyphTile(action.icon, 38, false, false);
    row->addWidget(m_tile, 0, Qt::AlignVCenter);
    QVBoxLayout* column = textColumn(row);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    m_title = headline(action.title);
    titleLine->addWidget(m_title, 0, Qt::AlignVCenter);
    m_lock = new SymbolView(QStringLiteral("lock"), 10, Theme::secondary());
    titleLine->addWidget(m_lock, 0, Qt::AlignVCenter);
    m_pill = new Pill;
    titleLine->addWidget(m_pill, 0, Qt::AlignVCenter);
    titleLine->addStretch(1);
    column->addLayout(titleLine);
    m_summary = bodyLabel(action.summary);
    column->addWidget(m_summary);
    addSpaceOfAtLeast(row, 8); // before the trailing control

    // A stack takes the size of its largest page, so swapping button and spinner does not shift
    // the text beside it. The spinner sits in a frame because a page fills the stack, and the
    // frame's layout can centre it.
    m_trailing = new QStackedWidget;
    auto* spinnerLayout = new QHBoxLayout;
    m_spinnerFrame = Boxes::holder(spinnerLayout);
    m_spinner = new Spinner(ControlSize::small);
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_run = filledButton(QStringLiteral("Run"));
    // Sends the action stored at the time of the click, so an update through setAction needs no
    // new connection.
    connect(m_run, &QPushButton::clicked, this, [this] { emit runRequested(m_action); });
    // The first page added becomes the current one, so a new card shows Run until setBusy says
    // otherwise.
    m_trailing->addWidget(m_run);
    m_trailing->addWidget(m_spinnerFrame);
    m_trailing->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(m_trailing, 0, Qt::AlignVCenter);

    setAction(action);
}

void ActionCard::setAction(const SystemAction& action) {
    m_action = action;
    const ActionsLogic::Row shown = ActionsLogic::row(action);
    // Tile and labels are touched only when their value differs, so an update of one field leaves
    // the others alone.
    if (m_tile->systemName() != shown.icon) m_tile->setSystemName(shown.icon);
    if (m_title->fullText() != shown.title) m_title->setText(shown.title);
    if (m_summary->fullText() != shown.summary) m_summary->setText(shown.summary);
    m_lock->setVisible(shown.lock);
    m_pill->setText(shown.pill);
    m_pill->setVisible(!shown.pill.isEmpty());
}

void ActionCard::setBusy(bool busy) {
    QWidget* shown = ActionsLogic::trailing(busy) == ActionsLogic::Trailing::spinner
                         ? m_spinnerFrame
                         : static_cast<QWidget*>(m_run);
    if (m_trailing->currentWidget() != shown) m_trailing->setCurrentWidget(shown);
}

// Returns the spinner itself and not the frame, which exists only to centre it.
QWidget* ActionCard::trailingControl() const {
    return m_trailing->currentWidget() == m_spinnerFrame ? static_cast<QWidget*>(m_spinner)
                                                         : m_trailing->currentWidget();
}

ActionsView::ActionsView(TweakEngine& engine, QWidget* parent)
    : PanelPage(PanelPage::standardWidth, parent, PanelPage::ScrollBars::visible), m_engine(engine) {
    column()->setSpacing(21);
    const ActionsLogic::Header head = ActionsLogic::header();
    addWidget(new HeroHeader(head.icon, head.title, head.blurb));
    column()->addSpacing(5);

    const ActionsLogic::EmergencyScriptRow script = ActionsLogic::emergencyScriptRow();
    m_script = new Card(Theme::contentPadding);
    QHBoxLayout* row = cardRow(m_script);
    row->addWidget(new GlyphTile(script.icon, 38, false, false), 0, Qt::AlignVCenter);
    QVBoxLayout* text = textColumn(row);
    text->addWidget(headline(script.title));
    text->addWidget(bodyLabel(script.sentence));
    addSpaceOfAtLeast(row, 8); // before the trailing control
    m_create = filledButton(script.button);
    connect(m_create, &QPushButton::clicked, this, [this] { m_engine.writeEmergencyRevertScript(); });
    row->addWidget(m_create, 0, Qt::AlignVCenter);
    addWidget(m_script);
    // Cards begin right after the script card. The index is looked up because spacings count as
    // layout items too, and a fixed number would break when one is added above.
    m_firstCard = column()->indexOf(m_script) + 1;
    // The stretch stays behind the cards, which are inserted before it, and keeps them at the top
    // of a tall panel.
    column()->addStretch(1);

    connect(&m_engine, &TweakEngine::changed, this, &ActionsView::scheduleSync);
    sync();
}

QList<ActionCard*> ActionsView::rows() const {
    QList<ActionCard*> list;
    // The closing stretch has no widget, so the cast gives null and it is skipped.
    for (int i = m_firstCard; i < column()->count(); ++i)
        if (auto* card = qobject_cast<ActionCard*>(column()->itemAt(i)->widget())) list << card;
    return list;
}

void ActionsView::scheduleSync() {
    m_syncTurn.request();
}

// Matches cards to the engine's actions by key. A kept card is rewritten only if its action
// changed, but its busy state is set each time, as that lives in the engine and can change while
// the action stays equal.
void ActionsView::sync() {
    syncKeyed(
        column(), m_cards, m_engine.actions(), [](const SystemAction& a) { return a.key; },
        [this](const SystemAction& action) {
            auto* card = new ActionCard(action);
            connect(card, &ActionCard::runRequested, this, &ActionsView::runPressed);
            card->setBusy(m_engine.busy().contains(action.key));
            return card;
        },
        [this](const SystemAction& action, ActionCard* card) {
            if (!(card->action() == action)) card->setAction(action);
            card->setBusy(m_engine.busy().contains(action.key));
        },
        m_firstCard);
}

// A harmless action goes to the engine at once. A destructive one is remembered in m_confirming
// and runs only from the dialog's confirm callback.
void ActionsView::runPressed(const SystemAction& action) {
    if (ActionsLogic::runIntent(action) == ActionsLogic::Intent::run) {
        m_engine.run(action);
        return;
    }
    m_confirming = action;
    // The confirm action holds the engine and a copy of the action, never the panel, which
    // may be gone before the dialog ends.
    TweakEngine* engine = &m_engine;
    QPointer<ActionsView> self(this);
    ConfirmDialog::present(
        window(), ActionsLogic::confirmation(action), [engine, action] { engine->run(action); },
        [self] {
            // Cleared when the dialog ends, provided the panel still exists.
            if (self) self->m_confirming.reset();
        });
}
