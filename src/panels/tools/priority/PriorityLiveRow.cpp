/*
 * Shows one process at a time and is reused for others: the constructor builds the widgets once,
 * and each setProcess() call fills them anew. A click on a renice button emits reniceRequested
 * with the process last set and that button's target, and the row itself changes no priority.
 * While the caller reports the process as busy, a spinner takes the place of the buttons.
 */
#include "panels/tools/priority/PriorityLiveRow.h"

#include "panels/tools/PanelControls.h"
#include "panels/tools/priority/PriorityLogic.h"
#include "ui/Boxes.h"
#include "ui/Buttons.h"
#include "ui/KeyboardFocus.h"
#include "ui/Labels.h"
#include "ui/LayoutSpace.h"
#include "ui/Pill.h"
#include "ui/Spinner.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QBoxLayout>
#include <QPushButton>

using namespace PriorityLogic;

PriorityLiveRow::PriorityLiveRow(QWidget* parent) : QWidget(parent) {
    KeyboardFocus::setRow(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 5, 8, 5);
    layout->setSpacing(8);
    m_cpu = PanelControls::figure(12, QFont::DemiBold, Theme::secondary(), 54);
    layout->addWidget(m_cpu);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(0);
    m_name = Labels::selectable(QString(), 13, QFont::Medium, Theme::primary());
    lines->addWidget(m_name);
    m_pid = Labels::selectable(QString(), 10, QFont::Normal, Theme::secondary());
    lines->addWidget(m_pid);
    layout->addLayout(lines, 1);
    addSpaceOfAtLeast(layout, 5);
    m_nice = new Pill;
    layout->addWidget(m_nice);

    auto* frame = new QHBoxLayout;
    m_spinnerFrame = Boxes::holder(frame);
    // The fixed width keeps the spinner's place the same size whatever it holds.
    m_spinnerFrame->setFixedWidth(92);
    frame->addWidget(new Spinner(ControlSize::small), 0, Qt::AlignCenter);
    m_spinnerFrame->hide();
    layout->addWidget(m_spinnerFrame);

    auto* buttons = new QHBoxLayout;
    m_buttons = Boxes::holder(buttons);
    buttons->setSpacing(3);
    // Texts, tooltips and targets are taken from this one call and stay as they are. setProcess()
    // matches buttons by position, so rowButtons() has to keep the same order for every nice
    // value.
    for (const RowButton& b : rowButtons(-5)) {
        QPushButton* button = Buttons::gradient(b.text, false, ControlSize::mini);
        button->setToolTip(b.help);
        button->setAccessibleDescription(b.help);
        const qint64 to = b.to;
        // The target is fixed per button, but m_process is read at the click, so a reused row
        // reports the process it shows then.
        connect(button, &QPushButton::clicked, this, [this, to] { emit reniceRequested(m_process, to); });
        buttons->addWidget(button);
        m_buttonList.append(button);
    }
    layout->addWidget(m_buttons);
}

void PriorityLiveRow::setProcess(const PriorityProcess& p, bool busy) {
    m_process = p;
    m_cpu->setText(cpuText(p.cpu));
    m_cpu->setColor(cpuAccent(p.cpu) ? DynamicColor(Theme::accent()) : Theme::secondary());
    m_name->setText(p.name);
    m_pid->setText(QStringLiteral("pid ") + QString::number(p.id));
    const std::optional<QString> pill = PriorityLogic::nicePill(p.nice);
    // Without a pill text the pill is hidden and its old text stays unseen.
    m_nice->setVisible(pill.has_value());
    if (pill) m_nice->setText(*pill);

    const QList<RowButton> wanted = rowButtons(p.nice);
    // Buttons beyond the wanted list are hidden, and the size check also keeps the index in range:
    // with three buttons and two wanted, the third disappears.
    for (int i = 0; i < m_buttonList.size(); ++i) {
        m_buttonList[i]->setVisible(i < wanted.size());
        if (i < wanted.size()) m_buttonList[i]->setEnabled(wanted[i].enabled);
    }
    if (busy)
        PanelControls::swapShown(m_spinnerFrame, m_buttons);
    else
        PanelControls::swapShown(m_buttons, m_spinnerFrame);
    const QString name = liveAccessibilityLabel(p);
    // Setting the name notifies assistive tools, so it is done just when the name has changed.
    if (accessibleName() != name) setAccessibleName(name);
}
