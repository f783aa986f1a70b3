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

    void show(MenuLogic::Trailing what);
    QWidget* trailing() const;

    Tweak tweak;
    TextLabel* title;
    QStackedWidget* control;
    Spinner* spinner;
    SymbolView* unavailable;
    ToggleSwitch* toggle;
};
