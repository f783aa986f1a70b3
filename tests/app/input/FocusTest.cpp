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
#include "panels/tools/dashboard/DashboardView.h"
#include "panels/tools/dashboard/LiveMetrics.h"
#include "panels/tools/dashboard/PresetButton.h"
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
    // A batch of tweaks on a busy machine.
    static constexpr int kBatchTime = 180000;

    void SetUp() override {
        SeededApp::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        window().resize(880, 620);
        ASSERT_TRUE(AppBoot::settle({}, AppBoot::Wait::idle, kBatchTime));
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
    ASSERT_TRUE(AppBoot::settle({}, AppBoot::Wait::idle, kBatchTime));
    panel = dashboard();
    QWidget* revertAll = panel->revertAllButton();
    bar = panel->page()->verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);
    ASSERT_TRUE(tabTo(sidebar().searchField()->lineEdit()));
    key(Qt::Key_Backtab);
    ASSERT_EQ(focus(), revertAll);
    EXPECT_TRUE(ringedInSight(revertAll));
    EXPECT_EQ(ringInView(revertAll).bottom(), panel->page()->viewport()->rect().bottom());
}

TEST_F(KeyboardFocusInApp, SpaceOnABatchButtonHandsItsFocusAndRingBackWhereThePageStood) {
    TweakEngine& engine = model().engine();
    const auto recommendedLeft = [&] {
        for (const Tweak& t : engine.tweaks())
            if (t.recommended && engine.stateOf(t.key) == TweakState::notApplied) return true;
        return false;
    };
    if (!recommendedLeft()) await(engine.revertAll(), kBatchTime);
    ASSERT_TRUE(AppBoot::settle({}, AppBoot::Wait::idle, kBatchTime));
    // In this order each finds work to do.
    for (const int which : {0, 1, 2}) {
        DashboardView* panel = dashboard();
        ASSERT_TRUE(panel);
        QWidget* button = which == 0   ? static_cast<QWidget*>(panel->applyRecommendedButton())
                          : which == 1 ? static_cast<QWidget*>(panel->revertAllButton())
                                       : static_cast<QWidget*>(panel->presetButtons().first());
        SCOPED_TRACE(button->accessibleName().isEmpty()
                         ? static_cast<QPushButton*>(button)->text().toStdString()
                         : button->accessibleName().toStdString());
        QScrollArea* page = panel->page();
        page->setFocus();
        ASSERT_TRUE(tabTo(button));
        ASSERT_TRUE(ringedInSight(button));
        const int scrolled = page->verticalScrollBar()->value();

        MacSim::hold(QStringLiteral("defaults"));
        key(Qt::Key_Space);
        const bool held = AppBoot::settle([&] { return !button->isEnabled(); }, AppBoot::Wait::busy);
        MacSim::release(QStringLiteral("defaults"));
        ASSERT_TRUE(held) << "the batch never disabled the button";
        ASSERT_TRUE(AppBoot::settle(batchEnded, AppBoot::Wait::idle, kBatchTime));

        EXPECT_EQ(focus(), button);
        EXPECT_TRUE(ringedInSight(button));
        EXPECT_EQ(page->verticalScrollBar()->value(), scrolled);
        // Tab goes on from the button, not from the top of the page.
        key(Qt::Key_Tab);
        EXPECT_NE(focus(), panel->liveMetrics()->memoryMeter()->actionButton());
        EXPECT_GE(page->verticalScrollBar()->value(), scrolled);
    }
}

TEST_F(KeyboardFocusInApp, AnOperationStartedByAClickShowsNoRingAfterwards) {
    DashboardView* panel = dashboard();
    ASSERT_TRUE(panel);
    QWidget* purge = panel->liveMetrics()->memoryMeter()->actionButton();
    panel->page()->setFocus();
    ASSERT_TRUE(tabTo(purge));
    ASSERT_EQ(FocusRing::shownAround(), purge);
    QTest::mouseClick(purge, Qt::LeftButton);
    EXPECT_EQ(FocusRing::shownAround(), nullptr);
    ASSERT_TRUE(AppBoot::settle(batchEnded, AppBoot::Wait::idle, kBatchTime));
    EXPECT_EQ(focus(), purge);
    EXPECT_EQ(FocusRing::shownAround(), nullptr);
}

TEST_F(KeyboardFocusInApp, SpaceOnASwitchKeepsItsRingThroughItsSpinner) {
    model().setPanel(Panel::category(TweakCategory::performance));
    ASSERT_TRUE(AppBoot::settle({}, AppBoot::Wait::idle, kBatchTime));
    auto* list = qobject_cast<TweakListView*>(view().detailView());
    ASSERT_TRUE(list);
    TweakRow* row = nullptr;
    for (TweakRow* r : list->rows())
        if (r->tweak().key == QStringLiteral("disable-app-nap")) row = r;
    ASSERT_TRUE(row);
    ToggleSwitch* toggle = row->toggle();
    TweakEngine& engine = model().engine();
    const TweakState before = engine.stateOf(row->tweak().key);

    list->scrollArea()->setFocus();
    ASSERT_TRUE(tabTo(toggle));
    const int scrolled = list->scrollArea()->verticalScrollBar()->value();
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        ASSERT_TRUE(ringedInSight(toggle));
        MacSim::hold(QStringLiteral("defaults"));
        key(Qt::Key_Space);
        const bool spinning =
            AppBoot::settle([&] { return row->trailingControl() != toggle; }, AppBoot::Wait::busy);
        EXPECT_EQ(FocusRing::shownAround(), nullptr);
        MacSim::release(QStringLiteral("defaults"));
        ASSERT_TRUE(spinning);
        ASSERT_TRUE(
            AppBoot::settle([&] { return engine.busy().isEmpty() && row->trailingControl() == toggle; }));
        EXPECT_EQ(focus(), toggle);
        EXPECT_TRUE(ringedInSight(toggle));
        EXPECT_EQ(list->scrollArea()->verticalScrollBar()->value(), scrolled);
    }
    // The second Space flipped it back.
    EXPECT_EQ(engine.stateOf(row->tweak().key), before);
}

TEST_F(KeyboardFocusInApp, TheWizardClosingAfterItsBatchHandsTheFocusBackToGuidedSetup) {
    QPushButton* guided = sidebar().guidedSetupButton();
    ASSERT_TRUE(tabTo(guided));
    key(Qt::Key_Space);
    ASSERT_TRUE(AppBoot::settle([] { return view().onboardingSheet()->content() != nullptr; }));
    auto* wizard = qobject_cast<OnboardingView*>(view().onboardingSheet()->content());
    ASSERT_TRUE(wizard);
    QDialog* sheet = view().onboardingSheet()->sheet();
    activate(sheet);
    // Next through every page to "Apply Setup".
    while (wizard->step() < OnboardingView::lastStep) {
        const int step = wizard->step();
        ASSERT_TRUE(tabTo(wizard->forwardButton()));
        key(Qt::Key_Space);
        ASSERT_TRUE(AppBoot::settle([&] { return wizard->step() == step + 1; }));
    }
    ASSERT_TRUE(tabTo(wizard->forwardButton()));
    key(Qt::Key_Space);
    ASSERT_TRUE(AppBoot::settle([] { return !view().onboardingSheet()->sheet() && batchEnded(); },
                                AppBoot::Wait::idle, kBatchTime));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window(), 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(focus(), guided);
    EXPECT_EQ(FocusRing::shownAround(), guided);
}

TEST_F(KeyboardFocusInApp, ReturnOnATweakResultShowsItsRowAndPutsTheFocusOnItsSwitchOrStar) {
    struct Case {
        QString query;
        QString key;
        bool switchShown;
    };
    for (const Case& c :
         {Case{QStringLiteral("dns"), QStringLiteral("dns-privacy"), true},
          Case{QStringLiteral("server performance"), QStringLiteral("serverperfmode"), false}}) {
        SCOPED_TRACE(c.query.toStdString());
        key(Qt::Key_K, Qt::ControlModifier);
        ASSERT_EQ(focus(), sidebar().searchField()->lineEdit());
        QTest::keyClicks(focus(), c.query);
        QCoreApplication::processEvents();
        const QList<SearchResultRow> rows = model().searchResults();
        qsizetype at = 0;
        while (at < rows.size() && !(rows[at].tweak() && rows[at].tweak()->key == c.key))
            ++at;
        ASSERT_LT(at, rows.size());
        for (qsizetype i = 0; i < at; ++i)
            key(Qt::Key_Down);
        key(Qt::Key_Return);
        const TweakCategory category = rows[at].tweak()->category;
        ASSERT_TRUE(AppBoot::settle([&] { return model().panel() == Panel::category(category); }));
        auto* list = qobject_cast<TweakListView*>(view().detailView());
        ASSERT_TRUE(list);
        TweakRow* row = nullptr;
        for (TweakRow* r : list->rows())
            if (r->tweak().key == c.key) row = r;
        ASSERT_TRUE(row);
        ASSERT_TRUE(AppBoot::settle([&] { return focus() != view().focusRest(); }));

        QWidget* expected = c.switchShown ? static_cast<QWidget*>(row->toggle()) : row->star();
        EXPECT_EQ(row->trailingControl() == row->toggle(), c.switchShown);
        EXPECT_EQ(focus(), expected);
        EXPECT_TRUE(ringedInSight(expected));
        const QRect rowInView(row->mapTo(list->scrollArea()->viewport(), QPoint()), row->size());
        EXPECT_TRUE(list->scrollArea()->viewport()->rect().contains(rowInView));
        EXPECT_EQ(model().searchQuery(), c.query);
        EXPECT_FALSE(model().isSearching());

        // Tab goes on in the list; the old results do not come back.
        key(Qt::Key_Tab);
        EXPECT_TRUE(list->isAncestorOf(focus()));
        EXPECT_EQ(view().detailView(), list);
        EXPECT_FALSE(model().isSearching());
        model().clearSearch();
    }
}

} // namespace
