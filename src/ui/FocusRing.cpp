#include "ui/FocusRing.h"

#include "ui/KeyboardFocus.h"
#include "ui/Theme.h"
#include "ui/UiAccessibility.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFocusEvent>
#include <QHash>
#include <QPainter>
#include <QPainterPathStroker>
#include <QSet>
#include <QtMath>

namespace {

const char* const filledProperty = "zenlarAccentFilled";

// What the ring covers around `control`, in its coordinates: its outline and the line outside it.
QRect ringExtent(const QWidget& control) {
    const QPainterPath shape = FocusRing::shapeOf(control);
    const QRectF outline = shape.isEmpty() ? QRectF(control.rect()) : shape.boundingRect();
    const qreal w = FocusRing::reach(control);
    return outline.adjusted(-w, -w, w, w).toAlignedRect();
}

} // namespace

// Learns from every focus change whether the focus came from the keyboard, keeps one ring per
// window around the control that holds it, brings focus that is not a click's into sight and
// hands a control that went away for a while its focus back.
class FocusRing::Tracker : public QObject {
public:
    using QObject::QObject;

    QHash<const QObject*, Shape> shapes;
    QSet<const QObject*> ownLooks;
    // Per window: the control that last took its focus, and whether from the keyboard. A window
    // that comes back to the front, or from a dialog, brings its ring back with it. A control that
    // had to give its focus up for a while (disabled, or swapped for a spinner) is `away`, and
    // `holder` took its focus meanwhile (its page, or what stands in for it).
    struct Held {
        QPointer<QWidget> control;
        bool keyboard = false;
        QPointer<QWidget> away;
        QPointer<QWidget> holder;
        bool awayKeyboard = false;
    };
    QHash<const QObject*, Held> held;
    QHash<const QObject*, QPointer<FocusRing>> rings;

    Held& heldIn(QWidget* window) {
        if (!held.contains(window))
            connect(window, &QObject::destroyed, this, [this, window] {
                held.remove(window);
                rings.remove(window);
            });
        return held[window];
    }
    bool fromKeyboard(const QWidget* control) const {
        const Held h = held.value(control->window());
        return control == h.control && h.keyboard;
    }

    void forget(const QObject* control) {
        shapes.remove(control);
        ownLooks.remove(control);
        rings.remove(control);
    }

    bool shows(const QWidget* control) const {
        return control && fromKeyboard(control) && control->hasFocus() && !ownLooks.contains(control) &&
               (control->focusPolicy() & Qt::TabFocus) && !control->isWindow() && control->isVisible() &&
               control->isEnabled();
    }

    void follow() {
        QWidget* control = QApplication::focusWidget();
        const bool shown = shows(control);
        if (shown && !rings.value(control->window())) {
            QWidget* window = control->window();
            heldIn(window);
            rings.insert(window, new FocusRing(window));
        }
        for (const QPointer<FocusRing>& ring : std::as_const(rings))
            if (ring) ring->follow(shown && ring->parentWidget() == control->window() ? control : nullptr);
    }

    static bool usable(const QWidget* control) { return control->isVisible() && control->isEnabled(); }

    void focusIn(QWidget* widget, Qt::FocusReason reason) {
        // Coming back with its window or from a popup keeps the focus as it came.
        const bool returning = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
                               reason == Qt::MenuBarFocusReason;
        const bool program = reason == Qt::OtherFocusReason;
        Held& h = heldIn(widget->window());
        // Focus the keyboard or the program gives is brought into sight; a click's is in sight.
        bool reveal = !returning && reason != Qt::MouseFocusReason;
        if (program && widget == h.away) {
            // Back from what stood in for it: as it left.
            h.control = widget;
            h.keyboard = h.awayKeyboard;
            h.away = nullptr;
            reveal = false;
        } else if ((returning || program) && widget == h.control) {
            // The same control again: it keeps its look, and its page its place.
            reveal = false;
        } else {
            // A window behind a dialog hands its focus out on its return to the front.
            if ((program || returning) && h.control && !usable(h.control)) {
                // The control went away: `widget` holds its focus until it or a neighbour in
                // its row comes back, where the page stands. When what held it went away in
                // turn, the control still waits.
                if (!h.away || h.control != h.holder) {
                    h.away = h.control;
                    h.awayKeyboard = h.keyboard;
                }
                h.holder = widget;
                reveal = false;
            } else if (!(returning && widget == h.holder)) {
                h.away = nullptr;
            }
            // Qt marks the window when the Tab key moved the focus; a dialog that opens
            // hands its first control the Tab reason without it.
            const bool tabbed = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
            h.keyboard = (tabbed && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange)) ||
                         reason == Qt::ShortcutFocusReason;
            h.control = widget;
        }
        follow();
        if (reveal) KeyboardFocus::reveal(widget, ringExtent(*widget));
    }

    // The held control went away, or what holds it did. In the window at the front Qt hands its
    // focus on to the page (KeyboardFocus) and focusIn notes it; a window behind a dialog would
    // keep it on the hidden control and pass it along the chain once back in front, so the page
    // takes it now.
    void wentAway(QWidget* widget) {
        QWidget* window = widget->window();
        const auto found = held.find(window);
        if (found == held.end()) return;
        Held& h = *found;
        QWidget* control = h.control;
        if (!control || usable(control) || (widget != control && !widget->isAncestorOf(control)) ||
            QApplication::focusWidget() == control)
            return;
        QWidget* page = KeyboardFocus::pageOf(control);
        if (!h.away || control != h.holder) {
            h.away = control;
            h.awayKeyboard = h.keyboard;
        }
        h.holder = page;
        if (window->focusWidget() == control) page->setFocus(Qt::OtherFocusReason);
    }

    // A control came back on screen, or was enabled again: when it is the one that gave its
    // focus up or one of its row (what an operation's end brings back, where its start showed
    // only a spinner), then once the turn's changes are in, the control takes its focus again,
    // or the one standing in for it in its row does, with the look it had, wherever the page is
    // scrolled now, as long as the focus is still where it went.
    void cameBack(QWidget* widget) {
        if (settling || !(widget->focusPolicy() & Qt::TabFocus)) return;
        bool related = false;
        for (const Held& h : std::as_const(held)) {
            if (!h.away) continue;
            const QWidget* row = KeyboardFocus::rowOf(h.away);
            related = related || widget == h.away || (row && row->isAncestorOf(widget));
        }
        if (!related) return;
        settling = true;
        QMetaObject::invokeMethod(this, &Tracker::settle, Qt::QueuedConnection);
    }
    void settle() {
        settling = false;
        for (Held& h : held) {
            if (!h.away) continue;
            QWidget* window = h.away->window();
            if (!h.holder || window->focusWidget() != h.holder) continue;
            QWidget* to = KeyboardFocus::standIn(h.away);
            if (!to) continue;
            h.control = to;
            h.keyboard = h.awayKeyboard;
            h.away = nullptr;
            to->setFocus(Qt::OtherFocusReason);
        }
        follow();
    }
    bool settling = false;

    FocusRing* shownRing() const {
        for (const QPointer<FocusRing>& ring : rings)
            if (ring && ring->m_control) return ring;
        return nullptr;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::FocusIn:
            focusIn(widget, static_cast<QFocusEvent*>(event)->reason());
            break;
        case QEvent::EnabledChange:
        case QEvent::Show:
            if (widget->isEnabled() && widget->isVisible()) {
                cameBack(widget);
            } else {
                wentAway(widget);
            }
            if (event->type() == QEvent::EnabledChange) {
                follow();
                break;
            }
            [[fallthrough]];
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Hide:
            if (event->type() == QEvent::Hide) wentAway(widget);
            if (FocusRing* ring = shownRing())
                if (widget == ring->m_control || widget->isAncestorOf(ring->m_control)) ring->place();
            break;
        case QEvent::FocusOut:
            follow();
            break;
        case QEvent::MouseButtonPress:
            // A click on the control that has the ring: its focus is the click's now.
            if (auto found = held.find(widget->window()); found != held.end()) {
                Held& h = *found;
                if (h.keyboard && h.control && (widget == h.control || h.control->isAncestorOf(widget))) {
                    h.keyboard = false;
                    follow();
                }
            }
            break;
        default:
            break;
        }
        return false;
    }
};

QPointer<FocusRing::Tracker>& FocusRing::trackerSlot() {
    static QPointer<Tracker> tracker;
    return tracker;
}

void FocusRing::install() {
    QPointer<Tracker>& tracker = trackerSlot();
    if (tracker || !qApp) return;
    tracker = new Tracker(qApp);
    qApp->installEventFilter(tracker);
}

FocusRing::Shape FocusRing::rounded(qreal radius) {
    return [radius](const QWidget& control) {
        QPainterPath path;
        path.addRoundedRect(QRectF(control.rect()), radius, radius);
        return path;
    };
}

QPainterPath FocusRing::capsule(const QRectF& rect) {
    QPainterPath path;
    const qreal radius = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

void FocusRing::setShape(QWidget* control, const Shape& shape) {
    install();
    Tracker* tracker = trackerSlot();
    if (!tracker) return;
    if (!tracker->shapes.contains(control) && !tracker->ownLooks.contains(control))
        connect(control, &QObject::destroyed, tracker, [tracker, control] { tracker->forget(control); });
    tracker->shapes.insert(control, shape);
    reshape(control);
}

void FocusRing::setOwnFocusLook(QWidget* control) {
    install();
    Tracker* tracker = trackerSlot();
    if (!tracker) return;
    if (!tracker->shapes.contains(control) && !tracker->ownLooks.contains(control))
        connect(control, &QObject::destroyed, tracker, [tracker, control] { tracker->forget(control); });
    tracker->ownLooks.insert(control);
    tracker->follow();
}

void FocusRing::reshape(const QWidget* control) {
    Tracker* tracker = trackerSlot();
    if (!tracker) return;
    if (FocusRing* ring = tracker->shownRing(); ring && ring->m_control == control) ring->place();
}

void FocusRing::setAccentFilled(QWidget* control, bool filled) {
    if (control->property(filledProperty).toBool() == filled) return;
    control->setProperty(filledProperty, filled);
    reshape(control);
}

bool FocusRing::accentFilled(const QWidget& control) {
    return control.property(filledProperty).toBool();
}

qreal FocusRing::reach(const QWidget& control) {
    return lineWidth + (accentFilled(control) ? standOff : 0);
}

bool FocusRing::keyboardFocused(const QWidget* control) {
    const Tracker* tracker = trackerSlot();
    return tracker && control && tracker->fromKeyboard(control) && control->hasFocus();
}

QWidget* FocusRing::shownAround() {
    const Tracker* tracker = trackerSlot();
    FocusRing* ring = tracker ? tracker->shownRing() : nullptr;
    return ring ? ring->m_control.data() : nullptr;
}

QPainterPath FocusRing::shapeOf(const QWidget& control) {
    const Tracker* tracker = trackerSlot();
    const Shape shape = tracker ? tracker->shapes.value(&control) : Shape();
    return shape ? shape(control) : rounded(defaultRadius)(control);
}

void FocusRing::paint(QPainter& painter, const QPainterPath& shape, bool standingOff) {
    if (shape.isEmpty()) return;
    QPainterPathStroker stroker;
    stroker.setJoinStyle(Qt::RoundJoin);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath inside = shape;
    if (standingOff) {
        stroker.setWidth(2 * standOff);
        inside = stroker.createStroke(shape).united(shape);
        painter.fillPath(inside.subtracted(shape), Theme::canvas().resolved());
    }
    stroker.setWidth(2 * lineWidth);
    const QPainterPath ring = stroker.createStroke(inside).united(inside).subtracted(inside);
    QColor colour = Theme::accent();
    colour.setAlphaF(0.5f);
    painter.fillPath(ring, colour);
    painter.restore();
}

FocusRing::FocusRing(QWidget* window) : QWidget(window) {
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    UiAccessibility::hide(this);
    hide();
}

void FocusRing::follow(QWidget* control) {
    if (control == m_control && (!control || isVisible())) {
        if (control) place();
        return;
    }
    m_control = control;
    place();
}

void FocusRing::place() {
    if (!m_control) {
        hide();
        return;
    }
    QWidget* window = parentWidget();
    const int margin = qCeil(reach(*m_control)) + 1;
    const QRect control(m_control->mapTo(window, QPoint()), m_control->size());
    const QRect outline =
        shapeOf(*m_control).boundingRect().toAlignedRect().translated(m_control->mapTo(window, QPoint()));
    QRect frame = control.adjusted(-margin, -margin, margin, margin);
    // A scrolled view cuts the ring at its edges where the outline is scrolled partly out of
    // it; an outline wholly inside keeps its whole ring.
    for (QWidget* p = m_control->parentWidget(); p && p != window; p = p->parentWidget()) {
        const auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget());
        if (!area || area->viewport() != p) continue;
        const QRect port(p->mapTo(window, QPoint()), p->size());
        frame &= port.contains(outline) ? port.adjusted(-margin, -margin, margin, margin) : port;
    }
    if (frame.isEmpty()) {
        hide();
        return;
    }
    setGeometry(frame);
    raise();
    show();
    update();
}

void FocusRing::paintEvent(QPaintEvent*) {
    if (!m_control) return;
    QPainter painter(this);
    painter.translate(m_control->mapTo(parentWidget(), QPoint()) - pos());
    paint(painter, shapeOf(*m_control), accentFilled(*m_control));
}
