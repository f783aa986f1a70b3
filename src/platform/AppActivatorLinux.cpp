/*
 * Shows, raises and activates the window named "main", searching widgets before plain QWindows.
 */
#include "platform/AppActivatorLinux.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

void AppActivatorLinux::activate() {
    const QString name = QStringLiteral("main");
    // Both casts fail on a null instance or a plain QCoreApplication, so a call before the
    // application exists does nothing.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() != name) continue;
            widget->show();
            widget->raise();
            widget->activateWindow();
            return;
        }
    }
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (window->objectName() != name) continue;
            window->show();
            window->raise();
            window->requestActivate();
            return;
        }
    }
}
