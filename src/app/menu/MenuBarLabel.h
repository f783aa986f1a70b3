#pragma once

#include <QObject>

class MenuWindow;
class QSystemTrayIcon;
class QWidget;

// The menu-bar extra's icon, "slider.horizontal.3" without text, toggling the menu window.
// Its launch step opens the window "main" once per process, activated.
class MenuBarLabel : public QObject {
    Q_OBJECT
public:
    MenuBarLabel(MenuWindow& menu, bool withTray, QObject* parent = nullptr);

    QSystemTrayIcon* tray() const { return m_tray; }
    // Opens "main" the first time in the process; later calls do nothing.
    static void openAtLaunch(QWidget& mainWindow);
    static bool openedAtLaunch();

private:
    MenuWindow& m_menu;
    QSystemTrayIcon* m_tray = nullptr;
};
