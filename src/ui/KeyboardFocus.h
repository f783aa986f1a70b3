#pragma once

#include <functional>

class QRect;
class QWidget;

// Where the keyboard focus goes when the control holding it is disabled, hidden or removed: to
// the page it stands in (a scrolled view, the sidebar, the menu), else to its window, and never
// on along the focus chain, where the next key would press whichever control comes next or
// land in the search field. A page holds the focus without being a Tab stop; Tab from it goes
// on to the controls after it.
class KeyboardFocus {
public:
    KeyboardFocus() = delete;

    // `page` takes the focus of its controls that go away.
    static void setPage(QWidget* page);
    // The nearest page around `widget` that is on screen and enabled, else its window.
    static QWidget* pageOf(QWidget* widget);

    // A window's focusNextPrevChild, `step` being the toolkit's own: a focused control that went
    // away hands the focus to its page; otherwise `step` moves it along the chain, tabbing()
    // holding meanwhile.
    static bool focusNextPrevChild(QWidget* window, bool next, const std::function<bool(bool)>& step);
    // A step along the focus chain from a control still in place (Tab or Shift-Tab) is under way.
    static bool tabbing();

    // Scrolls each scroll area around `widget`, innermost first, just enough to show `part` (in
    // the widget's coordinates) whole; a part larger than a view shows its top and leading edge.
    static void scrollIntoView(QWidget* widget, const QRect& part);
};
