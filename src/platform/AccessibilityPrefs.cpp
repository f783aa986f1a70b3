/*
 * Keeps two process-wide settings that read as off while unset, and has widgets repaint after each
 * set, even to the same value.
 */
#include "platform/AccessibilityPrefs.h"

#include <QApplication>
#include <QWidget>

namespace {
std::optional<bool> motion;
std::optional<bool> transparency;

void repaintAll() {
    // Widgets exist only under a QApplication; with another kind of application, or none, the
    // setting is just stored.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    for (QWidget* widget : QApplication::allWidgets())
        widget->update();
}
} // namespace

bool AccessibilityPrefs::reduceMotion() {
    return motion.value_or(false);
}
bool AccessibilityPrefs::reduceTransparency() {
    return transparency.value_or(false);
}

void AccessibilityPrefs::setReduceMotion(std::optional<bool> on) {
    motion = on;
    repaintAll();
}

void AccessibilityPrefs::setReduceTransparency(std::optional<bool> on) {
    transparency = on;
    repaintAll();
}
