/*
 * Builds what the accessibility tree says about a widget from dynamic properties stored on that
 * widget. The public calls register the factory, write the properties and then drop a cached
 * interface of the wrong class, so that Qt asks the factory again at the next query. The
 * interfaces look up label, value and selection each time they are asked, so a later change needs
 * an event for the listeners but no new interface.
 */
#include "ui/UiAccessibility.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace {
const char* const hiddenProperty = "zenlarA11yHidden";
const char* const roleProperty = "zenlarA11yRole";
const char* const labelProperty = "zenlarA11yLabel";
const char* const valueProperty = "zenlarA11yValue";
const char* const selectedProperty = "zenlarA11ySelected";

// A property that was never set differs from one set to false: the first leaves the widget
// unselectable, the second makes it selectable but not selected.
void addSelection(const QWidget* widget, QAccessible::State& state) {
    const QVariant selected = widget->property(selectedProperty);
    if (!selected.isValid()) return;
    state.selectable = true;
    state.selected = selected.toBool();
}

// Neither read nor walked into.
class HiddenElement : public QAccessibleWidget {
public:
    explicit HiddenElement(QWidget* widget) : QAccessibleWidget(widget, QAccessible::NoRole) {}
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        return state;
    }
    // The three child functions must agree (count 0, no child, index -1), or a walk through the
    // tree could still reach what lies inside.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text) const override { return QString(); }
};

// One element in place of the widget and everything inside it.
class SingleElement : public QAccessibleWidget {
public:
    explicit SingleElement(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Role(widget->property(roleProperty).toInt())) {}
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        addSelection(widget(), state);
        return state;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name:
            return widget()->property(labelProperty).toString();
        case QAccessible::Value:
            return widget()->property(valueProperty).toString();
        // Other texts, such as the description, keep Qt's default answer.
        default:
            return QAccessibleWidget::text(t);
        }
    }
};

// A container whose children stay elements of their own, carrying the selected state.
class SelectableGroup : public QAccessibleWidget {
public:
    // The child functions are not overridden, so the child widgets stay reachable.
    explicit SelectableGroup(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Grouping) {}
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        addSelection(widget(), state);
        return state;
    }
};

// Widgets announce themselves while they are being built, which caches a default interface
// before the component has said what it is; drop such a stale one so the next query asks us.
template <typename Element> void replaceCached(QWidget* widget) {
    // The query itself creates and caches an interface when there is none, so the caller must have
    // written its property first. An interface made after that already has the right class and is
    // kept.
    QAccessibleInterface* cached = QAccessible::queryAccessibleInterface(widget);
    if (cached && !dynamic_cast<Element*>(cached))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cached));
}

// The order of the checks settles which property wins: hidden, then role, then selection. A widget
// with both a role and a selection becomes one element whose state still carries the selection.
// Null leaves the widget to Qt's other factories, so ordinary widgets keep their usual interface.
QAccessibleInterface* factory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return nullptr;
    if (widget->property(hiddenProperty).toBool()) return new HiddenElement(widget);
    if (widget->property(roleProperty).isValid()) return new SingleElement(widget);
    if (widget->property(selectedProperty).isValid()) return new SelectableGroup(widget);
    return nullptr;
}
} // namespace

void UiAccessibility::install() {
    // The initialiser of a local static runs once, however many components call this.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

void UiAccessibility::hide(QWidget* widget) {
    install();
    widget->setProperty(hiddenProperty, true);
    replaceCached<HiddenElement>(widget);
}

bool UiAccessibility::isHidden(const QWidget* widget) {
    return widget->property(hiddenProperty).toBool();
}

void UiAccessibility::describe(QWidget* widget, QAccessible::Role role, const QString& label,
                               const QString& value) {
    install();
    // Compared before the properties are overwritten; describing a widget again with the same
    // texts sends no event.
    const bool changed = widget->property(labelProperty).toString() != label ||
                         widget->property(valueProperty).toString() != value;
    widget->setProperty(roleProperty, int(role));
    widget->setProperty(labelProperty, label);
    widget->setProperty(valueProperty, value);
    replaceCached<SingleElement>(widget);
    if (changed && QAccessible::isActive()) {
        QAccessibleEvent event(widget, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void UiAccessibility::setSelected(QWidget* widget, bool selected) {
    install();
    const QVariant before = widget->property(selectedProperty);
    widget->setProperty(selectedProperty, selected);
    // A widget with a role has a SingleElement, which adds the selection itself; replacing it here
    // would throw it away on each call.
    if (!widget->property(roleProperty).isValid()) replaceCached<SelectableGroup>(widget);
    // The first call only makes the widget selectable and is not announced. After that an event
    // goes out on a real flip, so true followed by true sends nothing.
    if (before.isValid() && before.toBool() != selected && QAccessible::isActive()) {
        QAccessible::State changed;
        // The event names the flag that flipped, not its new value. Listeners read that from
        // state(), which is why the property is written before.
        changed.selected = true;
        QAccessibleStateChangeEvent event(widget, changed);
        QAccessible::updateAccessibility(&event);
    }
}
