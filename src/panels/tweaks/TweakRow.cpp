/*
 * Builds the card of one tweak once and then keeps it in step with the engine. The engine's
 * changed signal leads through scheduleRefresh() to refresh(), which reads the state, the busy and
 * favourite sets and the missing hardware, asks TweakRowLogic what they mean and updates the
 * children. Clicks go the other way: the star and the switch call the engine, and the card shows
 * the result on a later refresh.
 */
#include "panels/tweaks/TweakRow.h"

#include "panels/tweaks/GainChip.h"
#include "panels/tweaks/SymbolButton.h"
#include "panels/tweaks/TweakRowLogic.h"
#include "tweaks/TweakEngine.h"
#include "ui/BetaWarningDialog.h"
#include "ui/Boxes.h"
#include "ui/ConfirmDialog.h"
#include "ui/FlowLayout.h"
#include "ui/GlyphTile.h"
#include "ui/Labels.h"
#include "ui/LayoutSpace.h"
#include "ui/Pill.h"
#include "ui/Spinner.h"
#include "ui/SymbolView.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/ToggleSwitch.h"
#include "ui/UiAccessibility.h"

#include <QBoxLayout>
#include <QStackedWidget>
#include <QVariantAnimation>

using namespace TweakRowLogic;

namespace {

Pill* makePill(const Badge& badge) {
    return new Pill(badge.text, badge.prominent, badge.symbol);
}

} // namespace

// The tweak is kept as a const copy, so whatever depends on it alone, such as the title, the lock
// and the risk badge, is built here and not touched again.
TweakRow::TweakRow(TweakEngine& engine, Tweak tweak, QWidget* parent)
    : Card(Theme::contentPadding, parent), m_engine(engine), m_tweak(std::move(tweak)) {
    auto* row = Boxes::row(this, 13);
    row->setAlignment(Qt::AlignTop);

    m_tile = new GlyphTile(m_tweak.icon(), 38, false, false);
    row->addWidget(m_tile, 0, Qt::AlignTop);
    addText(row);
    addSpaceOfAtLeast(row, 8);
    addTrailing(row);

    connect(&m_engine, &TweakEngine::changed, this, &TweakRow::scheduleRefresh);
    // Has to come last, as it uses the children without null checks. m_shown is still unset, so
    // this call cannot return early, and the opacity is set without a fade.
    refresh();
}

void TweakRow::addText(QHBoxLayout* row) {
    auto* column = new QVBoxLayout;
    m_text = Boxes::holder(column);
    column->setSpacing(8);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    m_title = Labels::selectable(m_tweak.title, 15, QFont::DemiBold, Theme::primary());
    titleLine->addWidget(m_title, 0, Qt::AlignVCenter);
    // For other tweaks m_lock stays null, and lock() returns that.
    if (m_tweak.privilege == Privilege::admin) {
        m_lock = new SymbolView(QStringLiteral("lock"), 10, Theme::secondary());
        titleLine->addWidget(m_lock, 0, Qt::AlignVCenter);
    }
    titleLine->addStretch(1);
    column->addLayout(titleLine);
    m_summary = Labels::selectable(m_tweak.summary, 13, QFont::Normal, Theme::secondary(), true);
    column->addWidget(m_summary);
    addBadges(column);
    row->addWidget(m_text, 1);
}

void TweakRow::addBadges(QVBoxLayout* column) {
    m_badges = new QWidget;
    // One line where it fits; a narrow window moves the badges that do not onto a second line
    // rather than pushing the switch out of the card.
    auto* badgeLayout = new FlowLayout(m_badges, 5);
    badgeLayout->setContentsMargins(0, 1, 0, 0);
    // The state is a placeholder: refresh() rewrites the state pill, while the other badges depend
    // on the tweak alone.
    const QList<Badge> initial = badges(m_tweak, TweakState::unknown);
    for (const Badge& badge : initial) {
        Pill* pill = makePill(badge);
        m_pills << pill;
        badgeLayout->addWidget(pill);
    }
    // badges() puts the state first. If that order changed, refresh() would write the state into
    // another badge's pill.
    m_statePill = m_pills.first();
    // The chips are not added to m_pills, so pills() leaves them out.
    for (Gain gain : m_tweak.gains())
        badgeLayout->addWidget(new GainChip(gain));
    column->addWidget(m_badges);
}

void TweakRow::addTrailing(QHBoxLayout* row) {
    auto* trailing = Boxes::column(nullptr, 13);
    m_star = new SymbolButton(QStringLiteral("star"), 13, Theme::secondary());
    connect(m_star, &QAbstractButton::clicked, this, [this] { m_engine.toggleFavorite(m_tweak); });
    trailing->addWidget(m_star, 0, Qt::AlignRight);

    m_trailing = new QStackedWidget;
    auto* spinnerLayout = new QHBoxLayout;
    m_spinnerFrame = Boxes::holder(spinnerLayout);
    m_spinnerFrame->setFixedSize(38, 22);
    m_spinner = new Spinner(ControlSize::small);
    m_spinner->setAccessibleName(QString());
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_sipButton = new SymbolButton(QStringLiteral("nosign"), 13, Theme::secondary());
    m_sipButton->setToolTip(sipButtonTooltip());
    m_sipButton->setAccessibleName(sipButtonLabel(m_tweak.title));
    m_sipButton->setAccessibleDescription(sipButtonHint());
    // Only hands the engine a sentence with the instructions; the tweak's state is not touched.
    connect(m_sipButton, &QAbstractButton::clicked, this,
            [this] { m_engine.setLastMessage(sipSentence(m_tweak.title)); });
    // Nothing to do about missing hardware: a sign that says so, with no action.
    auto* hardwareLayout = new QHBoxLayout;
    m_hardwareFrame = Boxes::holder(hardwareLayout);
    m_hardwareSign = new SymbolView(QStringLiteral("nosign"), 13, Theme::secondary());
    hardwareLayout->addWidget(m_hardwareSign, 0, Qt::AlignCenter);
    m_switch = new ToggleSwitch(ControlSize::regular);
    m_switch->setAccessibleName(m_tweak.title);
    // The row itself moves the switch only in refresh(), from the engine's state, so a request
    // that ends in a cancelled dialog applies nothing.
    connect(m_switch, &ToggleSwitch::toggleRequested, this, &TweakRow::switchRequested);
    // A stack shows the first page it is given, so the spinner is current until the first
    // refresh() chooses. All four pages must be in before the size is fixed below, since the
    // stack's hint covers the largest of them.
    m_trailing->addWidget(m_spinnerFrame);
    m_trailing->addWidget(m_sipButton);
    m_trailing->addWidget(m_hardwareFrame);
    m_trailing->addWidget(m_switch);
    // The controls keep their sizes, so the stack keeps its own: fixed, a swap between
    // them stays inside the stack instead of relaying out the row and the list around it.
    m_trailing->setFixedSize(m_trailing->sizeHint().expandedTo(m_trailing->minimumSizeHint()));
    trailing->addWidget(m_trailing, 0, Qt::AlignRight);
    trailing->addStretch(1);
    row->addLayout(trailing);
}

TweakState TweakRow::state() const {
    return TweakRowLogic::state(m_engine.state(), m_tweak.key);
}

QWidget* TweakRow::trailingControl() const {
    return m_trailing->currentWidget();
}

QWidget* TweakRow::trailingStack() const {
    return m_trailing;
}

QList<Pill*> TweakRow::pills() const {
    return m_pills;
}

void TweakRow::scheduleRefresh() {
    m_refreshTurn.request();
}

void TweakRow::refresh() {
    const TweakState now = state();
    const bool busy = m_engine.busy().contains(m_tweak.key);
    const bool favorite = m_engine.favorites().contains(m_tweak.key);
    // Every engine change reaches every row; most of them are about other tweaks.
    const std::optional<Hardware> missing = m_engine.missingHardware(m_tweak);
    // Everything below follows from these four values and the const tweak. A new input has to be
    // added to Shown as well, or a change in it alone would be dropped by the comparison.
    const Shown shownNow{now, busy, favorite, missing};
    if (m_shown == shownNow) return;
    m_shown = shownNow;

    // A change of one value, say the star, still runs all the steps from here on, so most setters
    // are called only when the child shows something else.
    const Badge badge = stateBadge(now);
    if (m_statePill->text() != badge.text) m_statePill->setText(badge.text);
    if (m_statePill->prominent() != badge.prominent) m_statePill->setProminent(badge.prominent);
    if (m_statePill->systemImage() != badge.symbol) m_statePill->setSystemImage(badge.symbol);
    const bool applied = now == TweakState::applied;
    if (m_tile->active() != applied) m_tile->setActive(applied);

    const QString description = accessibilityDescription(m_tweak, now, missing);
    // The property remembers the text last described, so a refresh that leaves it the same does
    // not describe the column again.
    if (m_text->property("zenlarDescription").toString() != description) {
        m_text->setProperty("zenlarDescription", description);
        UiAccessibility::describe(m_text, QAccessible::StaticText, description);
    }

    m_star->setSymbol(favorite ? QStringLiteral("star.fill") : QStringLiteral("star"),
                      favorite ? DynamicColor(Theme::accent()) : Theme::secondary());
    const QString starName = starLabel(m_tweak.title, favorite);
    if (m_star->accessibleName() != starName) m_star->setAccessibleName(starName);

    // With no hardware missing the sign keeps its old text, which does no harm: trailing() picks
    // the sign only when `missing` is set.
    if (missing) {
        const QString sentence = notOnThisMacSentence(m_tweak.title, *missing);
        if (m_hardwareSign->toolTip() != sentence) {
            m_hardwareSign->setToolTip(sentence);
            UiAccessibility::describe(m_hardwareSign, QAccessible::Graphic, sentence);
        }
    }
    const Trailing control = trailing(now, busy, missing);
    // switchOn and switchOff both end at the switch, whose position is set further down. Going
    // from one to the other therefore changes no page and starts no fade-in.
    QWidget* shown = control == Trailing::spinner        ? m_spinnerFrame
                     : control == Trailing::sipButton    ? static_cast<QWidget*>(m_sipButton)
                     : control == Trailing::hardwareSign ? m_hardwareFrame
                                                         : static_cast<QWidget*>(m_switch);
    if (m_trailing->currentWidget() != shown) {
        m_trailing->setCurrentWidget(shown);
        // The control that takes the place of another fades in; off screen it just appears.
        if (isVisible()) {
            if (!m_swap) {
                m_swap = new QVariantAnimation(this);
                m_swap->setDuration(150);
                m_swap->setEasingCurve(QEasingCurve::OutCubic);
                m_swap->setStartValue(0.0);
                m_swap->setEndValue(1.0);
                connect(m_swap, &QVariantAnimation::valueChanged, this,
                        [this](const QVariant& value) { Theme::setOpacity(m_trailing, value.toReal()); });
            }
            // Starting a running animation does nothing, so it is stopped first; a second swap
            // within the 150 ms then fades in from 0 again.
            m_swap->stop();
            m_swap->start();
        }
    }
    // Done even while another page is in front, so the switch is already right when it comes back.
    if (m_switch->isOn() != applied) m_switch->setOn(applied);
    const QString hint = switchHint(m_tweak, now);
    if (m_switch->accessibleDescription() != hint) m_switch->setAccessibleDescription(hint);

    const qreal target = opacity(now);
    if (target != m_opacity) {
        // -1 means no opacity was set yet, and then the target counts as the start, which skips
        // the fade. Otherwise the fade starts from the present opacity: one from 1.0 to 0.55 that
        // is turned back at 0.8 runs from 0.8 to 1.0, without a jump.
        const qreal from = m_opacity < 0 ? target : Theme::opacity(this);
        m_opacity = target;
        // A fade still running would overwrite an opacity set directly below with its next value.
        if (m_fade) m_fade->stop();
        if (!isVisible() || from == target) {
            Theme::setOpacity(this, target);
        } else {
            if (!m_fade) {
                m_fade = new QVariantAnimation(this);
                m_fade->setDuration(150);
                m_fade->setEasingCurve(QEasingCurve::OutCubic);
                connect(m_fade, &QVariantAnimation::valueChanged, this,
                        [this](const QVariant& value) { Theme::setOpacity(this, value.toReal()); });
            }
            // Set for each fade, unlike the swap's fixed 0 to 1, because both ends depend on the
            // states involved.
            m_fade->setStartValue(from);
            m_fade->setEndValue(target);
            m_fade->start();
        }
    }
}

void TweakRow::switchRequested(bool on) {
    // The confirmations hold the engine and a copy of the tweak, never the row, which may be
    // gone (the list rebuilt) before they end.
    TweakEngine* engine = &m_engine;
    const Tweak tweak = m_tweak;
    // Becomes null when the row is deleted, so the closing callbacks can tell whether there is
    // still a flag to clear.
    QPointer<TweakRow> self(this);
    switch (switchIntent(m_tweak, on)) {
    case Intent::askBeta:
        // Raised before the dialog is presented, so this line cannot undo the callback that lowers
        // it.
        m_showBetaAlert = true;
        BetaWarningDialog::present(
            window(), m_tweak.title, [engine, tweak] { engine->set(tweak, TweakState::applied); },
            [self] {
                if (self) self->m_showBetaAlert = false;
            });
        break;
    case Intent::askRisk:
        m_showRiskAlert = true;
        ConfirmDialog::present(
            window(),
            {riskAlertTitle(m_tweak.title), riskAlertMessage(), QStringLiteral("Enable Anyway"), true},
            [engine, tweak] { engine->set(tweak, TweakState::applied); },
            [self] {
                if (self) self->m_showRiskAlert = false;
            });
        break;
    // No dialog comes between here and the engine, so the members can be used directly.
    case Intent::apply:
        m_engine.set(m_tweak, TweakState::applied);
        break;
    case Intent::revert:
        m_engine.set(m_tweak, TweakState::notApplied);
        break;
    }
}
