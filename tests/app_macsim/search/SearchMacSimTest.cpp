// The sidebar, the search field, the results and where every panel's scrolling ends, on a real
// model in the simulated Mac, offscreen.
#include "support/MacSim.h"
#include "support/TestSupport.h"

#include "app/AppModel.h"
#include "app/search/SearchField.h"
#include "app/search/SearchResultsView.h"
#include "app/search/SelectionRing.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MainWindowView.h"
#include "app/sidebar/SidebarRow.h"
#include "app/sidebar/SidebarView.h"
#include "core/Defaults.h"
#include "panels/tweaks/SymbolButton.h"
#include "panels/tweaks/TweakListView.h"
#include "panels/tweaks/TweakRow.h"
#include "platform/AppActivatorLinux.h"
#include "ui/PanelPage.h"
#include "ui/TextLabel.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// One model and one window "main" for the whole executable's search tests.
class SearchWindow : public MacSimTest {
protected:
    // Static, so that the tests of a suite share them. Whatever a test changes beyond the search,
    // the panel and the focus, which SetUp resets, stays for the next test unless it puts it back.
    static inline AppModel* model = nullptr;
    static inline MainWindow* window = nullptr;
    static inline AppActivatorLinux activator;

    // Google Test runs this once for each suite. PageEnd inherits it and so builds a model and a
    // window of its own, in the same static members.
    static void SetUpTestSuite() {
        // Outside the simulated Mac nothing is built and both pointers stay null.
        if (!MacSim::inside()) return;
        // Stored before the model is built, so that it starts with onboarding already marked as
        // done.
        Defaults::standard().setBool(QStringLiteral("didOnboard"), true);
        AppActivator::setCurrent(&activator);
        model = new AppModel;
        window = new MainWindow(*model);
        window->show();
        ASSERT_TRUE(await(model->bootChain(), 60000));
    }
    static void TearDownTestSuite() {
        // The window goes first because it was built on a reference to the model. Deleting null
        // does nothing, which covers a run outside the simulation; the pointers are cleared so
        // that a later suite starts afresh.
        delete window;
        delete model;
        window = nullptr;
        model = nullptr;
        AppActivator::setCurrent(nullptr);
    }

    void SetUp() override {
        MacSimTest::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, so it has to be
        // checked here before the model is used.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(model);
        model->clearSearch();
        model->setPanel(Panel::dashboard());
        // The neutral widget takes the focus before the window is activated, so activation brings
        // the keyboard back to it and not to the search field.
        window->view()->focusRest()->setFocus();
        activate(window);
    }

    static void activate(QWidget* w) {
        w->show();
        w->activateWindow();
        QApplication::setActiveWindow(w);
        // A failed ASSERT ends only this helper; the caller runs on with the failure recorded.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w, 5000));
    }

    SidebarView& sidebar() { return *static_cast<SidebarView*>(window->view()->sidebar()); }
    SearchField& field() { return *sidebar().searchField(); }
    QLineEdit* edit() { return field().lineEdit(); }
    // Null whenever the detail area shows a panel and not the results. The tests use that as their
    // check for which of the two is on view.
    SearchResultsView* results() { return qobject_cast<SearchResultsView*>(window->view()->detailView()); }
    // The first row with this title, or null when the sidebar has none.
    SidebarRow* row(const QString& title) {
        for (SidebarRow* r : sidebar().rows())
            if (r->title() == title) return r;
        return nullptr;
    }
    bool fieldFocused() { return edit()->hasFocus(); }
    // Keys go where the keyboard focus is, as they would from the keyboard.
    static QWidget* target() { return QApplication::focusWidget() ? QApplication::focusWidget() : window; }
    void type(const QString& text) { QTest::keyClicks(target(), text); }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(target(), k, mods); }
    void clickField() { QTest::mouseClick(edit(), Qt::LeftButton); }
    // In the order shown; empty when the results are not on view.
    QStringList shownIds() {
        QStringList ids;
        if (SearchResultsView* view = results())
            for (const SearchResultsView::Entry& entry : view->entries())
                ids << entry.id;
        return ids;
    }
    // The index of the first result of a kind.
    qint64 firstOf(SearchResultRow::Kind kind) {
        // Taken from the model, not from the view: the index fits setSearchSelection() and equals
        // the number of Down presses from the first row. It is -1 when no result has the kind.
        const QList<SearchResultRow> rows = model->searchResults();
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (rows[i].kind() == kind) return i;
        return -1;
    }
};

TEST_F(SearchWindow, KeysOfTheFieldWhatever) {
    // Escape with an empty query still ends search mode and the focus.
    clickField();
    EXPECT_TRUE(fieldFocused());
    EXPECT_TRUE(model->searchActive());
    key(Qt::Key_Escape);
    EXPECT_FALSE(model->searchActive());
    EXPECT_FALSE(fieldFocused());
    EXPECT_EQ(window->focusWidget(), window->view()->focusRest());

    // Without results the arrows give 0 and return does nothing.
    clickField();
    type(QStringLiteral("qqxzv"));
    ASSERT_TRUE(results());
    EXPECT_TRUE(results()->emptyState());
    EXPECT_EQ(results()->countLabel()->fullText(), QStringLiteral("No matches for “qqxzv”"));
    // A highlight of 3 cannot come from an empty list. It is planted so that the 0 afterwards must
    // have been written by the arrow key; the same goes for Up below.
    model->setSearchSelection(3);
    key(Qt::Key_Down);
    EXPECT_EQ(model->searchSelection(), 0);
    model->setSearchSelection(3);
    key(Qt::Key_Up);
    EXPECT_EQ(model->searchSelection(), 0);
    key(Qt::Key_Return);
    EXPECT_TRUE(model->isSearching());
    EXPECT_EQ(edit()->text(), QStringLiteral("qqxzv"));

    // Every keystroke puts the highlight back on the first row.
    key(Qt::Key_Escape);
    clickField();
    type(QStringLiteral("disable"));
    // Two Downs reach index 2 only if there are at least three results.
    ASSERT_GE(model->searchResults().size(), 3);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(model->searchSelection(), 2);
    // A trailing blank is a keystroke too and takes the highlight from 2 to 0. Down then moves it
    // to 1, so that Backspace has something to reset.
    type(QStringLiteral(" "));
    EXPECT_EQ(model->searchSelection(), 0);
    key(Qt::Key_Down);
    key(Qt::Key_Backspace);
    EXPECT_EQ(model->searchSelection(), 0);
}

TEST_F(SearchWindow, ARowClickKeepsTheTextAndClickingBackBringsTheSameResults) {
    clickField();
    type(QStringLiteral("dns"));
    // Moves the highlight off the first row, to 1. Finding 1 again after the return shows that it
    // was kept, where 0 could also be a fresh start.
    key(Qt::Key_Down);
    const QStringList ids = shownIds();
    ASSERT_GE(ids.size(), 2);
    // Leaving through the sidebar ends search mode, the focus and the results view, but the query
    // stays in the field for the next click on it.
    QTest::mouseClick(row(QStringLiteral("Dashboard")), Qt::LeftButton);
    EXPECT_EQ(model->panel(), Panel::dashboard());
    EXPECT_FALSE(model->searchActive());
    EXPECT_EQ(edit()->text(), QStringLiteral("dns"));
    EXPECT_FALSE(fieldFocused());
    EXPECT_FALSE(results());
    EXPECT_TRUE(row(QStringLiteral("Dashboard"))->selected());

    clickField();
    EXPECT_TRUE(model->isSearching());
    EXPECT_EQ(shownIds(), ids);
    EXPECT_EQ(model->searchSelection(), 1);
    EXPECT_EQ(results()->selectedRow(), results()->entries()[1].row);
    // While results are shown, no sidebar row is marked, not even the panel that lies behind them.
    for (SidebarRow* r : sidebar().rows())
        EXPECT_FALSE(r->selected()) << r->title().toStdString();
}

TEST_F(SearchWindow, BlanksAndLineBreaksShowThePanel) {
    clickField();
    type(QStringLiteral("   "));
    // The clear button goes by the text in the field, blanks included, while isSearching() needs
    // more than blanks. Three spaces therefore show the button but no results.
    EXPECT_TRUE(field().showsClearButton());
    EXPECT_FALSE(model->isSearching());
    EXPECT_FALSE(results());

    // Escape empties the field, so the paste does not land behind the three blanks.
    key(Qt::Key_Escape);
    clickField();
    // Line breaks alone leave the query empty, and one between two words becomes a blank:
    // "dark\nmode" arrives as "dark mode". The second paste can be compared whole because the
    // first added nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("\n\n"));
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(model->searchQuery(), QString());
    EXPECT_FALSE(model->isSearching());
    EXPECT_FALSE(results());
    QGuiApplication::clipboard()->setText(QStringLiteral("dark\nmode"));
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(model->searchQuery(), QStringLiteral("dark mode"));
    EXPECT_EQ(edit()->text(), QStringLiteral("dark mode"));
}

TEST_F(SearchWindow, ShortcutsFocusTheFieldAndKeepItsText) {
    for (const Qt::Key shortcut : {Qt::Key_K, Qt::Key_L}) {
        SCOPED_TRACE(shortcut == Qt::Key_K ? "K" : "L");
        // The second shortcut must start without text or focus, or it would pass on what the first
        // one left behind.
        model->clearSearch();
        ASSERT_FALSE(fieldFocused());
        key(shortcut, Qt::ControlModifier);
        EXPECT_TRUE(fieldFocused());
        EXPECT_TRUE(model->searchActive());
        // Already focused: it keeps the focus and its text.
        type(QStringLiteral("dns"));
        // QLineEdit has a Ctrl+K of its own that deletes from the cursor to the end of the line.
        // With the cursor at 0 it would take all of "dns", so the text survives only if the
        // shortcut is caught before the editor sees it.
        edit()->setCursorPosition(0);
        key(shortcut, Qt::ControlModifier);
        EXPECT_TRUE(fieldFocused());
        EXPECT_TRUE(model->searchActive());
        EXPECT_EQ(edit()->text(), QStringLiteral("dns"));
        EXPECT_EQ(model->searchQuery(), QStringLiteral("dns"));
    }
    EXPECT_TRUE(field().showsClearButton());
    key(Qt::Key_Escape);
    EXPECT_FALSE(field().showsClearButton());
    // isVisibleTo() asks about the hint within its field, whatever the state of the windows above
    // it. The wait allows for the hint coming back after the Escape.
    ASSERT_TRUE(awaitCondition([&] { return field().shortcutHint()->isVisibleTo(&field()); }, 5000));
}

TEST_F(SearchWindow, TheFieldNeverTakesTheFocusByItself) {
    EXPECT_FALSE(fieldFocused());
    QWidget other;
    other.resize(200, 100);
    // On activation Qt hands the keyboard to the window's last focus widget. Going to another
    // window and back must therefore find the neutral widget there, not the field.
    activate(&other);
    activate(window);
    EXPECT_FALSE(fieldFocused());
    EXPECT_FALSE(model->searchActive());

    activate(&other);
    // The same return, this time brought about by the engine and not by the test's own activate().
    TweakEngine::reactivate();
    ASSERT_TRUE(awaitCondition([&] { return window->isActiveWindow(); }, 5000));
    EXPECT_FALSE(fieldFocused());
    EXPECT_FALSE(model->searchActive());

    // A real Tab from the neutral start reaches it, and turns search on as a click does.
    key(Qt::Key_Tab);
    EXPECT_TRUE(fieldFocused());
    EXPECT_TRUE(model->searchActive());
    key(Qt::Key_Escape);
    EXPECT_FALSE(fieldFocused());
}

TEST_F(SearchWindow, GuidedSetupBringsTheDefaultAnswers) {
    // Both answers are changed first, since a model still holding its defaults would pass the
    // comparison without the button doing anything.
    WizardAnswers changed;
    changed.usesAI = false;
    changed.priority = Priority::battery;
    model->setWizard(changed);
    // Opening the guided setup again must leave the record of a finished onboarding as it was,
    // whatever its value.
    const bool onboarded = model->didOnboard();
    QTest::mouseClick(sidebar().guidedSetupButton(), Qt::LeftButton);
    EXPECT_EQ(model->wizard(), WizardAnswers());
    EXPECT_TRUE(model->showOnboarding());
    EXPECT_EQ(model->didOnboard(), onboarded);
    // The model is shared, so onboarding is closed again and the events are run before the next
    // test.
    model->setShowOnboarding(false);
    QCoreApplication::processEvents();
}

TEST_F(SearchWindow, StarringATweakRaisesTheBadgeWithoutRebuildingTheRows) {
    // Put back at the end, because the favourites belong to the shared model.
    const QSet<QString> before = model->engine().favorites();
    model->engine().setFavorites({});
    SidebarRow* favorites = row(QStringLiteral("Favorites"));
    // With no favourites there is no badge at all, rather than one that reads 0.
    EXPECT_EQ(favorites->badge(), std::nullopt);
    clickField();
    type(QStringLiteral("dns"));
    SearchResultsView* view = results();
    ASSERT_TRUE(view);
    TweakRow* tweakRow = nullptr;
    // Takes the first entry that is a tweak; the cast gives null for pages and actions, and the
    // loop goes on.
    for (const SearchResultsView::Entry& entry : view->entries())
        if ((tweakRow = qobject_cast<TweakRow*>(entry.row.data()))) break;
    ASSERT_TRUE(tweakRow);
    const int builds = view->builds();
    QTest::mouseClick(tweakRow->star(), Qt::LeftButton);
    // Lets queued updates run before the build count is compared, so that a rebuild put off to the
    // event loop would be counted as well.
    QCoreApplication::processEvents();
    EXPECT_EQ(favorites->badge(), QStringLiteral("1"));
    EXPECT_EQ(view->builds(), builds);
    EXPECT_EQ(results(), view);
    EXPECT_EQ(tweakRow->star()->systemName(), QStringLiteral("star.fill"));
    model->engine().setFavorites(before);
}

TEST_F(SearchWindow, ClearEndsSearchModeAndThePanelShowsAgain) {
    // A panel other than the one SetUp chooses, so that its return after the search cannot be
    // mistaken for a reset to the dashboard.
    model->setPanel(Panel::favorites());
    clickField();
    type(QStringLiteral("dns"));
    ASSERT_TRUE(results());
    QTest::mouseClick(results()->clearButton(), Qt::LeftButton);
    ASSERT_TRUE(awaitCondition([&] { return !model->searchActive(); }, 5000));
    EXPECT_EQ(model->searchQuery(), QString());
    EXPECT_FALSE(results());
    EXPECT_TRUE(window->view()->detailView());
    EXPECT_FALSE(fieldFocused());
    EXPECT_TRUE(row(QStringLiteral("Favorites"))->selected());
}

TEST_F(SearchWindow, APageRowOpensItsPageWhicheverRowIsHighlighted) {
    clickField();
    type(QStringLiteral("disk"));
    const qint64 firstTweak = firstOf(SearchResultRow::Kind::tweak);
    // Above 0, the highlight set next differs from the first row that a new query starts on, so a
    // click that moved it there would show.
    ASSERT_GT(firstTweak, 0);
    model->setSearchSelection(firstTweak);
    SearchPageRow* page = nullptr;
    for (const SearchResultsView::Entry& entry : results()->entries())
        if (entry.id == QStringLiteral("page:Disk Cleanup"))
            page = qobject_cast<SearchPageRow*>(entry.row.data());
    ASSERT_TRUE(page);
    QTest::mouseClick(page, Qt::LeftButton);
    EXPECT_EQ(model->searchSelection(), firstTweak); // a click never selects
    ASSERT_TRUE(awaitCondition([&] { return !model->searchActive(); }, 5000));
    EXPECT_EQ(model->panel(), Panel::diskCleanup());
    // As with a sidebar row, opening a page ends search mode but keeps the query.
    EXPECT_EQ(model->searchQuery(), QStringLiteral("disk"));
}

TEST_F(SearchWindow, TheRealRankerFindsAKeyAndArrowsScrollTheRowToTheMiddle) {
    clickField();
    type(QStringLiteral("disable-personalized-ads"));
    EXPECT_TRUE(shownIds().contains(QStringLiteral("tweak:disable-personalized-ads")));

    key(Qt::Key_Escape);
    clickField();
    type(QStringLiteral("disable"));
    SearchResultsView* view = results();
    ASSERT_TRUE(view);
    QScrollBar* bar = view->page()->verticalScrollBar();
    // The scroll range is 0 until the page has been laid out, and every expected position below
    // would then be 0 too.
    ASSERT_TRUE(awaitCondition([&] { return bar->maximum() > 0; }, 5000));
    const int middle = view->page()->viewport()->height() / 2;
    QWidget* content = view->page()->widget();
    bool scrolledToAVisibleRow = false;
    // The highlight starts on entry 0, so the press in round N must select entry N.
    for (int step = 1; step <= 6; ++step) {
        QWidget* next = view->entries()[step].row;
        // The visible part in the content's coordinates, taken before the key press so that it
        // tells whether the row was in view beforehand.
        const QRect seen(QPoint(0, bar->value()), view->page()->viewport()->size());
        const QRect rect(next->mapTo(content, QPoint(0, 0)), next->size());
        const int before = bar->value();
        key(Qt::Key_Down);
        EXPECT_EQ(view->selectedRow(), next);
        ASSERT_TRUE(awaitCondition([&] { return !view->scrolling(); }, 5000));
        const int centre = rect.top() + rect.height() / 2;
        // The row's centre goes to the middle of the viewport, as far as the range allows. With a
        // viewport 500 high, a row from 400 to 460 has its centre at 430 and gives 180; a centre
        // at 100 would give -150 and stays at 0.
        EXPECT_EQ(bar->value(), qBound(0, centre - middle, bar->maximum())) << step;
        // In view up and down: the page only scrolls vertically, and the row's width follows
        // the sidebar's, which widens beside a badge.
        const bool wasInView = seen.top() <= rect.top() && rect.bottom() <= seen.bottom();
        if (wasInView && bar->value() != before) scrolledToAVisibleRow = true;
    }
    // At least one row that was already in full view must have moved the page. Scrolling only as
    // far as needed to show a row would fail here.
    EXPECT_TRUE(scrolledToAVisibleRow);
}

TEST_F(SearchWindow, ReturnOnAnActionRunsItOnceAndTheResultsStay) {
    clickField();
    type(QStringLiteral("Restart Dock"));
    const qint64 action = firstOf(SearchResultRow::Kind::action);
    ASSERT_GE(action, 0);
    // From row 0, as many Downs as the action's index put the highlight on it.
    for (qint64 i = 0; i < action; ++i)
        key(Qt::Key_Down);
    ASSERT_EQ(model->searchResults()[action].id(), QStringLiteral("action:restart-ui"));
    SearchResultsView* view = results();
    key(Qt::Key_Return);
    // The engine is also idle before the action begins, so an empty busy set is not enough: a
    // recorded killall call must be there too.
    ASSERT_TRUE(awaitCondition(
        [&] { return model->engine().busy().isEmpty() && !MacSim::calls(QStringLiteral("killall")).empty(); },
        10000));
    EXPECT_EQ(MacSim::calls(QStringLiteral("killall")).size(), 1u);
    // The same view object, with the same row highlighted: running an action neither ends the
    // search nor moves the selection.
    EXPECT_EQ(results(), view);
    EXPECT_EQ(model->searchSelection(), action);
    auto* actionRow = qobject_cast<SearchActionRow*>(view->selectedRow());
    ASSERT_TRUE(actionRow);
    EXPECT_EQ(actionRow->runButton()->text(), QStringLiteral("Run"));
    EXPECT_EQ(actionRow->runButton()->accessibleName(), QStringLiteral("Run Restart Dock & Finder"));
}

// Where every panel's scrolling ends: exactly at its padding below the last card, each card as
// tall as its content needs; a page whose content fits has nothing to scroll.
class PageEnd : public SearchWindow {
protected:
    // One layout pass can post further layout requests as widths and heights change, so events and
    // requests are run in several rounds before anything is measured.
    static void settle() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        }
    }

    // Stays null where the shown view has no known scroll area or no card; the test asserts both
    // pointers before using them.
    struct Page {
        QScrollArea* scroll = nullptr;
        QWidget* lastCard = nullptr;
        int padding = 0; // below the last card
    };

    // The shown panel's scroll area, its last card and the padding its layout gives below it.
    static Page shownPage() {
        QWidget* view = window->view()->detailView();
        Page page;
        if (auto* list = qobject_cast<TweakListView*>(view)) {
            page.scroll = list->scrollArea();
            const QList<TweakRow*> rows = list->rows();
            page.lastCard = rows.isEmpty() ? nullptr : rows.last();
            page.padding = 5 + 21; // the row's inset, then the spacer row
            return page;
        }
        auto* panel = qobject_cast<PanelPage*>(view);
        // The page may be the detail view itself or sit somewhere inside it.
        if (!panel) panel = view->findChild<PanelPage*>();
        if (!panel) return page;
        page.scroll = panel;
        QVBoxLayout* column = panel->column();
        // Searched from the bottom up. Spacers have no widget and hidden widgets take no room, so
        // both are passed over; the loop ends at the first card found.
        for (int i = column->count() - 1; i >= 0 && !page.lastCard; --i) {
            QWidget* w = column->itemAt(i)->widget();
            if (w && !w->isHidden()) page.lastCard = w;
        }
        page.padding = PanelPage::padding;
        return page;
    }

    // Every block of the column as tall as its content needs at its width.
    static void expectNaturalHeights(QLayout* layout, const QString& where) {
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem* item = layout->itemAt(i);
            QWidget* w = item->widget();
            if (!w || w->isHidden()) continue;
            const int width = item->geometry().width();
            // Where text wraps, the right height depends on the width the block was really given;
            // other blocks go by their size hint. A block that was squeezed or stretched differs
            // from this.
            const int natural =
                item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
            EXPECT_EQ(item->geometry().height(), natural)
                << where.toStdString() << ", block " << i << " " << w->metaObject()->className();
        }
    }
};

TEST_F(PageEnd, EveryPanelScrollsToItsPaddingBelowTheLastCard) {
    // Four favourites, which fit in the larger window.
    const QList<Tweak> tweaks = model->engine().tweaks();
    // Needs at least four tweaks in the engine.
    model->engine().setFavorites({tweaks[0].key, tweaks[1].key, tweaks[2].key, tweaks[3].key});
    QList<Panel> panels = {Panel::dashboard(), Panel::favorites(),       Panel::benchmark(),
                           Panel::actions(),   Panel::processPriority(), Panel::diskCleanup(),
                           Panel::services()};
    // Adds one panel for each tweak category, so the list grows with the categories.
    for (TweakCategory category : allTweakCategories())
        panels << Panel::category(category);

    for (const QSize size : {QSize(1200, 800), QSize(880, 620)}) {
        window->resize(size);
        for (const Panel& panel : panels) {
            model->setPanel(panel);
            settle();
            const Page page = shownPage();
            const QString where =
                QStringLiteral("%1 x %2, %3 %4")
                    .arg(size.width())
                    .arg(size.height())
                    .arg(QString::fromUtf8(window->view()->detailView()->metaObject()->className()))
                    .arg(panel.tweakCategory() ? static_cast<int>(*panel.tweakCategory()) : -1);
            SCOPED_TRACE(where.toStdString());
            ASSERT_TRUE(page.scroll && page.lastCard);
            QWidget* content = page.scroll->widget();
            // The point at the card's full height is its lower edge; mapped into the content it no
            // longer depends on how far the page is scrolled.
            const int lastBottom = page.lastCard->mapTo(content, QPoint(0, page.lastCard->height())).y();
            const int viewport = page.scroll->viewport()->height();
            const int end = lastBottom + page.padding;
            QScrollBar* bar = page.scroll->verticalScrollBar();
            // With a viewport of 760, an end at 700 fits and the range must be 0. An end at 1000
            // must give content exactly 1000 high and a range of 240, with no empty space after
            // the padding.
            if (end <= viewport) {
                EXPECT_EQ(bar->maximum(), 0);
                // Only under this policy does a range of 0 also hide the bar.
                if (page.scroll->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded) {
                    EXPECT_FALSE(bar->isVisibleTo(page.scroll));
                }
            } else {
                EXPECT_EQ(content->height(), end);
                EXPECT_EQ(bar->maximum(), end - viewport);
            }
            if (auto* panelPage = qobject_cast<PanelPage*>(page.scroll))
                expectNaturalHeights(panelPage->column(), where);
            // Makes sure that one known panel takes the branch for content that fits at the larger
            // size.
            if (panel == Panel::favorites() && size == QSize(1200, 800)) {
                EXPECT_LE(end, viewport);
            }
        }
    }
    // Leaves the shared model without favourites and on the dashboard.
    model->engine().setFavorites({});
    model->setPanel(Panel::dashboard());
}

} // namespace
