// The sidebar's re-scan button through boot's quiet scan in the simulated Mac.
#include "support/MacSim.h"
#include "support/TestSupport.h"

#include "app/AppModel.h"
#include "app/sidebar/SidebarView.h"
#include "core/Defaults.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Its own model: boot's quiet scan is the one under test.
TEST(SidebarBoot, ReScanIsDisabledDuringBootsQuietScan) {
    // MacSim is touched only past this check, so the test skips elsewhere instead of failing.
    if (!MacSim::inside()) GTEST_SKIP() << "needs the simulated Mac";
    MacSim::reset();
    Defaults::standard().setBool(QStringLiteral("didOnboard"), true);
    // Held before the model is built, so the boot scan cannot finish before the button has been
    // looked at.
    MacSim::hold(QStringLiteral("defaults"));
    AppModel model;
    SidebarView sidebar(model);
    ASSERT_TRUE(awaitCondition([&] { return model.engine().isRefreshing(); }, 10000));
    // The condition above reads the engine, not the button; one pass of the event loop lets a
    // queued update reach the sidebar before its text is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(sidebar.rescanButton()->text(), QStringLiteral("Refreshing…"));
    EXPECT_FALSE(sidebar.rescanButton()->isEnabled());
    MacSim::release(QStringLiteral("defaults"));
    ASSERT_TRUE(await(model.bootChain(), 60000));
    EXPECT_EQ(sidebar.rescanButton()->text(), QStringLiteral("Re-scan"));
    EXPECT_TRUE(sidebar.rescanButton()->isEnabled());

    // No wait separates the click from the next two checks, so the scan must have started and the
    // text changed by the time the click returns.
    QTest::mouseClick(sidebar.rescanButton(), Qt::LeftButton);
    EXPECT_TRUE(model.engine().isRefreshing());
    EXPECT_EQ(sidebar.rescanButton()->text(), QStringLiteral("Refreshing…"));
    ASSERT_TRUE(awaitCondition([&] { return !model.engine().isRefreshing(); }, 60000));
    EXPECT_EQ(sidebar.rescanButton()->text(), QStringLiteral("Re-scan"));
    EXPECT_TRUE(model.engine().scanSummary().has_value());
}

} // namespace
