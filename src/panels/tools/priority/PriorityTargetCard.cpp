/*
 * Builds one target's card and keeps its widgets in step with the state handed to it. The
 * constructor creates every widget once; after that setState and showChoice change them in place.
 * A move of the slider by the user leaves as sliderChanged, and the card stores no choice itself:
 * the owner keeps the value and passes it back through showChoice or the next setState. The button
 * and the login switch are not connected here, so their owner reaches them through the accessors.
 */
#include "panels/tools/priority/PriorityTargetCard.h"

#include "panels/tools/PanelControls.h"
#include "panels/tools/priority/PriorityLogic.h"
#include "ui/Boxes.h"
#include "ui/Buttons.h"
#include "ui/Card.h"
#include "ui/Disclosure.h"
#include "ui/GlyphTile.h"
#include "ui/Labels.h"
#include "ui/LayoutSpace.h"
#include "ui/OpacityFade.h"
#include "ui/Pill.h"
#include "ui/Spinner.h"
#include "ui/SymbolView.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/ToggleSwitch.h"
#include "ui/WheelToPage.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>

using namespace PriorityLogic;

namespace {

// The platform's orange, light and dark.
DynamicColor systemOrange() {
    return DynamicColor::dynamic(QColor(255, 149, 0), QColor(255, 159, 10));
}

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
        // The painter starts at the widget's own theme opacity, so the 8 % fill is scaled by it
        // and fades along with the rest of the card.
        p.setOpacity(Theme::opacity(this));
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(path, Theme::secondary().withOpacity(0.08).resolved());
    }
};

} // namespace

PriorityTargetCard::PriorityTargetCard(const PriorityTarget& target, QWidget* parent)
    : QWidget(parent), m_target(target) {
    QVBoxLayout* outer = Boxes::column(this, -1);
    auto* card = new Card(21);
    outer->addWidget(card);
    auto* column = Boxes::column(card, 13);

    auto* top = new QHBoxLayout;
    top->setSpacing(13);
    top->addWidget(new GlyphTile(target.icon, 38), 0, Qt::AlignVCenter);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(3);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    titleLine->addWidget(Labels::selectable(target.label, 15, QFont::DemiBold, Theme::primary()));
    m_pill = new Pill;
    titleLine->addWidget(m_pill);
    titleLine->addStretch(1);
    lines->addLayout(titleLine);
    lines->addWidget(Labels::selectable(target.blurb, 13, QFont::Normal, Theme::secondary(), true));
    top->addLayout(lines, 1);
    addSpaceOfAtLeast(top, 8);
    m_spinner = new Spinner(ControlSize::small);
    m_spinner->hide();
    top->addWidget(m_spinner, 0, Qt::AlignVCenter);
    m_button = Buttons::gradient(targetButton(target), true, ControlSize::small);
    top->addWidget(m_button, 0, Qt::AlignVCenter);
    column->addLayout(top);

    auto* sliderRow = new QHBoxLayout;
    sliderRow->setSpacing(13);
    m_slider = new QSlider(Qt::Horizontal);
    // setState clamps to these same bounds before it moves the slider, so the two places must
    // change together.
    m_slider->setRange(-10, 20);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(1);
    wheelToPage(m_slider);
    QPalette tint = m_slider->palette();
    tint.setColor(QPalette::Highlight, Theme::accent());
    m_slider->setPalette(tint);
    sliderRow->addWidget(m_slider, 1);
    m_chosen = PanelControls::figure(13, QFont::DemiBold, Theme::primary(), 32);
    sliderRow->addWidget(m_chosen);
    column->addLayout(sliderRow);

    auto* warning = new QHBoxLayout;
    m_warning = Boxes::holder(warning);
    warning->setSpacing(5);
    warning->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 11, systemOrange()));
    warning->addWidget(new TextLabel(warningText(), 11, QFont::Normal, systemOrange()));
    warning->addStretch(1);
    // Hidden until showChoice finds a value that warrants it.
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
    m_command = Labels::selectable(QString(), 11, QFont::Normal, Theme::secondary(), true);
    m_command->setBaseFont(Theme::monospacedFont(11));
    box->layout()->addWidget(m_command);
    m_disclosure->setBodyTopMargin(8);
    m_disclosure->bodyLayout()->addWidget(box);
    column->addWidget(m_disclosure);

    // Each integer step is passed on as a double, the type in which choices are kept. Since any
    // valueChanged counts as the user's choice, code that moves the slider itself has to block its
    // signals, as setState does.
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) { emit sliderChanged(double(value)); });
}

void PriorityTargetCard::showChoice(double niceValue) {
    const qint64 chosen = chosenNice(niceValue);
    // The first value shown is not a change, so a new card appears without a fade. After that the
    // fade runs when the whole number differs: going from 4.2 to 4.4 keeps 4 and does not fade.
    const bool changed = m_choiceShown && chosen != m_shownChoice;
    m_choiceShown = true;
    m_shownChoice = chosen;
    m_chosen->setText(QString::number(chosen));
    if (changed) fadeOpacity(m_chosen, 1.0, 0.0, FadeWhile::windowVisible);
    PanelControls::setShown(m_warning, showsWarning(chosen));
    // Built from the rounded number, so the command matches the figure beside the slider.
    m_command->setText(commandText(chosen, m_target.pattern));
}

void PriorityTargetCard::setState(const State& s) {
    // Before the first count the pill is hidden rather than showing "Not running", which would
    // claim something not yet known.
    m_pill->setVisible(s.counted);
    if (s.counted) m_pill->setText(pillText(s.runningCount, s.currentNice));
    // The spinner and the button take turns in the same spot. While the target is busy, the slider
    // and the switch are disabled too, so no second action can be started from this card.
    if (s.busy)
        PanelControls::swapShown(m_spinner, m_button);
    else
        PanelControls::swapShown(m_button, m_spinner);
    m_slider->setEnabled(!s.busy);
    m_switch->setEnabled(!s.busy);
    // The switch follows the agent's presence and is touched when the two differ, so a repeated
    // render with the same state does not set it again.
    if (m_switch->isOn() != s.agentPresent) m_switch->setOn(s.agentPresent);
    // A held slider is the user's; a sync never reports itself as a choice.
    if (!m_slider->isSliderDown()) {
        // Without the blocker, setValue would emit sliderChanged and the owner would store the
        // synced value as a choice. Stored choices win over the current nice, so the card would
        // then stop following the process.
        const QSignalBlocker blocker(m_slider);
        const qint64 chosen = chosenNice(s.niceValue);
        // Clamped while still 64 bits wide, so the narrowing to int cannot wrap. A process at nice
        // -15 puts the handle at -10, while the figure and the command below still say -15.
        m_slider->setValue(int(std::clamp<qint64>(chosen, -10, 20)));
    }
    // Runs even while the slider is held. The owner stores each step of the drag, so the value
    // coming back is the one under the user's hand.
    showChoice(s.niceValue);
}
