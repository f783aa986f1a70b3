// Where the menu window opens on the screen.
#include "app/menu/MenuWindow.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowLooks, MenuWindowPlaces) {
    const QRect screen(0, 0, 1512, 982);
    // QRect::right() of the icon is 1023, so its centre is 1011, and half the width of 288 taken
    // off gives 867.
    EXPECT_EQ(MenuWindow::dropDownFrame(QSize(288, 400), QRect(1000, 0, 24, 24), screen),
              QRect(867, 24, 288, 400));
    EXPECT_EQ(MenuWindow::dropDownFrame(QSize(288, 400), QRect(1490, 0, 22, 24), screen).right(), 1511);
    EXPECT_EQ(MenuWindow::topRightFrame(QSize(288, 400), screen), QRect(1224, 0, 288, 400));
}

} // namespace
