// The application started as `zenlar` starts it, at a first launch inside the simulated Mac, on
// the X server of DISPLAY with no window manager (test_app_stacking gives it one of its own). The
// stacking, the window under a point and the input focus are asked of the server itself, and
// clicks go through it (xdotool), as a user's do.
#include "support/MacSim.h"
#include "support/TestSupport.h"
#include "support/app/AppBoot.h"

#include "app/ZenlarApp.h"
#include "app/onboarding/OnboardingView.h"
#include "app/shell/MainWindow.h"
#include "app/shell/SheetPresenter.h"
#include "app/sidebar/SidebarView.h"
#include "panels/tweaks/ScanSheet.h"
#include "platform/AppActivator.h"
#include "ui/BusyButton.h"
#include "ui/ConfirmDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <xcb/xcb.h>

namespace {

// Replies of the server over the application's own connection, so that they follow every
// request the application has sent.
xcb_connection_t* connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow() {
    return xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
}

// The top-level windows from the bottom up.
std::vector<xcb_window_t> stacking() {
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
        xcb_query_tree_reply(connection(), xcb_query_tree(connection(), rootWindow()), nullptr), &free);
    if (!tree) return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    return {children, children + xcb_query_tree_children_length(tree.get())};
}

// The top-level window that holds a point of the screen, the one a click there goes to.
xcb_window_t windowAt(QPoint point) {
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&free)> reply(
        xcb_translate_coordinates_reply(connection(),
                                        xcb_translate_coordinates(connection(), rootWindow(), rootWindow(),
                                                                  int16_t(point.x()), int16_t(point.y())),
                                        nullptr),
        &free);
    return reply ? reply->child : xcb_window_t(XCB_WINDOW_NONE);
}

xcb_window_t inputFocus() {
    std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&free)> reply(
        xcb_get_input_focus_reply(connection(), xcb_get_input_focus(connection()), nullptr), &free);
    return reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
}

QPoint centreOf(const QWidget* widget) {
    return widget->mapToGlobal(widget->rect().center());
}

// Empty when `sheet` is on screen above `window`, is what lies under its own centre, has the
// server's input focus and is the application's active window; else what is wrong.
std::string notInFront(const QDialog* sheet, const QWidget& window) {
    if (!sheet || !sheet->isVisible()) return "the sheet is not on screen";
    const std::vector<xcb_window_t> order = stacking();
    const auto at = [&order](const QWidget* w) { return std::find(order.begin(), order.end(), w->winId()); };
    if (at(sheet) == order.end() || at(&window) == order.end()) return "a window is not a child of the root";
    if (at(sheet) < at(&window)) return "the sheet lies under its window in the stacking order";
    if (windowAt(centreOf(sheet)) != sheet->winId()) return "another window lies over the sheet's centre";
    if (inputFocus() != sheet->winId()) return "the server's input focus is on another window";
    if (QApplication::activeWindow() != sheet) return "the application's active window is another";
    return {};
}

class SheetsOnX : public MacSimTest {
protected:
    static inline ZenlarApp* app = nullptr;

    static void SetUpTestSuite() {
        if (!MacSim::inside() || !connection()) return;
        app = new ZenlarApp; // as main.cpp starts it
    }
    static void TearDownTestSuite() {
        if (app) AppBoot::settle({}, AppBoot::Wait::idle, 60000);
        delete app;
        app = nullptr;
    }

    void SetUp() override {
        MacSimTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(connection()) << "not on the xcb platform; test_app_stacking starts this";
        ASSERT_TRUE(app);
        const QFuture<void> chain = model().bootChain();
        ASSERT_TRUE(awaitCondition([&chain] { return chain.isFinished(); }, 60000));
    }

    static AppModel& model() { return app->model(); }
    static MainWindow& window() { return app->mainWindow(); }
    static SheetPresenter& onboarding() { return *window().view()->onboardingSheet(); }
    static OnboardingView& wizard() { return *qobject_cast<OnboardingView*>(onboarding().content()); }

    // The window alone, active, as an earlier case may have left a sheet open.
    static void closeSheets() {
        if (model().showOnboarding()) model().setShowOnboarding(false);
        model().engine().setScanSummary(std::nullopt);
        ASSERT_TRUE(awaitCondition([] { return QApplication::activeWindow() == &window(); }, 10000));
    }

    // Waits until the sheet is in front; the failure says what was not.
    static void expectInFront(const QDialog* sheet) {
        std::string wrong;
        awaitCondition([&] { return (wrong = notInFront(sheet, window())).empty(); }, 10000);
        EXPECT_EQ(wrong, "");
    }

    // A press and release of the first button at the widget's centre, through the server.
    static void click(const QWidget* widget) {
        const QPoint at = centreOf(widget);
        ASSERT_EQ(
            QProcess::execute(QStringLiteral("xdotool"),
                              {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                               QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")}),
            0);
    }
};

TEST_F(SheetsOnX, AtFirstLaunchTheOnboardingSheetIsInFrontAndTakesAClick) {
    ASSERT_TRUE(model().showOnboarding());
    ASSERT_TRUE(onboarding().sheet());
    expectInFront(onboarding().sheet());
    ASSERT_EQ(wizard().step(), 0);
    click(wizard().forwardButton());
    EXPECT_TRUE(awaitCondition([] { return wizard().step() == 1; }, 10000)) << "the click did not reach Next";
}

TEST_F(SheetsOnX, AfterAPasswordPromptDuringTheBatchTheSheetIsInFrontAgain) {
    if (!model().showOnboarding()) model().setShowOnboarding(true); // "Guided Setup"
    ASSERT_TRUE(onboarding().sheet());
    expectInFront(onboarding().sheet());
    wizard().setStep(OnboardingView::lastStep);
    ASSERT_FALSE(model().engine().adminUnlocked()) << "every administrator tweak should prompt";

    // The first prompt waits; once it ends, the reactivation step runs and the next one waits.
    MacSim::hold(QStringLiteral("osascript"));
    click(wizard().forwardButton());
    ASSERT_TRUE(awaitCondition([] { return MacSim::heldCount(QStringLiteral("osascript")) == 1; }, 60000));
    QAbstractButton* skip = wizard().skipButton();
    skip->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), skip);
    MacSim::release(QStringLiteral("osascript"));
    ASSERT_TRUE(awaitCondition([] { return MacSim::heldCount(QStringLiteral("osascript")) == 0; }, 10000));
    MacSim::hold(QStringLiteral("osascript"));
    ASSERT_TRUE(awaitCondition([] { return MacSim::heldCount(QStringLiteral("osascript")) == 1; }, 60000));
    QCoreApplication::processEvents(); // the step the first prompt queued
    EXPECT_GE(MacSim::promptCount(), 1);
    ASSERT_TRUE(model().engine().batchRunning());

    expectInFront(onboarding().sheet());
    EXPECT_EQ(QApplication::focusWidget(), skip) << "the focus is not where it was";
    click(skip);
    EXPECT_TRUE(awaitCondition([] { return !onboarding().sheet(); }, 10000))
        << "the click did not reach Skip";
    EXPECT_TRUE(model().engine().batchRunning());
    MacSim::release(QStringLiteral("osascript"));
    EXPECT_TRUE(awaitCondition([] { return !model().engine().batchRunning(); }, 180000));
}

TEST_F(SheetsOnX, TheScanSheetIsInFrontAgainAfterTheWindowIsActivated) {
    closeSheets();
    auto* sidebar = static_cast<SidebarView*>(window().view()->sidebar());
    click(sidebar->rescanButton());
    SheetPresenter& scan = *window().view()->scanSheet();
    ASSERT_TRUE(awaitCondition([&scan] { return scan.sheet() != nullptr; }, 10000))
        << "the click did not reach Re-scan";
    expectInFront(scan.sheet());
    // The summary's Done, reached from the keyboard.
    ASSERT_TRUE(awaitCondition([] { return model().engine().scanSummary().has_value(); }, 60000));
    QPushButton* done = qobject_cast<ScanSheet*>(scan.content())->doneButton();
    ASSERT_TRUE(awaitCondition([done] { return done->isVisible(); }, 10000));
    done->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), done);

    AppActivator::current().activate(); // as "Open Zenlar" and the reactivation step do
    QCoreApplication::processEvents();
    expectInFront(scan.sheet());
    EXPECT_EQ(QApplication::focusWidget(), done) << "the focus is not where it was";
    click(done);
    EXPECT_TRUE(awaitCondition([&scan] { return !scan.sheet(); }, 10000)) << "the click did not reach Done";
}

TEST_F(SheetsOnX, AnAlertOnTheWindowIsInFrontAgainAfterTheWindowIsActivated) {
    closeSheets();
    QPointer<ConfirmDialog> alert = ConfirmDialog::present(
        window().view()->detail(),
        {QStringLiteral("Restart the Dock?"), QString(), QStringLiteral("Restart")}, {});
    expectInFront(alert);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused && alert->isAncestorOf(focused));

    AppActivator::current().activate();
    QCoreApplication::processEvents();
    expectInFront(alert);
    EXPECT_EQ(QApplication::focusWidget(), focused) << "the focus is not where it was";
    click(alert->cancelButton());
    EXPECT_TRUE(awaitCondition([&alert] { return alert.isNull(); }, 10000))
        << "the click did not reach Cancel";
}

} // namespace
