// Where the keyboard focus is, and whether it can be seen, as the real application on the seeded
// simulated Mac is used from the keyboard alone at its smallest window: Tab and Shift-Tab into a
// scrolled panel, Space on a control that an operation takes away for a while, Return on a search
// result. Real key events go to the focused widget, as the window system delivers them.
#include "SeededApp.h"
#include "support/MacSim.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"
#include "support/app/AppBoot.h"

#include "app/onboarding/OnboardingView.h"
#include "app/search/SearchField.h"
#include "app/shell/MainWindowView.h"
#include "app/shell/SheetPresenter.h"
#include "app/shell/WindowGeometry.h"
#include "app/sidebar/SidebarView.h"
#include "panels/tools/DashboardView.h"
#include "panels/tools/LiveMetrics.h"
#include "panels/tools/PresetButton.h"
#include "panels/tweaks/SymbolButton.h"
#include "panels/tweaks/TweakListView.h"
#include "panels/tweaks/TweakRow.h"
#include "ui/BusyButton.h"
#include "ui/FocusRing.h"
#include "ui/MetricMeter.h"
#include "ui/PanelPage.h"
#include "ui/ToggleSwitch.h"

#include <QApplication>
#include <QDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class KeyboardFocusInApp : public SeededApp {
protected:
    void SetUp() override {
        SeededApp::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        window().resize(880, 620);
        ASSERT_TRUE(AppBoot::settle());
    }
    void TearDown() override {
        if (app) window().resize(defaultWindowSize(std::nullopt).toSize());
        SeededApp::TearDown();
    }

    static SidebarView& sidebar() { return *static_cast<SidebarView*>(view().sidebar()); }
    static QWidget* focus() { return QApplication::focusWidget(); }

    static void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(focus() ? focus() : QApplication::activeWindow(), k, modifiers);
        QCoreApplication::processEvents();
    }
    // Tab (or Shift-Tab) until `control` has the focus.
    static bool tabTo(const QWidget* control, Qt::Key k = Qt::Key_Tab) {
        for (int i = 0; i < 120 && focus() != control; ++i)
            key(k);
        return focus() == control;
    }
    // From the field, Escape leaves search mode, so Tab goes on into the sidebar.
    static bool tabToRescan() {
        if (!tabTo(sidebar().searchField()->lineEdit())) return false;
        key(Qt::Key_Escape);
        return tabTo(sidebar().rescanButton());
    }

    static DashboardView* dashboard() { return qobject_cast<DashboardView*>(view().detailView()); }
    static QScrollArea* pageOf(const QWidget* control) {
        for (QWidget* p = control->parentWidget(); p; p = p->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(p); area && area->widget()->isAncestorOf(control))
                return area;
        return nullptr;
    }
    // The control's ring, as far outside its outline as it is drawn, in its page's viewport.
    static QRect ringInView(const QWidget* control) {
        const qreal w = FocusRing::lineWidth;
        const QRect ring = FocusRing::shapeOf(*control).boundingRect().adjusted(-w, -w, w, w).toAlignedRect();
        return ring.translated(control->mapTo(pageOf(control)->viewport(), QPoint()));
    }
    // The ring is drawn round `control` and lies whole inside its page's view.
    static bool ringedInSight(const QWidget* control) {
        return FocusRing::shownAround() == control &&
               pageOf(control)->viewport()->rect().contains(ringInView(control));
    }
    static bool batchEnded() { return !model().engine().batchRunning() && model().engine().busy().isEmpty(); }
};

TEST_F(KeyboardFocusInApp, TabAndShiftTabIntoAScrolledPanelBringTheControlJustIntoSight) {
    DashboardView* panel = dashboard();
    ASSERT_TRUE(panel);
    QScrollBar* bar = panel->page()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    QWidget* purge = panel->liveMetrics()->memoryMeter()->actionButton();

    // Tab from Re-scan with the page at its bottom: the first control, at the top.
    ASSERT_TRUE(tabToRescan());
    bar->setValue(bar->maximum());
    key(Qt::Key_Tab);
    ASSERT_TRUE(panel->isAncestorOf(focus()));
    EXPECT_TRUE(ringedInSight(focus()));
    EXPECT_EQ(ringInView(focus()).top(), 0) << "scrolled further than the ring needs";
    EXPECT_EQ(focus(), purge);

    // Shift-Tab from the search field with the page at its top: the last control, at the bottom.
    model().setPanel(Panel::benchmark());
    model().setPanel(Panel::dashboard());
    ASSERT_TRUE(AppBoot::settle());
    panel = dashboard();
    QWidget* revertAll = panel->revertAllButton();
    bar = panel->page()->verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);
    ASSERT_TRUE(tabTo(sidebar().searchField()->lineEdit()));
    key(Qt::Key_Backtab);
    ASSERT_EQ(focus(), revertAll);
    EXPECT_TRUE(ringedInSight(revertAll));
    EXPECT_EQ(ringInView(revertAll).bottom(), panel->page()->viewport()->rect().bottom());

    // A click gives no focus to a button and moves nothing.
    const int shown = bar->value();
    QTest::mouseClick(panel->presetButtons().first(), Qt::LeftButton);
    EXPECT_EQ(bar->value(), shown);
    ASSERT_TRUE(AppBoot::settle(batchEnded, AppBoot::Wait::idle, 60000));
}

} // namespace
