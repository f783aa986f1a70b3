#include "ui/KeyboardFocus.h"

#include <QApplication>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

namespace {

const char* const pageProperty = "zenlarFocusPage";
bool stepping = false;

bool usable(const QWidget* widget) {
    return widget->isVisible() && widget->isEnabled();
}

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

void KeyboardFocus::scrollIntoView(QWidget* widget, const QRect& part) {
    QRect wanted = part;
    QWidget* from = widget;
    for (QWidget* p = widget; !p->isWindow() && !wanted.isEmpty();) {
        p = p->parentWidget();
        auto* area = qobject_cast<QScrollArea*>(p);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(from)) continue;
        QWidget* port = area->viewport();
        QScrollBar* across = area->horizontalScrollBar();
        QScrollBar* down = area->verticalScrollBar();
        // In the bars' units: where it lies on the content.
        const QRect r = QRect(from->mapTo(port, wanted.topLeft()), wanted.size())
                            .translated(across->value(), down->value());
        bringIntoRange(across, r.left(), r.right() + 1, port->width());
        bringIntoRange(down, r.top(), r.bottom() + 1, port->height());
        // What shows of it now is what the area around this one has to show.
        wanted = QRect(from->mapTo(port, wanted.topLeft()), wanted.size()) & port->rect();
        from = port;
    }
}
