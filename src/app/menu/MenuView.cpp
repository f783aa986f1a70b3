/*
 * Lays out the menu's column of widgets in the constructor and then keeps it in step with the
 * model. The model's changed signal goes to scheduleRefresh(), and the refresh it requests copies
 * the engine's applied count, favourites, batch flag and status sentence into the widgets. Clicks
 * go the other way, straight to the engine, and the batch buttons re-read the batch flag at once
 * instead of waiting for that refresh. Showing the view refreshes it and lets the status wait run;
 * hiding it stops the wait and drops a pending beta question.
 */
#include "app/menu/MenuView.h"

#include "app/AppModel.h"
#include "app/menu/FavoriteRow.h"
#include "app/menu/HeaderTile.h"
#include "app/menu/MenuLogic.h"
#include "app/menu/MenuMetrics.h"
#include "app/menu/MenuStyle.h"
#include "platform/AppActivator.h"
#include "ui/BetaWarningDialog.h"
#include "ui/Boxes.h"
#include "ui/Disclosure.h"
#include "ui/Divider.h"
#include "ui/KeyboardFocus.h"
#include "ui/KeyedClearTimer.h"
#include "ui/Labels.h"
#include "ui/SymbolView.h"
#include "ui/SyncKeyed.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/ToggleSwitch.h"
#include "ui/UiAccessibility.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QHideEvent>
#include <QPainter>
#include <QVariantAnimation>

using namespace MenuLogic;
using MenuStyle::kFontSize;

MenuView::MenuView(AppModel& model, QWidget* parent) : MenuView(model, Options(), parent) {}

MenuView::MenuView(AppModel& model, Options options, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("menuView"));
    setFixedWidth(288);
    KeyboardFocus::setPage(this);
    QPalette tinted = palette();
    tinted.setColor(QPalette::Highlight, Theme::accent());
    setPalette(tinted);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(13, 13, 13, 13);
    column->setSpacing(13);
    column->setAlignment(Qt::AlignTop);
    // Each call appends to the column, so this order is the order on screen. All six must have run
    // before refresh() below, which uses members they set, such as m_metrics, m_recommended and
    // m_statusTimer.
    addHeader(column);
    addFavorites(column);
    addActions(column);
    addPresets(column);
    addQuit(column);
    addStatus(column, options);

    connect(&model, &AppModel::changed, this, &MenuView::scheduleRefresh);
    refresh();
}

void MenuView::addHeader(QVBoxLayout* column) {
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new HeaderTile, 0, Qt::AlignVCenter);
    header->addWidget(new TextLabel(QStringLiteral("Zenlar"), 14, QFont::DemiBold, Theme::primary()), 0,
                      Qt::AlignVCenter);
    header->addStretch(1);
    column->addLayout(header);

    m_metrics = new MenuMetrics(m_model.metrics(), m_model.engine().appliedCount());
    column->addWidget(m_metrics);
    column->addWidget(new Divider);
}

void MenuView::addFavorites(QVBoxLayout* column) {
    m_favorites = new QWidget;
    m_favoriteColumn = Boxes::column(m_favorites, 8);
    m_emptyHint = new TextLabel(emptyFavoritesHint(), 11, QFont::Normal, Theme::secondary());
    m_emptyHint->setWordWrap(true);
    m_favoriteColumn->addWidget(m_emptyHint);
    column->addWidget(m_favorites);
    column->addWidget(new Divider);
}

void MenuView::addActions(QVBoxLayout* column) {
    TweakEngine& engine = m_model.engine();
    m_open = new MenuButton(QStringLiteral("Open Zenlar"), QStringLiteral("macwindow"));
    connect(m_open, &QAbstractButton::clicked, this, [] { AppActivator::current().activate(); });
    column->addWidget(m_open);

    m_recommended = new MenuButton(QStringLiteral("Apply Recommended"), QStringLiteral("wand.and.sparkles"));
    // The capture refers to the engine object, not to the local name, so the handler can run long
    // after this method has returned, as long as the engine lives.
    connect(m_recommended, &QAbstractButton::clicked, this, [this, &engine] {
        engine.applyRecommended();
        refreshBatch();
    });
    column->addWidget(m_recommended);
}

void MenuView::addPresets(QVBoxLayout* column) {
    TweakEngine& engine = m_model.engine();
    m_presets = new Disclosure(QStringLiteral("Security & Network Presets"),
                               QStringLiteral("shield.lefthalf.filled"));
    m_presets->setTint(Theme::primary());
    m_presets->setBodySpacing(8);
    m_presets->setBodyTopMargin(8);
    for (const Preset& preset : securityPresets()) {
        auto* button = new MenuButton(preset.name, preset.icon);
        button->setObjectName(preset.id);
        button->setIndent(13);
        button->setToolTip(preset.blurb);
        const QString id = preset.id;
        connect(button, &QAbstractButton::clicked, this, [this, &engine, id] {
            engine.applyPreset(id);
            refreshBatch();
        });
        m_presetButtons << button;
        m_presets->bodyLayout()->addWidget(button);
    }
    connect(m_presets, &Disclosure::expandedChanged, this,
            [this](bool open) { m_securityPresetsExpanded = open; });
    column->addWidget(m_presets);
    column->addWidget(new Divider);
}

void MenuView::addQuit(QVBoxLayout* column) {
    m_quit = new MenuButton(QStringLiteral("Quit"), QStringLiteral("power"));
    connect(m_quit, &QAbstractButton::clicked, qApp, &QCoreApplication::quit);
    column->addWidget(m_quit);
}

void MenuView::addStatus(QVBoxLayout* column, const Options& options) {
    TweakEngine& engine = m_model.engine();
    m_statusDivider = new Divider;
    column->addWidget(m_statusDivider);
    m_status = new QWidget;
    m_status->setObjectName(QStringLiteral("menuStatusLine"));
    auto* statusRow = Boxes::row(m_status, 8);
    statusRow->addWidget(new SymbolView(QStringLiteral("info.circle"), kFontSize, Theme::accent()), 0,
                         Qt::AlignTop);
    m_statusText = Labels::selectable(QString(), 11, QFont::Normal, Theme::secondary(), true);
    // The label's own width hint is ignored, so a long sentence takes the width left beside the
    // symbol and cannot ask the fixed 288-wide column for more.
    m_statusText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusRow->addWidget(m_statusText, 1, Qt::AlignTop);
    column->addWidget(m_status);
    m_statusDivider->hide();
    m_status->hide();

    // The view learns of a new sentence in its queued refresh: until then the wait that runs
    // out is still the old sentence's, and it clears only that one.
    m_statusTimer = new KeyedClearTimer(
        options.statusWait,
        [this, &engine] {
            if (engine.lastMessage() == m_statusTimer->text()) engine.setLastMessage(std::nullopt);
        },
        this, options.clock ? *options.clock : WaitClock::system());
    m_statusTimer->setShown(false);
    m_statusFade = new QVariantAnimation(this);
    m_statusFade->setDuration(200);
    m_statusFade->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_statusFade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_statusPresence = v.toReal();
        Theme::setOpacity(m_status, m_statusPresence);
    });
    // A fade-in ends with a presence of 1 and returns at once; a fade-out ends at 0 and only then
    // gives up the space of the row and its divider. stop() does not emit finished, so an
    // interrupted fade-out hides nothing.
    connect(m_statusFade, &QVariantAnimation::finished, this, [this] {
        if (m_statusPresence > 0) return;
        m_status->hide();
        m_statusDivider->hide();
    });
}

MenuView::~MenuView() {
    // m_betaAlert reads null once the dialog has been destroyed elsewhere, so it is not deleted
    // twice.
    if (m_betaAlert) delete m_betaAlert.data();
}

QList<QWidget*> MenuView::favoriteRows() const {
    QList<QWidget*> rows;
    for (FavoriteRow* row : m_rows)
        rows << row;
    return rows;
}

QWidget* MenuView::favoriteRow(const QString& key) const {
    for (FavoriteRow* row : m_rows)
        if (row->tweak.key == key) return row;
    return nullptr;
}

ToggleSwitch* MenuView::favoriteSwitch(const QString& key) const {
    auto* row = static_cast<FavoriteRow*>(favoriteRow(key));
    return row ? row->toggle : nullptr;
}

QWidget* MenuView::favoriteTrailing(const QString& key) const {
    auto* row = static_cast<FavoriteRow*>(favoriteRow(key));
    return row ? row->trailing() : nullptr;
}

void MenuView::scheduleRefresh() {
    m_refreshTurn.request();
}

void MenuView::refresh() {
    TweakEngine& engine = m_model.engine();
    m_metrics->setTweaksApplied(engine.appliedCount());
    refreshFavorites();
    refreshBatch();
    refreshStatus();
}

void MenuView::refreshBatch() {
    const bool batch = m_model.engine().batchRunning();
    m_recommended->setBusy(batch);
    for (MenuButton* button : m_presetButtons)
        button->setBusy(batch);
}

void MenuView::refreshFavorites() {
    TweakEngine& engine = m_model.engine();
    const QList<Tweak> shown = favoritesShown(engine.favoriteTweaks());
    QStringList keys, current;
    for (const Tweak& t : shown)
        keys << t.key;
    for (FavoriteRow* row : m_rows)
        current << row->tweak.key;
    // The lists are compared in order, so [a, b] against [b, a] counts as a change, while equal
    // lists skip the layout and focus work. On a first pass without favourites both are empty, and
    // the hint stays as it was made.
    if (keys != current) {
        // Rows are kept by key: a row that stays keeps its widgets, in the new order.
        QHash<QString, FavoriteRow*> kept;
        for (FavoriteRow* row : std::as_const(m_rows))
            kept.insert(row->tweak.key, row);
        // The rows come after the empty hint.
        syncKeyed(
            m_favoriteColumn, kept, shown, [](const Tweak& t) { return t.key; },
            [this](const Tweak& t) {
                // A new row gets no state here and the update callback does nothing, because the
                // loop at the end of this method gives the state to new and kept rows alike.
                return new FavoriteRow(t, [this](const Tweak& tweak, bool on) { flip(tweak, on); });
            },
            [](const Tweak&, FavoriteRow*) {}, 1);
        m_rows.clear();
        // m_rows is read back from the layout to take on its order. Index 0 is the hint: with
        // three rows count() is 4 and i runs from 1 to 3. Nothing but FavoriteRow widgets may
        // follow the hint, since the cast is unchecked.
        for (int i = 1; i < m_favoriteColumn->count(); ++i)
            m_rows << static_cast<FavoriteRow*>(m_favoriteColumn->itemAt(i)->widget());
        m_emptyHint->setVisible(m_rows.isEmpty());
        orderTabs();
    }
    for (FavoriteRow* row : m_rows) {
        const auto found = engine.state().constFind(row->tweak.key);
        const std::optional<TweakState> state =
            found == engine.state().constEnd() ? std::nullopt : std::optional<TweakState>(*found);
        row->show(trailing(state, engine.busy().contains(row->tweak.key)),
                  engine.missingHardware(row->tweak));
    }
}

void MenuView::orderTabs() {
    // New rows join the focus chain at its end, after "Quit": the chain is laid again in the
    // order the window shows its controls.
    QList<QWidget*> order;
    for (FavoriteRow* row : std::as_const(m_rows))
        order << row->toggle;
    order << m_open << m_recommended << m_presets->header();
    for (MenuButton* button : std::as_const(m_presetButtons))
        order << button;
    order << m_quit;
    // Each call puts the second widget right after the first, so the pairs must run from front to
    // back: [a, b, c] is laid as (a, b), then (b, c).
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
}

void MenuView::refreshStatus() {
    const std::optional<QString>& message = m_model.engine().lastMessage();
    m_statusTimer->setText(message);
    const bool shown = message.has_value();
    // Without a message the old text is left in place, so the sentence stays readable while its
    // row fades out.
    if (shown) {
        m_statusText->setText(*message);
        m_statusDivider->show();
        m_status->show();
    }
    const qreal target = shown ? 1 : 0;
    // One sentence replacing another keeps the target at 1: the text has already been swapped
    // above and no new fade starts.
    if (target == m_statusTarget) return;
    m_statusTarget = target;
    m_statusFade->stop();
    // A fade nobody sees is skipped and the end state set directly; the constructor's refresh()
    // takes this path when there is a message.
    if (!isVisible()) {
        m_statusPresence = target;
        Theme::setOpacity(m_status, target);
        m_status->setVisible(shown);
        m_statusDivider->setVisible(shown);
        return;
    }
    // It starts from the present opacity to avoid a jump: a sentence arriving when a fade-out has
    // come down to 0.4 fades from 0.4 to 1.
    m_statusFade->setStartValue(m_statusPresence);
    m_statusFade->setEndValue(target);
    m_statusFade->start();
}

void MenuView::flip(const Tweak& tweak, bool on) {
    TweakEngine& engine = m_model.engine();
    switch (switchIntent(tweak, on)) {
    case Intent::askBeta: {
        if (m_betaAlert) return; // one pending at most
        m_betaAlertTweak = tweak;
        // The accepting callback holds the engine's address and a copy of the tweak rather than
        // the view, so it does not depend on the view; the other one does, and checks through the
        // QPointer that the view still exists.
        TweakEngine* target = &engine;
        QPointer<MenuView> self(this);
        m_betaAlert = BetaWarningDialog::present(
            window(), tweak.title, [target, tweak] { target->set(tweak, TweakState::applied); },
            [self] {
                if (self) self->m_betaAlertTweak.reset();
            });
        return;
    }
    case Intent::apply:
        engine.set(tweak, TweakState::applied);
        return;
    case Intent::revert:
        engine.set(tweak, TweakState::notApplied);
        return;
    }
}

void MenuView::dropBetaAlert() {
    m_betaAlertTweak.reset();
    if (m_betaAlert) m_betaAlert->reject();
}

void MenuView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example on restoring a minimised window,
    // and leave the wait running as it was.
    if (event->spontaneous()) return;
    // Refreshed first, so that the timer holds the engine's current sentence when its wait is
    // allowed to run.
    refresh();
    m_statusTimer->setShown(true);
}

void MenuView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous()) return;
    m_statusTimer->setShown(false);
    dropBetaAlert();
}

void MenuView::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Theme::canvas().resolved());
}
