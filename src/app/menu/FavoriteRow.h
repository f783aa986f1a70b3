#pragma once

#include "app/menu/MenuLogic.h"
#include "tweaks/Tweak.h"

#include <QWidget>
#include <functional>

class QStackedWidget;
class Spinner;
class SymbolView;
class TextLabel;
class ToggleSwitch;

// One favourite of the menu: its symbol and title, and at the trailing edge a spinner, the
// unavailable sign or its switch. A flip of the switch goes to `flip` with the row's tweak.
class FavoriteRow : public QWidget {
public:
    FavoriteRow(const Tweak& shown, std::function<void(const Tweak& tweak, bool on)> flip);

    // `missing`: the hardware this Mac lacks for the tweak, which the unavailable sign names.
    void show(MenuLogic::Trailing what, std::optional<Hardware> missing = std::nullopt);
    QWidget* trailing() const;

    Tweak tweak;
    TextLabel* title;
    QStackedWidget* control;
    Spinner* spinner;
    SymbolView* unavailable;
    ToggleSwitch* toggle;
};
