// The application's launch over a fake Mac: the windows it opens and when it quits.
#include "app/FakeParts.h"
#include "support/TestSupport.h"

#include "app/ZenlarApp.h"
#include "app/menu/MenuBarLabel.h"
#include "app/menu/MenuWindow.h"
#include "app/shell/MainWindow.h"
#include "app/shell/WindowGeometry.h"
#include "core/Defaults.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(Launch, FrameOnceMenuWindowWithoutTrayAndLastWindowQuits) {
    TemporaryHome home;
    Defaults::standard().setBool(QStringLiteral("didOnboard"), true);
    FakeMac mac;
    ZenlarApp::Options options;
    options.parts = mac.parts({FakeMac::tweak(QStringLiteral("one"))});
    options.tray = false;
    ZenlarApp app(options);
    EXPECT_TRUE(MenuBarLabel::openedAtLaunch());
    EXPECT_TRUE(app.mainWindow().isVisible());
    // The menu window follows once "main" has painted.
    EXPECT_FALSE(app.menuWindow().isVisible());
    ASSERT_TRUE(awaitCondition([&] { return app.menuWindow().isVisible(); }, 5000));
    EXPECT_TRUE(app.menuWindow().ordinaryWindow());
    EXPECT_EQ(app.menuWindow().width(), MenuWindow::kWidth);
    EXPECT_TRUE(QApplication::quitOnLastWindowClosed());

    ASSERT_TRUE(awaitCondition([] { return LaunchFrameSetter::applied(); }, 5000));
    const QSizeF expected =
        defaultWindowSize(QSizeF(QGuiApplication::primaryScreen()->availableGeometry().size()));
    EXPECT_EQ(app.mainWindow().size(), QSize(qRound(expected.width()), qRound(expected.height())));
    ASSERT_TRUE(await(app.model().bootChain()));
    const int reads = mac.statusReads.load();

    // Closing and reopening sets no frame and runs no boot work again.
    app.mainWindow().resize(900, 640);
    app.mainWindow().close();
    app.mainWindow().show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(app.mainWindow().size(), QSize(900, 640));
    EXPECT_EQ(mac.statusReads.load(), reads);
    MenuBarLabel::openAtLaunch(app.mainWindow()); // a later showing of the label: nothing

    // Closing both windows ends the event loop; "main" alone does not.
    QTimer::singleShot(0, &app, [&] { app.mainWindow().close(); });
    QTimer::singleShot(50, &app, [&] {
        EXPECT_TRUE(app.menuWindow().isVisible());
        app.menuWindow().close();
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(3); });
    guard.start(20000);
    EXPECT_EQ(QApplication::exec(), 0);
}

} // namespace
