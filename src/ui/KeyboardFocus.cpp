#include "ui/KeyboardFocus.h"

#include <QApplication>
#include <QLayout>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QWidget>

namespace {

const char* const pageProperty = "zenlarFocusPage";
const char* const rowProperty = "zenlarFocusRow";
bool stepping = false;

bool usable(const QWidget* widget) {
    return widget->isVisible() && widget->isEnabled();
}

bool tabStop(const QWidget* widget) {
    return (widget->focusPolicy() & Qt::TabFocus) && !widget->isWindow() && !widget->focusProxy();
}

void collectStops(QWidget* widget, QList<QWidget*>& stops);

// A layout's widgets in the order it shows them; nested layouts in their place.
void collectLayout(QLayout* layout, QList<QWidget*>& stops, QSet<const QWidget*>& placed) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* w = item->widget()) {
            placed.insert(w);
            if (tabStop(w)) stops.append(w);
            collectStops(w, stops);
        } else if (QLayout* inner = item->layout()) {
            collectLayout(inner, stops, placed);
        }
    }
}

// The Tab stops below `widget`, in reading order: what its layout holds as it lays it out, then
// children outside any layout in the order they were made. Windows of their own are left out.
void collectStops(QWidget* widget, QList<QWidget*>& stops) {
    QSet<const QWidget*> placed;
    if (QLayout* layout = widget->layout()) collectLayout(layout, stops, placed);
    for (QObject* child : widget->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow() || placed.contains(w)) continue;
        if (tabStop(w)) stops.append(w);
        collectStops(w, stops);
    }
}

// Follows the layout changes of a page, which rows being added, removed or moved bring about.
class ReadingOrder : public QObject {
public:
    ReadingOrder(QWidget* page, QWidget* content) : QObject(content), m_page(page) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest && m_page) KeyboardFocus::putInReadingOrder(m_page);
        return false;
    }

private:
    QPointer<QWidget> m_page;
};

// `from` or the nearest page around it that is on screen and enabled, else the window.
QWidget* nearestPage(QWidget* from) {
    QWidget* page = from;
    while (!page->isWindow() && !(page->property(pageProperty).toBool() && usable(page)))
        page = page->parentWidget();
    return page;
}

// Moves `bar` by as little as brings [from, to) into the `shown` units from its value on;
// what cannot fit shows its start.
void bringIntoRange(QScrollBar* bar, int from, int to, int shown) {
    const int start = bar->value();
    if (to - from > shown || from < start)
        bar->setValue(from);
    else if (to > start + shown)
        bar->setValue(to - shown);
}

// A removed control only clears the focus: its page takes it once the removal is over.
void watchRemovals() {
    static bool watching = false;
    if (watching || !qApp) return;
    watching = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget* old, QWidget* now) {
        if (!old || now || old->isWindow()) return;
        QPointer<QWidget> window = old->window();
        QPointer<QWidget> page;
        for (QWidget* p = old->parentWidget(); p && !page; p = p->parentWidget())
            if (p->property(pageProperty).toBool() || p->isWindow()) page = p;
        QTimer::singleShot(0, qApp, [window, page] {
            // A window that only went to the background keeps its focus widget.
            if (!window || window->focusWidget() || !page) return;
            nearestPage(page)->setFocus(Qt::OtherFocusReason);
        });
    });
}

} // namespace

void KeyboardFocus::setPage(QWidget* page) {
    page->setProperty(pageProperty, true);
    watchRemovals();
}

QWidget* KeyboardFocus::pageOf(QWidget* widget) {
    return widget->isWindow() ? widget : nearestPage(widget->parentWidget());
}

QWidget* KeyboardFocus::pageIn(QWidget* view) {
    QList<QWidget*> level{view};
    while (!level.isEmpty()) {
        QList<QWidget*> below;
        for (QWidget* w : std::as_const(level)) {
            if (w->property(pageProperty).toBool()) return w;
            below += w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        }
        level = below;
    }
    return nullptr;
}

bool KeyboardFocus::focusNextPrevChild(QWidget* window, bool next, const std::function<bool(bool)>& step) {
    QWidget* focused = window->focusWidget();
    if (focused && focused != window && !usable(focused)) {
        pageOf(focused)->setFocus(Qt::OtherFocusReason);
        return true;
    }
    const QScopedValueRollback<bool> guard(stepping, true);
    return step(next);
}

bool KeyboardFocus::tabbing() {
    return stepping;
}

namespace {

// Scrolls each scroll area around `widget`, innermost first, by as little as shows what `choose`
// picks there (in the area's viewport) from `shown`, the part of `part` (in the widget's
// coordinates) in that viewport; the areas further out show what then shows of `part`.
void scrollAround(QWidget* widget, const QRect& part,
                  const std::function<QRect(QScrollArea*, const QRect& shown)>& choose) {
    QRect wanted = part;
    QWidget* from = widget;
    for (QWidget* p = widget; !p->isWindow() && !wanted.isEmpty();) {
        p = p->parentWidget();
        auto* area = qobject_cast<QScrollArea*>(p);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(from)) continue;
        QWidget* port = area->viewport();
        const QRect shown(from->mapTo(port, wanted.topLeft()), wanted.size());
        QScrollBar* across = area->horizontalScrollBar();
        QScrollBar* down = area->verticalScrollBar();
        // In the bars' units: where it lies on the content.
        const QRect r = choose(area, shown).translated(across->value(), down->value());
        bringIntoRange(across, r.left(), r.right() + 1, port->width());
        bringIntoRange(down, r.top(), r.bottom() + 1, port->height());
        wanted = QRect(from->mapTo(port, wanted.topLeft()), wanted.size()) & port->rect();
        from = port;
    }
}

} // namespace

void KeyboardFocus::scrollIntoView(QWidget* widget, const QRect& part) {
    scrollAround(widget, part, [](QScrollArea*, const QRect& shown) { return shown; });
}

void KeyboardFocus::reveal(QWidget* control, const QRect& ring) {
    scrollAround(control, ring, [control](QScrollArea* area, const QRect& shown) {
        QWidget* row = nullptr;
        for (QWidget* r = control->parentWidget(); r && r != area && !row; r = r->parentWidget())
            if (r->property(rowProperty).toBool()) row = r;
        if (!row) return shown;
        QWidget* port = area->viewport();
        const QRect whole = QRect(row->mapTo(port, QPoint()), row->size()) | shown;
        if (whole.width() <= port->width() && whole.height() <= port->height()) return whole;
        QMargins padding = row->contentsMargins();
        if (row->layout()) padding += row->layout()->contentsMargins();
        return shown.marginsAdded(padding);
    });
}

void KeyboardFocus::setRow(QWidget* row) {
    row->setProperty(rowProperty, true);
}

QWidget* KeyboardFocus::rowOf(const QWidget* widget) {
    for (QWidget* p = widget->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        if (p->property(pageProperty).toBool()) return nullptr;
        if (p->property(rowProperty).toBool()) return p;
    }
    return nullptr;
}

QWidget* KeyboardFocus::standIn(QWidget* gone) {
    if (!gone) return nullptr;
    const auto fits = [](const QWidget* w) { return usable(w) && tabStop(w); };
    if (fits(gone)) return gone;
    QWidget* row = rowOf(gone);
    if (!row) return nullptr;
    QList<QWidget*> stops;
    collectStops(row, stops);
    const qsizetype at = stops.indexOf(gone);
    if (at < 0) return nullptr;
    for (qsizetype i = at + 1; i < stops.size(); ++i)
        if (fits(stops[i])) return stops[i];
    for (qsizetype i = at - 1; i >= 0; --i)
        if (fits(stops[i])) return stops[i];
    return nullptr;
}

void KeyboardFocus::keepReadingOrder(QWidget* page) {
    auto* area = qobject_cast<QScrollArea*>(page);
    QWidget* content = area && area->widget() ? area->widget() : page;
    content->installEventFilter(new ReadingOrder(page, content));
    putInReadingOrder(page);
}

void KeyboardFocus::putInReadingOrder(QWidget* page) {
    QList<QWidget*> stops;
    collectStops(page, stops);
    if (stops.isEmpty()) return;
    // The chain's links start from a widget that takes focus; a page that takes none keeps its
    // first stop where it is.
    QWidget* anchor = page->focusPolicy() != Qt::NoFocus ? page : stops.takeFirst();
    // Most layout changes move no row: the chain is walked once to see whether it already holds.
    const QSet<const QWidget*> wanted(stops.cbegin(), stops.cend());
    qsizetype matched = 0;
    for (QWidget* w = anchor->nextInFocusChain(); w != anchor && matched < stops.size();
         w = w->nextInFocusChain()) {
        if (!wanted.contains(w)) continue;
        if (w != stops[matched]) break;
        ++matched;
    }
    if (matched == stops.size()) return;
    QWidget* previous = anchor;
    for (QWidget* stop : std::as_const(stops)) {
        QWidget::setTabOrder(previous, stop);
        previous = stop;
    }
}
