// The wizard's sheet over the main window at boot, and closing it unfinished.
#include "app/FakeParts.h"
#include "support/TestSupport.h"

#include "app/shell/MainWindow.h"
#include "app/shell/MainWindowView.h"
#include "app/shell/SheetPresenter.h"
#include "core/Defaults.h"

#include <QDialog>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

TEST(OnboardingSheet, OpensAtBootAndClosingLeavesTheDefaultUnset) {
    TemporaryHome home;
    FakeMac mac;
    AppModel model(mac.parts({FakeMac::tweak(QStringLiteral("one"))}));
    MainWindow window(model);
    window.show();
    QCoreApplication::processEvents();
    QDialog* sheet = window.view()->onboardingSheet()->sheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->size(), QSize(620, 560));
    // A surface of its own: no frame of the window manager, centred over the window, which it
    // follows, and a shadow painted on the window around it.
    EXPECT_TRUE(sheet->windowFlags().testFlag(Qt::FramelessWindowHint));
    for (const QSize size : {QSize(1000, 700), QSize(1300, 820)}) {
        window.resize(size);
        QCoreApplication::processEvents();
        const QRect onWindow(window.mapFromGlobal(sheet->pos()), sheet->size());
        const QPoint off = onWindow.center() - window.rect().center();
        EXPECT_LE(off.manhattanLength(), 2) << size.width();
        auto* shadow = window.findChild<QWidget*>(QStringLiteral("sheetShadow"), Qt::FindDirectChildrenOnly);
        ASSERT_TRUE(shadow);
        EXPECT_TRUE(shadow->isVisible());
        EXPECT_TRUE(shadow->geometry().contains(onWindow.adjusted(-8, -8, 8, 8)));
    }
    QPointer<QWidget> shadow = window.findChild<QWidget*>(QStringLiteral("sheetShadow"));
    EXPECT_TRUE(sheet->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shadow.isNull());
    EXPECT_FALSE(model.showOnboarding());
    EXPECT_FALSE(Defaults::standard().contains(QStringLiteral("didOnboard")));
    EXPECT_EQ(window.view()->onboardingSheet()->sheet(), nullptr);
    model.setShowOnboarding(true); // "Guided Setup"
    ASSERT_TRUE(window.view()->onboardingSheet()->sheet());
}

} // namespace
