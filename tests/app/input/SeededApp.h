#pragma once
// The real application, booted once per suite on the freshly seeded simulated Mac, its window at
// the default size; before each test the dashboard shows, nothing is searched, the focus is at
// rest and the window is active.

#include "support/MacSim.h"
#include "support/app/AppBoot.h"

#include "app/shell/MainWindowView.h"
#include "app/shell/WindowGeometry.h"

#include <QApplication>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

class SeededApp : public MacSimTest {
protected:
    static inline AppBoot* app = nullptr;

    static void SetUpTestSuite() {
        if (!MacSim::inside()) return;
        ASSERT_EQ(QProcess::execute(QStringLiteral(ZENLAR_SEED), {}), 0);
        app = new AppBoot;
        ASSERT_TRUE(app->boot());
        app->window().resize(defaultWindowSize(std::nullopt).toSize());
    }
    static void TearDownTestSuite() {
        delete app;
        app = nullptr;
    }

    void SetUp() override {
        MacSimTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(app);
        model().clearSearch();
        model().setPanel(Panel::dashboard());
        view().focusRest()->setFocus();
        activate(&window());
    }

    static AppModel& model() { return app->model(); }
    static MainWindow& window() { return app->window(); }
    static MainWindowView& view() { return *window().view(); }

    static void activate(QWidget* top) {
        top->activateWindow();
        QApplication::setActiveWindow(top);
        ASSERT_TRUE(QTest::qWaitForWindowActive(top, 5000));
    }
};
