/*
 * Checks that activating the app shows the widget or plain window whose object name is "main" and
 * leaves others hidden. Nothing is shown beforehand, so visibility can come only from activate().
 */
#include "platform/AppActivatorLinux.h"

#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

TEST(AppActivatorLinux, BringsOnlyTheMainWindowForward) {
    QWidget other;
    other.setObjectName(QStringLiteral("settings"));
    QWidget main;
    main.setObjectName(QStringLiteral("main"));
    AppActivatorLinux().activate();
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(other.isVisible());
}

TEST(AppActivatorLinux, PlainWindowNamedMain) {
    QWindow window;
    window.setObjectName(QStringLiteral("main"));
    AppActivatorLinux().activate();
    EXPECT_TRUE(window.isVisible());
}

// One window has another name and one has none at all.
TEST(AppActivatorLinux, NothingNamedMainShowsNothing) {
    QWidget a;
    a.setObjectName(QStringLiteral("about"));
    QWindow b;
    AppActivatorLinux().activate();
    EXPECT_FALSE(a.isVisible());
    EXPECT_FALSE(b.isVisible());
}

} // namespace
