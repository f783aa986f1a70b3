/*
 * The constructor lays the row out once and gives each of the three trailing widgets its own page
 * of a stack; show() then only picks a page and updates the tooltip and the switch. Flips go the
 * other way, from the switch through a lambda to the caller's callback, with the row's own copy of
 * the tweak. Until the first show() the stack stands on its first page, the spinner.
 */
#include "app/menu/FavoriteRow.h"

#include "app/menu/MenuStyle.h"
#include "ui/Boxes.h"
#include "ui/Labels.h"
#include "ui/Spinner.h"
#include "ui/SymbolView.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/ToggleSwitch.h"

#include <QBoxLayout>
#include <QStackedWidget>

using namespace MenuLogic;
using MenuStyle::kFontSize;

FavoriteRow::FavoriteRow(const Tweak& shown, std::function<void(const Tweak& tweak, bool on)> flip)
    : tweak(shown) {
    auto* row = Boxes::row(this, 8);
    auto* icon = new SymbolView(tweak.icon(), kFontSize, Theme::secondary());
    icon->setFixedWidth(18);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    title = Labels::selectable(tweak.title, kFontSize, QFont::Normal, Theme::primary());
    // Ignored takes the title's own width out of the layout, so a long title gives way and the
    // control keeps its place.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(title, 1, Qt::AlignVCenter);

    control = new QStackedWidget;
    control->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    spinner = new Spinner(ControlSize::small);
    unavailable = new SymbolView(QStringLiteral("nosign"), 12, Theme::secondary());
    unavailable->setToolTip(unavailableHelp());
    toggle = new ToggleSwitch(ControlSize::mini);
    toggle->setAccessibleName(QString());
    // A stack stretches its page to its full size; the cell around each widget keeps it at the
    // trailing edge instead.
    for (QWidget* w : {static_cast<QWidget*>(spinner), static_cast<QWidget*>(unavailable),
                       static_cast<QWidget*>(toggle)}) {
        auto* cell = new QWidget;
        auto* layout = Boxes::row(cell, -1);
        layout->addWidget(w, 0, Qt::AlignRight | Qt::AlignVCenter);
        control->addWidget(cell);
    }
    row->addWidget(control, 0, Qt::AlignVCenter);
    QObject::connect(toggle, &ToggleSwitch::toggleRequested, this,
                     [flip = std::move(flip), this](bool on) { flip(this->tweak, on); });
}

void FavoriteRow::show(Trailing what, std::optional<Hardware> missing) {
    const QString help = unavailableHelp(missing);
    if (unavailable->toolTip() != help) unavailable->setToolTip(help);
    QWidget* shown = what == Trailing::spinner       ? spinner
                     : what == Trailing::unavailable ? static_cast<QWidget*>(unavailable)
                                                     : static_cast<QWidget*>(toggle);
    if (control->currentWidget() != shown->parentWidget()) control->setCurrentWidget(shown->parentWidget());
    // False for the spinner and the sign too, so the hidden switch of a busy, applied tweak is off
    // until switchOn comes again.
    const bool on = what == Trailing::switchOn;
    if (toggle->isOn() != on) toggle->setOn(on);
}

// Relies on each cell's layout holding exactly one item.
QWidget* FavoriteRow::trailing() const {
    QWidget* cell = control->currentWidget();
    return cell->layout()->itemAt(0)->widget();
}
