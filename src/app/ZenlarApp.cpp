#include "app/ZenlarApp.h"

#include "app/LegacyMigration.h"
#include "app/MainWindow.h"
#include "app/MenuBarLabel.h"
#include "app/MenuWindow.h"
#include "core/Log.h"
#include "platform/AppActivatorLinux.h"

#include <QApplication>
#include <QSystemTrayIcon>

ZenlarApp::ZenlarApp() : ZenlarApp(Options()) {}

ZenlarApp::ZenlarApp(Options options) {
    // The migration must see the former log before this run's log file is opened.
    LegacyMigration::runIfNeeded();
    Log::installCrashHandlers();
    static AppActivatorLinux activator;
    AppActivator::setCurrent(&activator);

    m_model =
        options.parts ? std::make_unique<AppModel>(std::move(*options.parts)) : std::make_unique<AppModel>();
    m_tray = options.tray.value_or(QSystemTrayIcon::isSystemTrayAvailable());
    m_main = std::make_unique<MainWindow>(*m_model, options.view);
    m_menu = std::make_unique<MenuWindow>(*m_model, !m_tray, options.menu);
    m_label = new MenuBarLabel(*m_menu, m_tray, this);

    // With a tray, closing "main" only hides it and the menu window's Quit ends the run; without
    // one the menu window stands as an ordinary window and the last closed window quits.
    QApplication::setQuitOnLastWindowClosed(!m_tray);
    if (!m_tray) m_menu->show();
    MenuBarLabel::openAtLaunch(*m_main);
}

ZenlarApp::~ZenlarApp() = default;
