// Where the keyboard focus is, and whether it can be seen, as the real application on the seeded
// simulated Mac is used from the keyboard alone at its smallest window: Tab and Shift-Tab into a
// scrolled panel, Space on a control that an operation takes away for a while (in a row of a tool
// panel too, through its confirmation), Tab through pages whose rows fill in late, Return on a
// search result. Real key events go to the focused widget, as the window system delivers them.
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
#include "panels/tools/disk/DiskCleanupView.h"
#include "panels/tools/priority/PriorityLiveRow.h"
#include "panels/tools/priority/ProcessPriorityView.h"
#include "panels/tools/services/ServicesView.h"
#include "panels/tweaks/SymbolButton.h"
#include "panels/tweaks/TweakListView.h"
#include "panels/tweaks/TweakRow.h"
#include "ui/BusyButton.h"
#include "ui/ConfirmDialog.h"
#include "ui/FocusRing.h"
#include "ui/KeyboardFocus.h"
#include "ui/MetricMeter.h"
#include "ui/PanelPage.h"
#include "ui/Spinner.h"
#include "ui/ToggleSwitch.h"

#include <QApplication>
#include <QDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Works the whole application with key events and checks after an operation which widget has the
// focus and whether the ring round it is in sight. The fixture shrinks the window so that pages
// scroll, and its helpers send keys, wait for panels and dialogs, and measure positions. Sight is
// judged in viewport coordinates, reading order in those of the page's content, which do not move
// with scrolling. Operations run asynchronously, so a test settles before it looks, and it holds a
// simulated command where it has to see the middle of an operation.
class KeyboardFocusInApp : public SeededApp {
protected:
    // A batch of tweaks on a busy machine.
    static constexpr int kBatchTime = 180000;

    // A failed ASSERT or a skip in the base SetUp returns from that function alone, so it is
    // checked here before the window is touched. Settling after the resize gives the tests an idle
    // window with its final layout.
    void SetUp() override {
        SeededApp::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        window().resize(880, 620);
        ASSERT_TRUE(AppBoot::settle({}, AppBoot::Wait::idle, kBatchTime));
    }
    // GoogleTest calls this after a failed or skipped SetUp too, when there may be no application,
    // hence the check. The size goes back before the base class takes over.
    void TearDown() override {
        if (app) window().resize(defaultWindowSize(std::nullopt).toSize());
        SeededApp::TearDown();
    }

    static SidebarView& sidebar() { return *static_cast<SidebarView*>(view().sidebar()); }
    static QWidget* focus() { return QApplication::focusWidget(); }

    // Sends the key to the focused widget, or to the active window when nothing has the focus.
    // Events that the key posted are processed before returning, so callers can look at the focus
    // at once.
    static void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(focus() ? focus() : QApplication::activeWindow(), k, modifiers);
        QCoreApplication::processEvents();
    }
    // Tab (or Shift-Tab) until `control` has the focus.
    static bool tabTo(const QWidget* control, Qt::Key k = Qt::Key_Tab) {
        // At most 120 presses, so a control that cannot be reached gives false and not an endless
        // loop. A control that already has the focus takes no press.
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
    // Climbs from the control to the nearest scroll area whose content holds it. An area that has
    // the control outside its content, as with its own scroll bar, is passed over. The result is
    // null for a control on no page, and the measuring helpers use it unchecked, so give them only
    // controls that lie on one.
    static QScrollArea* pageOf(const QWidget* control) {
        for (QWidget* p = control->parentWidget(); p; p = p->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(p); area && area->widget()->isAncestorOf(control))
                return area;
        return nullptr;
    }
    // The control's ring, as far outside its outline as it is drawn, in its page's viewport.
    static QRect ringInView(const QWidget* control) {
        const qreal w = FocusRing::lineWidth;
        // Rounded outwards to whole pixels, so a ring cut off by a fraction of a pixel counts as
        // out of sight.
        const QRect ring = FocusRing::shapeOf(*control).boundingRect().adjusted(-w, -w, w, w).toAlignedRect();
        return ring.translated(control->mapTo(pageOf(control)->viewport(), QPoint()));
    }
    // The card (or list row) around `control`, in its page's viewport.
    static QRect cardInView(const QWidget* control) {
        const QWidget* card = KeyboardFocus::rowOf(control);
        // A control outside any row gives a null QRect, which no viewport contains.
        return card ? QRect(card->mapTo(pageOf(control)->viewport(), QPoint()), card->size()) : QRect();
    }
    // The ring is drawn round `control` and lies whole inside its page's view.
    static bool ringedInSight(const QWidget* control) {
        return FocusRing::shownAround() == control &&
               pageOf(control)->viewport()->rect().contains(ringInView(control));
    }
    // Looks at the busy set as well as the batch flag, so it also waits for a single operation
    // that is no batch.
    static bool batchEnded() { return !model().engine().batchRunning() && model().engine().busy().isEmpty(); }

    // The panel of `panel`, shown and settled once `ready` holds for it.
    template <typename View> static View* open(Panel panel, const std::function<bool(View&)>& ready) {
        model().setPanel(panel);
        View* shown = nullptr;
        // The view is looked up anew at each check, because the detail view changes when the panel
        // does. If the view has another type or is not ready in time, the result is null, which
        // callers have to assert on.
        const bool settled = AppBoot::settle([&] {
            shown = qobject_cast<View*>(view().detailView());
            return shown && ready(*shown);
        });
        return settled ? shown : nullptr;
    }
    // The confirmation `opener` opened is in front, its confirming button the default.
    static bool confirmationInFront() {
        // The dialog must be the active window and also hold the focus. key() sends to the focused
        // widget, so a Return sent any earlier could land on the control behind the dialog.
        return AppBoot::settle([] {
            auto* dialog = qobject_cast<ConfirmDialog*>(QApplication::activeWindow());
            return dialog && dialog->isAncestorOf(focus());
        });
    }
    static bool backInFront() {
        // The window can be active again before a widget in it has the focus, so both are waited
        // for; otherwise a check could find no focus at all.
        return QTest::qWaitForWindowActive(&window(), 5000) &&
               AppBoot::settle([] { return focus() != nullptr; });
    }
    // Where `control` lies on the content of `page` (by default the page it scrolls in).
    static QRect onPage(const QWidget* control, const QScrollArea* page = nullptr) {
        // Content coordinates stay the same while the page scrolls, so a place noted before a Tab
        // can be compared with one after it, even if that Tab scrolled.
        QWidget* content = (page ? page : pageOf(control))->widget();
        return QRect(control->mapTo(content, QPoint()), control->size());
    }
    static QScrollArea* pageIn(QWidget* panel) {
        return qobject_cast<QScrollArea*>(KeyboardFocus::pageIn(panel));
    }
    // Tab from the page of `panel` until the focus leaves it: each stop lies below the one
    // before, or on its line to its trailing side.
    static void expectReadingOrder(QWidget* panel) {
        QScrollArea* page = pageIn(panel);
        ASSERT_TRUE(page);
        // Starts on the page itself, so that the first Tab goes to its first stop.
        page->setFocus();
        QRect before;
        int stops = 0;
        // Ends when the focus leaves the panel. The limit of 200 stops a Tab chain that runs in a
        // circle inside it.
        for (key(Qt::Key_Tab); panel->isAncestorOf(focus()) && stops < 200; key(Qt::Key_Tab), ++stops) {
            const QRect at = onPage(focus(), page);
            // Two stops share a line when their vertical extents overlap. With the last stop at
            // 100 to 129, one at 110 to 139 is on its line and must lie further right, while one
            // starting at 130 is below and is judged by its top.
            const bool sameLine = at.top() <= before.bottom() && before.top() <= at.bottom();
            if (stops > 0) {
                EXPECT_TRUE(sameLine ? at.left() > before.left() : at.top() > before.top())
                    << stops << ": " << focus()->metaObject()->className() << " "
                    << focus()->accessibleName().toStdString() << " at " << at.y() << "," << at.x()
                    << " after " << before.y() << "," << before.x();
            }
            before = at;
        }
        // Without this a page with hardly any stops would pass with next to nothing compared.
        EXPECT_GT(stops, 2);
    }
};

TEST_F(KeyboardFocusInApp, TabAndShiftTabIntoAScrolledPanelBringTheControlsCardJustIntoSight) {
    DashboardView* panel = dashboard();
    ASSERT_TRUE(panel);
    QScrollBar* bar = panel->page()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    QWidget* purge = panel->liveMetrics()->memoryMeter()->actionButton();

    // Tab from Re-scan with the page at its bottom: the first control, its card whole at the top.
    ASSERT_TRUE(tabToRescan());
    // With the page at its bottom, the first control lies above the view, so the Tab has to scroll
    // up to show it.
    bar->setValue(bar->maximum());
    key(Qt::Key_Tab);
    ASSERT_TRUE(panel->isAncestorOf(focus()));
    EXPECT_TRUE(ringedInSight(focus()));
    EXPECT_EQ(focus(), purge);
    // Exactly 0 means that the card touches the upper edge of the view: a negative top would cut
    // it off, a positive one would show that the page moved too far.
    EXPECT_EQ(cardInView(purge).top(), 0) << "scrolled further than the card needs";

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
    // Backwards from the search field, the chain wraps round to the last control of the page.
    ASSERT_EQ(focus(), revertAll);
    EXPECT_TRUE(ringedInSight(revertAll));
    EXPECT_TRUE(panel->page()->viewport()->rect().contains(cardInView(revertAll)));
    // The mirror of the check above: coming from the top, the page scrolls just until the card's
    // lower edge meets that of the view.
    EXPECT_EQ(cardInView(revertAll).bottom(), panel->page()->viewport()->rect().bottom());
}

TEST_F(KeyboardFocusInApp, SpaceOnABatchButtonHandsItsFocusAndRingBackWhereThePageStood) {
    TweakEngine& engine = model().engine();
    // True while a recommended tweak is still not applied. Without one the first button would have
    // no work, so everything is reverted first.
    const auto recommendedLeft = [&] {
        for (const Tweak& t : engine.tweaks())
            if (t.recommended && engine.stateOf(t.key) == TweakState::notApplied) return true;
        return false;
    };
    if (!recommendedLeft()) await(engine.revertAll(), kBatchTime);
    ASSERT_TRUE(AppBoot::settle({}, AppBoot::Wait::idle, kBatchTime));
    // In this order each finds work to do.
    for (const int which : {0, 1, 2}) {
        // Fetched in each round, so that no pointer is kept from before a batch.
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
        // Noted after the Tab has scrolled to the button, as this is the place the page has to
        // keep through the batch.
        const int scrolled = page->verticalScrollBar()->value();

        // Without the hold the batch could end before the disabled button is seen.
        MacSim::hold(QStringLiteral("defaults"));
        key(Qt::Key_Space);
        const bool held = AppBoot::settle([&] { return !button->isEnabled(); }, AppBoot::Wait::busy);
        // Released before the assertion, because a failing ASSERT leaves the test at once and
        // would leave the command held.
        MacSim::release(QStringLiteral("defaults"));
        ASSERT_TRUE(held) << "the batch never disabled the button";
        ASSERT_TRUE(AppBoot::settle(batchEnded, AppBoot::Wait::idle, kBatchTime));

        // Qt takes the focus from a widget that is disabled, so finding it here shows that it was
        // given back once the batch had ended.
        EXPECT_EQ(focus(), button);
        EXPECT_TRUE(ringedInSight(button));
        EXPECT_EQ(page->verticalScrollBar()->value(), scrolled);
        // Tab goes on from the button, not from the top of the page.
        key(Qt::Key_Tab);
        EXPECT_NE(focus(), panel->liveMetrics()->memoryMeter()->actionButton());
        // Going on means the page stays or moves down; starting again at the first control would
        // scroll it up.
        EXPECT_GE(page->verticalScrollBar()->value(), scrolled);
    }
}

TEST_F(KeyboardFocusInApp, AnOperationStartedByAClickShowsNoRingAfterwards) {
    DashboardView* panel = dashboard();
    ASSERT_TRUE(panel);
    QWidget* purge = panel->liveMetrics()->memoryMeter()->actionButton();
    panel->page()->setFocus();
    // Reaches the button by Tab first, so that there is a ring for the click to take away.
    ASSERT_TRUE(tabTo(purge));
    ASSERT_EQ(FocusRing::shownAround(), purge);
    QTest::mouseClick(purge, Qt::LeftButton);
    EXPECT_EQ(FocusRing::shownAround(), nullptr);
    ASSERT_TRUE(AppBoot::settle(batchEnded, AppBoot::Wait::idle, kBatchTime));
    // The focus comes back after the operation as with the keyboard, but without the ring, since
    // the operation was started by the mouse.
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
    // Two presses try both directions, and the second leaves the tweak as it was found, which the
    // last check confirms.
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        ASSERT_TRUE(ringedInSight(toggle));
        MacSim::hold(QStringLiteral("defaults"));
        key(Qt::Key_Space);
        // While the command is held, the row has another control in the switch's place. No ring
        // may be drawn then, as the control it belonged to is not shown.
        const bool spinning =
            AppBoot::settle([&] { return row->trailingControl() != toggle; }, AppBoot::Wait::busy);
        EXPECT_EQ(FocusRing::shownAround(), nullptr);
        MacSim::release(QStringLiteral("defaults"));
        ASSERT_TRUE(spinning);
        // Waits for the engine and the row, since the operation's end and the return of the switch
        // are separate events.
        ASSERT_TRUE(
            AppBoot::settle([&] { return engine.busy().isEmpty() && row->trailingControl() == toggle; }));
        EXPECT_EQ(focus(), toggle);
        EXPECT_TRUE(ringedInSight(toggle));
        // The swap of controls and the return of the focus must not scroll the list.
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
    // The sheet is a window of its own and keys go to the focus of the active window, so it is
    // brought to the front before the first Tab.
    activate(sheet);
    // Next through every page to "Apply Setup".
    while (wizard->step() < OnboardingView::lastStep) {
        // Copied before the press, so that the wait is for exactly one page further and a press is
        // not sent to a page that is about to go.
        const int step = wizard->step();
        ASSERT_TRUE(tabTo(wizard->forwardButton()));
        key(Qt::Key_Space);
        ASSERT_TRUE(AppBoot::settle([&] { return wizard->step() == step + 1; }));
    }
    ASSERT_TRUE(tabTo(wizard->forwardButton()));
    key(Qt::Key_Space);
    // The last page starts a batch, so this wait has the long limit and needs both the sheet to be
    // gone and the batch to have ended.
    ASSERT_TRUE(AppBoot::settle([] { return !view().onboardingSheet()->sheet() && batchEnded(); },
                                AppBoot::Wait::idle, kBatchTime));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window(), 5000));
    QCoreApplication::processEvents();
    // The button that opened the wizard gets the focus back with its ring, because the wizard was
    // opened from the keyboard.
    EXPECT_EQ(focus(), guided);
    EXPECT_EQ(FocusRing::shownAround(), guided);
}

// The wizard from the keyboard: the chosen priority card, filled with the accent, shows its ring;
// the review list is a Tab stop that the arrow and page keys scroll.
TEST_F(KeyboardFocusInApp, TheWizardsChosenCardIsRingedAndItsReviewListScrollsFromTheKeyboard) {
    ASSERT_TRUE(tabTo(sidebar().guidedSetupButton()));
    key(Qt::Key_Space);
    ASSERT_TRUE(AppBoot::settle([] { return view().onboardingSheet()->content() != nullptr; }));
    auto* wizard = qobject_cast<OnboardingView*>(view().onboardingSheet()->content());
    ASSERT_TRUE(wizard);
    activate(view().onboardingSheet()->sheet());
    const auto next = [&] {
        const int step = wizard->step();
        ASSERT_TRUE(tabTo(wizard->forwardButton()));
        key(Qt::Key_Space);
        ASSERT_TRUE(AppBoot::settle([&] { return wizard->step() == step + 1; }));
    };
    // Stops one page before the last, where the priority cards are; the later next() then leads to
    // the review list.
    while (wizard->step() < OnboardingView::lastStep - 1)
        next();
    QAbstractButton* chosen = nullptr;
    for (QAbstractButton* card : wizard->priorityCards())
        if (card->isChecked()) chosen = card;
    ASSERT_TRUE(chosen);
    ASSERT_TRUE(tabTo(chosen));
    EXPECT_TRUE(FocusRing::accentFilled(*chosen));
    EXPECT_EQ(FocusRing::shownAround(), chosen);

    next();
    QScrollArea* review = wizard->reviewScroll();
    QScrollBar* bar = review->verticalScrollBar();
    // The keys can move the list only if it is longer than its view, so this is checked before
    // they are tried.
    ASSERT_GT(bar->maximum(), 0) << "a list that needs no scrolling";
    ASSERT_TRUE(tabTo(review));
    EXPECT_EQ(FocusRing::shownAround(), review);
    // Down and Page Down must each move the bar further, and Page Up and Up must then bring it
    // back to this value.
    const int top = bar->value();
    key(Qt::Key_Down);
    EXPECT_GT(bar->value(), top);
    const int down = bar->value();
    key(Qt::Key_PageDown);
    EXPECT_GT(bar->value(), down);
    key(Qt::Key_PageUp);
    key(Qt::Key_Up);
    EXPECT_EQ(bar->value(), top);

    QTest::mouseClick(wizard->skipButton(), Qt::LeftButton);
    // Waits for the sheet to go, so that the test does not end with the wizard open.
    ASSERT_TRUE(AppBoot::settle([] { return !view().onboardingSheet()->sheet(); }));
}

TEST_F(KeyboardFocusInApp, ReturnOnATweakResultShowsItsRowAndPutsTheFocusOnItsSwitchOrStar) {
    // A case names what to type, the tweak to pick among the results, and whether its row offers a
    // switch. Where it does not, as for serverperfmode here, the focus is expected on the star.
    struct Case {
        QString query;
        QString key;
        bool switchShown;
    };
    for (const Case& c :
         {Case{QStringLiteral("dns"), QStringLiteral("dns-privacy"), true},
          Case{QStringLiteral("server performance"), QStringLiteral("serverperfmode"), false}}) {
        SCOPED_TRACE(c.query.toStdString());
        // Qt maps ControlModifier to the Command key on macOS, so this is ⌘K.
        key(Qt::Key_K, Qt::ControlModifier);
        ASSERT_EQ(focus(), sidebar().searchField()->lineEdit());
        QTest::keyClicks(focus(), c.query);
        QCoreApplication::processEvents();
        const QList<SearchResultRow> rows = model().searchResults();
        qsizetype at = 0;
        // Results can also be pages or actions, so tweak() is tested before its key is read. If
        // nothing matches, the index ends at the size of the list and the assertion below fails.
        while (at < rows.size() && !(rows[at].tweak() && rows[at].tweak()->key == c.key))
            ++at;
        ASSERT_LT(at, rows.size());
        // The first result is selected to begin with, so the row at index 2 takes two presses.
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
        // Until the focus has moved off focusRest() it has not yet arrived in the row, and the
        // checks below would come too early.
        ASSERT_TRUE(AppBoot::settle([&] { return focus() != view().focusRest(); }));

        QWidget* expected = c.switchShown ? static_cast<QWidget*>(row->toggle()) : row->star();
        EXPECT_EQ(row->trailingControl() == row->toggle(), c.switchShown);
        EXPECT_EQ(focus(), expected);
        EXPECT_TRUE(ringedInSight(expected));
        // The ring in sight is not enough: the whole row has to lie in the view, so that the
        // tweak's text can be read too.
        const QRect rowInView(row->mapTo(list->scrollArea()->viewport(), QPoint()), row->size());
        EXPECT_TRUE(list->scrollArea()->viewport()->rect().contains(rowInView));
        // The text stays in the field while search mode is off, so the list is shown and not the
        // results.
        EXPECT_EQ(model().searchQuery(), c.query);
        EXPECT_FALSE(model().isSearching());

        // Tab goes on in the list; the old results do not come back.
        key(Qt::Key_Tab);
        EXPECT_TRUE(list->isAncestorOf(focus()));
        EXPECT_EQ(view().detailView(), list);
        EXPECT_FALSE(model().isSearching());
        // Empties the field, so that the next case does not type behind the old query.
        model().clearSearch();
    }
}

// A busiest row's Yield, Boost and Reset: each ends on itself or its row's neighbour, ringed,
// the page where it stood; the next Tab goes on from there.
TEST_F(KeyboardFocusInApp, AfterARowsReniceTheFocusStaysInItsRow) {
    PriorityManager& manager = model().priority();
    auto* panel = open<ProcessPriorityView>(Panel::processPriority(), [&](ProcessPriorityView& v) {
        return !manager.refreshing() && !manager.refreshingLive() && !v.liveRows().isEmpty();
    });
    ASSERT_TRUE(panel);
    PriorityLiveRow* row = nullptr;
    // Takes the first row at the normal nice value of 0, the value from which the steps below
    // begin.
    for (PriorityLiveRow* r : panel->liveRows())
        if (!row && r->process().nice == 0) row = r;
    ASSERT_TRUE(row);
    // Kept to check afterwards that the row still stands for the same process, as the list is
    // refreshed after a renice.
    const qint32 pid = row->process().id;
    const QList<QPushButton*> b = row->buttons(); // Boost, Yield, Reset
    QScrollBar* bar = panel->page()->verticalScrollBar();
    // One press: the button used, the nice value it must lead to, and the button that must have
    // the focus afterwards.
    struct Step {
        const char* name;
        QPushButton* pressed;
        qint64 nice;
        QPushButton* after;
    };
    // The steps form a chain from 0 to 10, back to 0, to -5 and back to 0. Each needs the value
    // that the one before it left, so their order matters.
    for (const Step& step :
         {Step{"Yield: Reset", b[1], 10, b[2]}, Step{"Reset: Yield", b[2], 0, b[1]},
          Step{"Boost: Yield", b[0], -5, b[1]}, Step{"Reset after Boost: Yield", b[2], 0, b[1]}}) {
        SCOPED_TRACE(step.name);
        panel->page()->setFocus();
        ASSERT_TRUE(tabTo(step.pressed));
        const int scrolled = bar->value();
        key(Qt::Key_Space);
        // The end is seen in the row itself: the new nice value has come through a refresh and the
        // box with the buttons is shown again. The manager being idle would not prove either.
        ASSERT_TRUE(AppBoot::settle([&] {
            return manager.busy().isEmpty() && !manager.refreshingLive() &&
                   row->process().nice == step.nice && !row->buttons().first()->parentWidget()->isHidden();
        }));
        ASSERT_EQ(panel->liveRows().contains(row), true);
        EXPECT_EQ(row->process().id, pid);
        EXPECT_EQ(focus(), step.after);
        EXPECT_TRUE(ringedInSight(step.after));
        EXPECT_EQ(bar->value(), scrolled);
        // Taken before the Tab, to compare the next stop with it. Further down or further right
        // both count as going on.
        const QRect from = onPage(step.after);
        key(Qt::Key_Tab);
        EXPECT_NE(focus(), panel->refreshButton());
        EXPECT_TRUE(panel->isAncestorOf(focus()));
        EXPECT_TRUE(onPage(focus()).top() > from.top() || onPage(focus()).left() > from.left());
    }
}

// A job's Disable through its confirmation, then Enable: each ends on the other in the same
// row, ringed, never on the next job's Disable.
TEST_F(KeyboardFocusInApp, AfterAJobsDisableOrEnableTheFocusStaysInItsRow) {
    ServicesManager& manager = model().services();
    auto* panel = open<ServicesView>(Panel::services(), [&](ServicesView& v) {
        return manager.scanned() && !manager.scanning() && !v.sections().isEmpty();
    });
    ASSERT_TRUE(panel);
    ServiceRow* row = nullptr;
    // Picks the first job of the user domain that offers Disable, whichever section it is in.
    for (ServiceSection* section : panel->sections())
        for (ServiceRow* r : section->rows())
            if (!row && r->job().domain == ServiceDomain::user && r->disableButton()->isVisibleTo(panel))
                row = r;
    ASSERT_TRUE(row);
    // Used after the operation to check that the panel still has the same row object for this job,
    // which the pointers kept here depend on.
    const QString id = row->job().id();
    QScrollBar* bar = panel->page()->verticalScrollBar();
    panel->page()->setFocus();
    ASSERT_TRUE(tabTo(row->disableButton()));
    const int scrolled = bar->value();

    key(Qt::Key_Space);
    ASSERT_TRUE(confirmationInFront());
    key(Qt::Key_Return);
    ASSERT_TRUE(backInFront());
    // Disabling is followed by a refresh, so the wait covers the manager, the job's new state and
    // the button that takes the place of Disable.
    ASSERT_TRUE(AppBoot::settle([&] {
        return manager.busy().isEmpty() && !manager.scanning() && row->job().disabled &&
               row->enableButton()->isVisible();
    }));
    EXPECT_EQ(panel->row(id), row);
    EXPECT_EQ(focus(), row->enableButton());
    EXPECT_TRUE(ringedInSight(row->enableButton()));
    EXPECT_EQ(bar->value(), scrolled);
    key(Qt::Key_Tab);
    EXPECT_NE(focus(), panel->rescanButton());
    // The next stop must lie lower on the page. Going back with Shift-Tab then returns to Enable,
    // which the next Space needs.
    EXPECT_GT(onPage(focus()).top(), onPage(row->enableButton()).top());
    key(Qt::Key_Backtab);
    ASSERT_EQ(focus(), row->enableButton());

    // Enable acts at once, without a confirmation, so the result is waited for directly.
    key(Qt::Key_Space);
    ASSERT_TRUE(AppBoot::settle([&] {
        return manager.busy().isEmpty() && !manager.scanning() && !row->job().disabled &&
               row->disableButton()->isVisible();
    }));
    EXPECT_EQ(focus(), row->disableButton());
    EXPECT_TRUE(ringedInSight(row->disableButton()));
}

// "Clean Up Now" through its confirmation: after the sweep the focus is back on it, ringed,
// not on the leftovers' Remove; a closing confirmation's Cancel hands it back too.
TEST_F(KeyboardFocusInApp, AfterTheSweepTheFocusIsBackOnCleanUpNow) {
    // Something the sweep leaves alone, so that the banner and its button stay after it.
    ASSERT_TRUE(QDir().mkpath(QDir::homePath() + QStringLiteral("/.Trash")));
    {
        // The inner block closes the file, which writes out its 2 MB before the panel is opened
        // and scans.
        QFile kept(QDir::homePath() + QStringLiteral("/.Trash/kept.bin"));
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        kept.write(QByteArray(2 * 1024 * 1024, 't'));
    }
    DiskCleanupManager& manager = model().diskCleanup();
    auto* panel = open<DiskCleanupView>(Panel::diskCleanup(), [&](DiskCleanupView& v) {
        return !manager.scanning() && !manager.scanningOrphaned() && v.bannerControl().button->isVisible();
    });
    ASSERT_TRUE(panel);
    QPushButton* sweep = panel->bannerControl().button;
    QScrollBar* bar = panel->page()->verticalScrollBar();
    panel->page()->setFocus();
    // Reaching the button by Tab gives it the ring that must be there again after both dialogs.
    ASSERT_TRUE(tabTo(sweep));
    const int scrolled = bar->value();

    // First round: Escape leaves the confirmation without a sweep, and the focus must come back
    // all the same.
    key(Qt::Key_Space);
    ASSERT_TRUE(confirmationInFront());
    key(Qt::Key_Escape);
    ASSERT_TRUE(backInFront());
    EXPECT_EQ(focus(), sweep);
    EXPECT_TRUE(ringedInSight(sweep));

    // Second round: Return confirms, so the sweep runs and the button gives way to a spinner for a
    // time.
    key(Qt::Key_Space);
    ASSERT_TRUE(confirmationInFront());
    key(Qt::Key_Return);
    ASSERT_TRUE(backInFront());
    // The spinner is waited for as well, since the focus can return only once the button is back
    // in its place.
    ASSERT_TRUE(AppBoot::settle([&] {
        return manager.busy().isEmpty() && !manager.scanning() &&
               !panel->bannerControl().spinner->isVisible();
    }));
    // The checks below need the button; if it is hidden, the file written above did not keep the
    // banner up.
    ASSERT_TRUE(sweep->isVisible()) << "the sweep left nothing to sweep";
    EXPECT_EQ(focus(), sweep);
    EXPECT_TRUE(ringedInSight(sweep));
    EXPECT_EQ(bar->value(), scrolled);
    key(Qt::Key_Tab);
    ASSERT_NE(focus(), sweep);
    EXPECT_TRUE(focus()->isVisible());
    EXPECT_GT(onPage(focus()).top(), onPage(sweep).top()) << "the next control, one Tab on";
}

TEST_F(KeyboardFocusInApp, TabFollowsTheScreenOnEveryPageThatFillsAfterItIsBuilt) {
    {
        SCOPED_TRACE("Process Priority");
        PriorityManager& m = model().priority();
        // Opened with its live rows present, as rows added after the page was built are the ones
        // that could fall out of the Tab order.
        auto* p = open<ProcessPriorityView>(Panel::processPriority(), [&](ProcessPriorityView& v) {
            return !m.refreshing() && !m.refreshingLive() && !v.liveRows().isEmpty();
        });
        ASSERT_TRUE(p);
        expectReadingOrder(p);
    }
    {
        SCOPED_TRACE("Services");
        ServicesManager& m = model().services();
        auto* p = open<ServicesView>(Panel::services(), [&](ServicesView& v) {
            return m.scanned() && !m.scanning() && !v.sections().isEmpty();
        });
        ASSERT_TRUE(p);
        expectReadingOrder(p);
    }
    {
        SCOPED_TRACE("Disk Cleanup");
        DiskCleanupManager& m = model().diskCleanup();
        auto* p = open<DiskCleanupView>(
            Panel::diskCleanup(), [&](DiskCleanupView&) { return !m.scanning() && !m.scanningOrphaned(); });
        ASSERT_TRUE(p);
        expectReadingOrder(p);
    }
    {
        SCOPED_TRACE("Benchmark");
        // The order check needs no more than a widget, so any view will do and there is nothing
        // further to wait for.
        auto* p = open<QWidget>(Panel::benchmark(), [](QWidget&) { return true; });
        ASSERT_TRUE(p);
        expectReadingOrder(p);
    }
    {
        SCOPED_TRACE("Search results");
        // The results belong to no panel, so they are reached by typing. The word has to give more
        // than two stops to satisfy the helper.
        key(Qt::Key_K, Qt::ControlModifier);
        QTest::keyClicks(focus(), QStringLiteral("disable"));
        ASSERT_TRUE(AppBoot::settle([] { return model().isSearching() && view().detailView(); }));
        expectReadingOrder(view().detailView());
        model().clearSearch();
    }
}

// Return on a page result opens its panel with the keys on its page: the next Tab reaches the
// page's first control, not the search field.
TEST_F(KeyboardFocusInApp, ReturnOnAPageResultThenTabLandsOnThePagesFirstControl) {
    key(Qt::Key_K, Qt::ControlModifier);
    ASSERT_EQ(focus(), sidebar().searchField()->lineEdit());
    QTest::keyClicks(focus(), QStringLiteral("clean"));
    QCoreApplication::processEvents();
    const QList<SearchResultRow> rows = model().searchResults();
    qsizetype at = 0;
    // Looks for the result that leads to this very panel, as other kinds of result have no page().
    while (at < rows.size() && !(rows[at].page() && rows[at].page()->panel == Panel::diskCleanup()))
        ++at;
    ASSERT_LT(at, rows.size());
    for (qsizetype i = 0; i < at; ++i)
        key(Qt::Key_Down);
    key(Qt::Key_Return);
    DiskCleanupView* panel = nullptr;
    // Waits for the focus to be on the page itself, not on a control in it. That is what makes the
    // next Tab start at the page's first control.
    ASSERT_TRUE(AppBoot::settle([&] {
        panel = qobject_cast<DiskCleanupView*>(view().detailView());
        return panel && focus() == panel->page();
    }));
    // The page has the focus but shows no ring; the ring appears with the first control.
    EXPECT_EQ(FocusRing::shownAround(), nullptr);
    key(Qt::Key_Tab);
    EXPECT_EQ(focus(), panel->rescanButton());
    EXPECT_TRUE(ringedInSight(panel->rescanButton()));
    EXPECT_FALSE(model().isSearching());
    EXPECT_EQ(view().detailView(), panel);
    // The query outlives the jump to the panel, so it is cleared by hand.
    model().clearSearch();
}

} // namespace
