/*
 * Decides between light and dark and signals when the answer may have changed. An override in one
 * process-wide variable wins over the application palette. The notifier object filters the
 * application's events and emits the same signal that an override change does.
 */
#include "platform/Appearance.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {
std::optional<Appearance::Mode> pinned;

void repaintAll() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    for (QWidget* widget : QApplication::allWidgets())
        widget->update();
}
} // namespace

Appearance::Appearance() {
    // The application must exist by the first notifier() or setOverride() call, since the filter
    // is installed only here.
    if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
}

Appearance& Appearance::notifier() {
    static Appearance* instance = new Appearance; // lives for the process
    return *instance;
}

bool Appearance::eventFilter(QObject* watched, QEvent* event) {
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
        emit changed();
    return false;
}

Appearance::Mode Appearance::fromPalette(const QPalette& palette) {
    const int window = palette.color(QPalette::Window).lightness();
    const int text = palette.color(QPalette::WindowText).lightness();
    // Equal lightness counts as light.
    return window < text ? Mode::dark : Mode::light;
}

Appearance::Mode Appearance::current() {
    if (pinned) return *pinned;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return Mode::light;
    return fromPalette(QGuiApplication::palette());
}

void Appearance::setOverride(std::optional<Mode> mode) {
    pinned = mode;
    repaintAll();
    emit notifier().changed();
}
