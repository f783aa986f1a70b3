/*
 * Puts an icon in the system tray and turns clicks on it into toggling the menu window, handing
 * over the icon's place. Without a tray the constructor stops early and tray() stays null. The
 * launch step needs no instance: its flag lives at file level and so holds for the whole process.
 */
#include "app/menu/MenuBarLabel.h"

#include "app/menu/MenuWindow.h"
#include "platform/AppActivator.h"
#include "ui/Theme.h"

#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>

namespace {
bool g_openedAtLaunch = false;

QIcon trayIcon() {
    QPixmap pixmap(44, 44);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    Theme::drawSymbol(painter, QRectF(pixmap.rect()), QStringLiteral("slider.horizontal.3"), 34,
                      Theme::primary().resolved());
    return QIcon(pixmap);
}
} // namespace

MenuBarLabel::MenuBarLabel(MenuWindow& menu, bool withTray, QObject* parent) : QObject(parent), m_menu(menu) {
    if (!withTray) return;
    m_tray = new QSystemTrayIcon(trayIcon(), this);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick) return;
        const QRect place = m_tray->geometry();
        // Where the desktop reports no usable geometry, the menu window gets no place rather than
        // an empty rectangle.
        m_menu.toggleAt(place.isValid() && !place.isEmpty() ? std::optional<QRect>(place) : std::nullopt);
    });
    m_tray->show();
}

void MenuBarLabel::openAtLaunch(QWidget& mainWindow) {
    if (g_openedAtLaunch) return;
    g_openedAtLaunch = true;
    mainWindow.show();
    AppActivator::current().activate();
}

bool MenuBarLabel::openedAtLaunch() {
    return g_openedAtLaunch;
}
