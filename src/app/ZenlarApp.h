#pragma once

#include "app/AppModel.h"
#include "app/menu/MenuView.h"
#include "app/shell/MainWindowView.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class MainWindow;
class MenuBarLabel;
class MenuWindow;
class QWidget;

// The application: migrates what the former name left, opens the log, creates the one model and
// the two windows, and opens "main" at launch. Reads no arguments. The QApplication must exist.
class ZenlarApp : public QObject {
    Q_OBJECT
public:
    struct Options {
        std::optional<AppModel::Parts> parts; // none: the real Mac
        MainWindowView::Options view;
        MenuView::Options menu;
        std::optional<bool> tray; // none: whether the desktop has a tray
    };

    ZenlarApp();
    explicit ZenlarApp(Options options);
    // Never runs in the application itself: after exec() the process ends without teardown.
    ~ZenlarApp() override;

    AppModel& model() { return *m_model; }
    MainWindow& mainWindow() { return *m_main; }
    MenuWindow& menuWindow() { return *m_menu; }
    MenuBarLabel& menuBarLabel() { return *m_label; }
    bool hasTray() const { return m_tray; }

private:
    void afterFirstPaint(QWidget& window, std::function<void()> step);

    bool m_tray = false;
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<MainWindow> m_main;
    std::unique_ptr<MenuWindow> m_menu;
    MenuBarLabel* m_label = nullptr;
};
