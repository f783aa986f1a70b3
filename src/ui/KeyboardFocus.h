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
    // `view` when it is a page, else the outermost page inside it, if any.
    static QWidget* pageIn(QWidget* view);

    // A window's focusNextPrevChild, `step` being the toolkit's own: a focused control that went
    // away hands the focus to its page; otherwise `step` moves it along the chain, tabbing()
    // holding meanwhile.
    static bool focusNextPrevChild(QWidget* window, bool next, const std::function<bool(bool)>& step);
    // A step along the focus chain from a control still in place (Tab or Shift-Tab) is under way.
    static bool tabbing();

    // Scrolls each scroll area around `widget`, innermost first, just enough to show `part` (in
    // the widget's coordinates) whole; a part larger than a view shows its top and leading edge.
    static void scrollIntoView(QWidget* widget, const QRect& part);
    // Brings `control` into view for the keyboard, `ring` (in its coordinates) being what its
    // focus ring covers: with the whole row or card around it when that fits its view, else with
    // the row's padding around the ring.
    static void reveal(QWidget* control, const QRect& ring);

    // `row` is a card or a list row: the controls in it stand in for each other (standIn).
    static void setRow(QWidget* row);
    // The nearest row around `widget` inside its page, if any.
    static QWidget* rowOf(const QWidget* widget);
    // Who takes the focus that `gone` gave up: `gone` itself when it is on screen and enabled,
    // else the next such Tab stop after it in its row, else the nearest one before it; none
    // outside a row, or when the row has none.
    static QWidget* standIn(QWidget* gone);

    // From now on the Tab stops inside `page` follow the order its layouts show them in, top to
    // bottom and leading to trailing, whenever rows are added, removed or moved; the page's own
    // place in the window's chain stays.
    static void keepReadingOrder(QWidget* page);
    // Puts the Tab stops inside `page` in that order now.
    static void putInReadingOrder(QWidget* page);
};
