#pragma once

#include <QAccessible>
#include <QString>

class QWidget;

// What assistive technology reads of the components. A widget can be hidden (decoration whose
// meaning the text beside it carries) or made one element that stands for itself and its
// children, with its own role, label and value.
class UiAccessibility {
public:
    UiAccessibility() = delete;

    // Installs the interface factory once; every component calls it when made.
    static void install();

    static void hide(QWidget* widget);
    static bool isHidden(const QWidget* widget);

    static void describe(QWidget* widget, QAccessible::Role role, const QString& label,
                         const QString& value = QString());

    // Marks the widget selectable and, while `selected`, selected (a highlighted row). A widget
    // that is not one element of its own stays a group of its children.
    static void setSelected(QWidget* widget, bool selected);
};
