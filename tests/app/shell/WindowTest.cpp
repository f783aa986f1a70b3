/*
 * Runs the real main window over an application model whose Mac is faked, then checks sizes,
 * routing, sheets, the toast and keyboard focus as a user would meet them. The shared fixture
 * finishes the boot before it shows the window; derived fixtures swap the catalogue in their
 * constructors or adjust the window after the base set-up. Tests change the model or send input
 * events, let the event loop run and read the widgets back. What a scan finds comes from the
 * fake's outputs, its hold flag keeps a scan pending, and a hand-driven clock ends the toast's
 * wait.
 */
#include "app/FakeParts.h"
#include "support/TestSupport.h"

#include "app/search/SearchField.h"
#include "app/search/SearchResultsView.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MainWindowView.h"
#include "app/shell/PanelRoutes.h"
#include "app/shell/SheetPresenter.h"
#include "app/shell/Toast.h"
#include "app/shell/WindowGeometry.h"
#include "app/sidebar/SidebarRow.h"
#include "app/sidebar/SidebarView.h"
#include "core/Defaults.h"
#include "panels/tools/dashboard/DashboardView.h"
#include "panels/tweaks/ScanSheet.h"
#include "panels/tweaks/TweakListView.h"
#include "platform/AccessibilityPrefs.h"
#include "ui/FocusRing.h"
#include "ui/HeroHeader.h"
#include "ui/KeyedClearTimer.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTest>
#include <QVariantAnimation>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

TEST(WindowGeometry, DefaultSizeAndLaunchFrame) {
    struct Case {
        std::optional<QSizeF> visible;
        QSizeF size;
    };
    // The size is four fifths of the visible area, with each side raised on its own to at least
    // 880 by 620. A 1000 by 700 screen would give 800 by 560, so both sides are raised; 3000 by
    // 700 keeps its width of 2400 and has just its height raised. Without a screen a fixed 1152 by
    // 720 is used.
    for (const Case& c :
         {Case{QSizeF(1512, 945), QSizeF(1209.6, 756)}, Case{QSizeF(1000, 700), QSizeF(880, 620)},
          Case{std::nullopt, QSizeF(1152, 720)}, Case{QSizeF(3000, 700), QSizeF(2400, 620)}}) {
        const QSizeF got = defaultWindowSize(c.visible);
        EXPECT_DOUBLE_EQ(got.width(), c.size.width());
        EXPECT_DOUBLE_EQ(got.height(), c.size.height());
    }
    // Sized from the primary screen, centred on a second screen to its right.
    const QSizeF size = defaultWindowSize(QSizeF(1512, 945));
    // The second screen begins at x 1512 and y 25, so its offset has to enter the centre: 1512 +
    // 960 = 2472 across and 25 + 527.5 = 552.5 down. Half the width, 604.8, to the left of that
    // puts the left edge at 1867.2.
    const QRectF frame = launchFrame(size, QRectF(1512, 25, 1920, 1055));
    EXPECT_DOUBLE_EQ(frame.width(), 1209.6);
    EXPECT_DOUBLE_EQ(frame.height(), 756);
    EXPECT_DOUBLE_EQ(frame.center().x(), 1512 + 960);
    EXPECT_DOUBLE_EQ(frame.center().y(), 25 + 527.5);
    EXPECT_DOUBLE_EQ(frame.left(), 1512 + 960 - 604.8);
}

TEST(WindowLooks, SheetsAndToast) {
    // Either flag is enough to show the sheet, so it stays up when one takes over from the other,
    // as when a scan ends and its summary arrives.
    EXPECT_TRUE(MainWindowView::scanSheetShown(true, false));
    EXPECT_TRUE(MainWindowView::scanSheetShown(false, true));
    EXPECT_TRUE(MainWindowView::scanSheetShown(true, true));
    EXPECT_FALSE(MainWindowView::scanSheetShown(false, false));
    EXPECT_FALSE(MainWindowView::scanSheetDismissable(true));
    EXPECT_TRUE(MainWindowView::scanSheetDismissable(false));

    const QColor surface = Theme::surface().resolved();
    const ToastLook plain = toastLook(false, false);
    EXPECT_LT(plain.fill.alphaF(), 1.0);
    EXPECT_GT(plain.fill.alphaF(), 0.8);
    // QColor::rgb() leaves the alpha out, so this compares the colour alone. The opaque look
    // further down is compared as a whole QColor, alpha included.
    EXPECT_EQ(plain.fill.rgb(), surface.rgb());
    EXPECT_TRUE(plain.moves);
    EXPECT_EQ(plain.durationMs, 350);
    const ToastLook opaque = toastLook(true, false);
    EXPECT_EQ(opaque.fill, surface);
    EXPECT_TRUE(opaque.moves);
    EXPECT_FALSE(toastLook(false, true).moves);
    EXPECT_EQ(toastLook(false, true).durationMs, 350); // it still fades
}

// The window "main" over a fake Mac, its toast clock driven by hand.
class Window : public ::testing::Test {
protected:
    // Members are destroyed in reverse order: the window goes before the model and the clock it
    // was given, and the temporary home goes last. Keep this order when adding a member.
    TemporaryHome home;
    FakeMac mac;
    ManualWaitClock clock;
    // An initial value that a derived fixture may replace in its constructor. SetUp hands it to
    // the model, so a change made later than that does not reach the model.
    QList<Tweak> catalog = {FakeMac::tweak(QStringLiteral("one"), TweakCategory::power),
                            FakeMac::tweak(QStringLiteral("two"), TweakCategory::privacy)};
    std::unique_ptr<AppModel> model;
    std::unique_ptr<MainWindow> window;

    // The onboarding flag is set before the model is built, so the start counts as already
    // onboarded. Waiting for the boot chain ends the start-up scan before the window exists, so a
    // scan seen in a test is one the test started.
    void SetUp() override {
        Defaults::standard().setBool(QStringLiteral("didOnboard"), true);
        model = std::make_unique<AppModel>(mac.parts(catalog));
        ASSERT_TRUE(await(model->bootChain()));
        // The 2600 ms are how long a toast waits, counted on the manual clock: they pass when a
        // test advances it, not in real time.
        window = std::make_unique<MainWindow>(*model, MainWindowView::Options{2600ms, &clock});
        window->show();
        QCoreApplication::processEvents();
    }
    MainWindowView& view() { return *window->view(); }
    SidebarView& sidebar() { return *qobject_cast<SidebarView*>(view().sidebar()); }
    // Tells the panels apart by the type of the detail view. A tweak list answers with its
    // header's title, which is what separates Favorites from a category; anything unrecognised is
    // tried as a placeholder and otherwise gives an empty name.
    QString shownName() {
        if (auto* list = qobject_cast<TweakListView*>(view().detailView())) return list->header()->title();
        if (qobject_cast<DashboardView*>(view().detailView())) return QStringLiteral("Dashboard");
        if (qobject_cast<SearchResultsView*>(view().detailView())) return QStringLiteral("Search Results");
        auto* page = qobject_cast<PlaceholderPanel*>(view().detailView());
        return page ? page->name() : QString();
    }
};

TEST_F(Window, TitleSizesAndSidebar) {
    EXPECT_EQ(window->objectName(), QStringLiteral("main"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Zenlar"));
    EXPECT_EQ(window->minimumSize(), QSize(880, 620));
    // QWIDGETSIZE_MAX is Qt's value for a widget without a maximum, so the window may grow freely.
    EXPECT_EQ(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    EXPECT_EQ(view().sidebar()->minimumWidth(), 200);
    EXPECT_EQ(view().sidebar()->maximumWidth(), 260);
    EXPECT_EQ(view().sidebar()->width(), sidebar().openingWidth());
    EXPECT_FALSE(view().splitter()->childrenCollapsible());
    EXPECT_EQ(view().palette().color(QPalette::Highlight), Theme::accent());
}

// A hundred tweaks in every category, none applied at first, and a folder of managed agents that
// a test fills: enough for three digits on every row that counts what the model reads here.
class WindowWithCounts : public Window {
protected:
    // Runs before SetUp reads the catalogue. A key is its category's raw value followed by an
    // index from 0 to 99, and count() relies on that form to find the index again.
    WindowWithCounts() {
        catalog.clear();
        for (TweakCategory category : allTweakCategories())
            for (int i = 0; i < 100; ++i)
                catalog << FakeMac::tweak(rawValue(category) + QString::number(i), category);
    }
    void SetUp() override {
        Window::SetUp();
        window->resize(1152, 720); // the default size without a screen
        QCoreApplication::processEvents();
    }
    // `perCategory` tweaks of every category applied, `favourites` of them starred, `agents`
    // managed agents, as a scan and the managers read them.
    void count(int perCategory, int favourites, int agents) {
        QSet<QString> starred;
        for (const Tweak& tweak : catalog) {
            // Cutting the category's name off the key leaves the index, so with perCategory 12 the
            // tweaks 0 to 11 of a category read ON and 12 to 99 read OFF.
            const bool on = tweak.key.mid(rawValue(tweak.category).size()).toInt() < perCategory;
            mac.outputs.insert(tweak.key, on ? QStringLiteral("ON") : QStringLiteral("OFF"));
            // Stars are given in catalogue order until there are enough: 150 covers the first
            // category and half of the second.
            if (starred.size() < favourites) starred << tweak.key;
        }
        const QString agentsDir = home.file(QStringLiteral("Library/LaunchAgents"));
        // The folder is emptied first, since a later call may ask for fewer agents: going from 120
        // to 0 would otherwise leave the old files to be counted.
        QDir(agentsDir).removeRecursively();
        QDir().mkpath(agentsDir);
        // Opening a file for writing is enough to create it, and the temporary QFile closes it
        // again. The files stay empty, as the count needs no more than their names.
        for (int i = 0; i < agents; ++i)
            ASSERT_TRUE(QFile(agentsDir + QStringLiteral("/app.zenlar.priority.t%1.plist").arg(i))
                            .open(QIODevice::WriteOnly));
        // The scan has to come after the new outputs and the recount after the new files, since
        // each takes what it finds at that moment. The events are processed last, so the sidebar
        // has caught up when the caller looks.
        ASSERT_TRUE(await(model->engine().refreshAll(false)));
        model->engine().setFavorites(starred);
        model->priority().recountManaged();
        QCoreApplication::processEvents();
    }
    // Gives nullptr for an unknown title. The tests use the result directly, so a renamed row has
    // to be renamed in them as well.
    SidebarRow* row(const QString& title) {
        for (SidebarRow* r : sidebar().rows())
            if (r->title() == title) return r;
        return nullptr;
    }
};

TEST_F(WindowWithCounts, BadgesComingAndGrowingLeaveTheSidebarAndDetailWhereTheyAre) {
    ASSERT_FALSE(row(QStringLiteral("Security & Network"))->badge());
    // Both positions are taken before count() has run, and the later steps are compared with them
    // rather than with one another, so a slow drift over several steps would show too.
    const int width = sidebar().width();
    const int detail = view().detail()->x();
    EXPECT_EQ(width, sidebar().openingWidth());
    struct Step {
        int perCategory, favourites, agents;
        const char* security; // the badge of the longest title
    };
    // The badges go through one, two and three digits and then disappear, so the layout is tested
    // while they grow and while they go.
    for (const Step& step :
         {Step{1, 1, 1, "1"}, Step{12, 10, 20, "12"}, Step{100, 150, 120, "100"}, Step{0, 0, 0, nullptr}}) {
        count(step.perCategory, step.favourites, step.agents);
        // No text stands for no badge at all: a count of zero leaves the row without one instead
        // of showing "0".
        const std::optional<QString> security =
            step.security ? std::optional<QString>(QString::fromLatin1(step.security)) : std::nullopt;
        EXPECT_EQ(row(QStringLiteral("Security & Network"))->badge(), security);
        EXPECT_EQ(sidebar().width(), width) << step.perCategory;
        EXPECT_EQ(view().detail()->x(), detail) << step.perCategory;
    }
}

TEST_F(WindowWithCounts, AtTheOpeningWidthEveryTitleIsWholeBesideThreeDigits) {
    count(100, 150, 120);
    const QMargins inset(8, 0, 8, 0);
    for (const int height : {900, 620}) { // at 620 the rows scroll
        window->resize(880, height);
        QCoreApplication::processEvents();
        ASSERT_EQ(sidebar().width(), sidebar().openingWidth());
        // A row that asks for 244 needs 244 + 16 = 260 with its insets and is still checked. One
        // that asks for 245 would not fit even the widest column and is passed over.
        for (const SidebarRow* r : sidebar().rows()) {
            // Only a title too long for the widest column may be shortened.
            if (r->sizeHint().width() + inset.left() + inset.right() > SidebarView::maximumColumnWidth)
                continue;
            EXPECT_GE(r->width(), r->sizeHint().width()) << r->title().toStdString() << " at " << height;
        }
    }
    // The three badges come from different sources: the starred tweaks, the agent files in the
    // folder and the applied tweaks of one category.
    EXPECT_EQ(row(QStringLiteral("Favorites"))->badge(), std::optional<QString>(QStringLiteral("150")));
    EXPECT_EQ(row(QStringLiteral("Process Priority"))->badge(),
              std::optional<QString>(QStringLiteral("120")));
    EXPECT_EQ(row(QStringLiteral("Background Services"))->badge(),
              std::optional<QString>(QStringLiteral("100")));
}

TEST_F(Window, TheSidebarDragsFrom200To260AndNoFurther) {
    // A splitter has a handle for each of its widgets, and number 0, before the first, is hidden.
    // Number 1 is the one between the sidebar and the detail.
    QSplitterHandle* handle = view().splitter()->handle(1);
    // Far past either end, with the window tall and at its smallest, where the rows scroll.
    for (const int height : {900, 620}) {
        window->resize(880, height);
        QCoreApplication::processEvents();
        // The drags build on one another: -400 stops at 200, +400 then stops at 260, and -30 from
        // there ends at 230, which shows that positions between the limits can be reached.
        for (const auto& [by, width] : {std::pair{-400, 200}, std::pair{400, 260}, std::pair{-30, 230}}) {
            const QPoint grip = handle->rect().center();
            QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, grip);
            // The move is built by hand so that it carries the left button as held, without which
            // the handle ignores it. The handle works from the global position, so that has to be
            // right as well as the local one.
            QMouseEvent move(QEvent::MouseMove, QPointF(grip + QPoint(by, 0)),
                             QPointF(handle->mapToGlobal(grip + QPoint(by, 0))), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(handle, &move);
            QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, grip + QPoint(by, 0));
            QCoreApplication::processEvents();
            EXPECT_EQ(sidebar().width(), width) << "by " << by << " at " << height;
        }
    }
}

TEST_F(Window, RoutingMakesAFreshViewPerPanelAndKeepsTheTweakList) {
    // A QPointer becomes null when its widget is destroyed, so the test can tell a view that was
    // really freed from one that is just no longer shown.
    QPointer<QWidget> dashboard = view().detailView();
    ASSERT_TRUE(dashboard);
    EXPECT_EQ(shownName(), QStringLiteral("Dashboard"));
    model->setPanel(Panel::favorites());
    QPointer<QWidget> favourites = view().detailView();
    EXPECT_TRUE(dashboard.isNull());
    EXPECT_EQ(shownName(), QStringLiteral("Favorites"));
    model->setPanel(Panel::dashboard());
    EXPECT_TRUE(favourites.isNull());
    EXPECT_EQ(shownName(), QStringLiteral("Dashboard"));

    // Going from one category to another keeps the same list widget and gives it new contents,
    // unlike a change between panels of different kinds, which replaces the view.
    model->setPanel(Panel::category(TweakCategory::power));
    QPointer<QWidget> list = view().detailView();
    model->setPanel(Panel::category(TweakCategory::privacy));
    EXPECT_EQ(view().detailView(), list);
    EXPECT_EQ(shownName(), QStringLiteral("Privacy"));

    // A query alone does not search.
    model->setSearchQuery(QStringLiteral("dock"));
    EXPECT_EQ(view().detailView(), list);
    model->setSearchActive(true);
    EXPECT_EQ(shownName(), QStringLiteral("Search Results"));
    EXPECT_TRUE(list.isNull());
    // The panel was kept while the results covered it, so ending the search returns to Privacy
    // although the query is still set.
    model->setSearchActive(false);
    EXPECT_EQ(shownName(), QStringLiteral("Privacy"));

    // Closing "main" lets the panel go; showing it again makes a fresh one.
    QPointer<QWidget> before = view().detailView();
    window->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(before.isNull());
    window->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(view().detailView());
    EXPECT_EQ(shownName(), QStringLiteral("Privacy"));
}

TEST_F(Window, ScanSheetCannotBeDismissedWhileTheScanRuns) {
    // Set before the scan starts, since the scan could otherwise be over before the sheet is
    // looked at.
    mac.hold = true;
    QFuture<void> scan = model->engine().refreshAll(true);
    QCoreApplication::processEvents();
    QDialog* sheet = view().scanSheet()->sheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    QTest::keyClick(sheet, Qt::Key_Escape);
    // Escape and close() both have to be refused, and the same sheet must still be there
    // afterwards, not a new one opened in its place.
    EXPECT_FALSE(sheet->close());
    EXPECT_EQ(view().scanSheet()->sheet(), sheet);
    EXPECT_TRUE(sheet->isVisible());

    mac.hold = false;
    ASSERT_TRUE(await(scan));
    ASSERT_TRUE(model->engine().scanSummary().has_value());
    EXPECT_EQ(view().scanSheet()->sheet(), sheet); // the summary waits to be read
    QPointer<QWidget> content = view().scanSheet()->content();
    QTest::keyClick(sheet, Qt::Key_Escape);
    // Dismissing the sheet clears the summary in the model and does not just hide the dialog. With
    // the summary still set, the condition for showing the sheet would go on being true.
    EXPECT_FALSE(model->engine().scanSummary().has_value());
    EXPECT_EQ(view().scanSheet()->sheet(), nullptr);
    // Widgets given to deleteLater wait for the event loop to carry the deletion out. No loop runs
    // between these lines, so the test delivers the pending deletions itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(content.isNull());
    // Nothing brings it back but a new scan.
    model->engine().setLastMessage(QStringLiteral("Anything."));
    EXPECT_EQ(view().scanSheet()->sheet(), nullptr);
}

TEST_F(Window, ScanSheetTurnsWhileScanningAndReturnActsAsDone) {
    mac.hold = true;
    QFuture<void> scan = model->engine().refreshAll(true);
    QCoreApplication::processEvents();
    auto* content = qobject_cast<ScanSheet*>(view().scanSheet()->content());
    ASSERT_TRUE(content);
    EXPECT_TRUE(content->scanningView()->isVisible());
    EXPECT_EQ(content->spin()->state(), QAbstractAnimation::Running);
    mac.hold = false;
    ASSERT_TRUE(await(scan));
    // The end of the scan and the change of view need not fall in the same turn of the event loop,
    // so the test waits for the view before it looks at the animation.
    ASSERT_TRUE(awaitCondition([&] { return content->doneView()->isVisible(); }));
    EXPECT_NE(content->spin()->state(), QAbstractAnimation::Running);

    QDialog* sheet = view().scanSheet()->sheet();
    QTest::keyClick(sheet, Qt::Key_Return);
    EXPECT_FALSE(model->engine().scanSummary().has_value());
    EXPECT_EQ(view().scanSheet()->sheet(), nullptr);
}

TEST_F(Window, ManyScanChangesScrollAboveAVisibleDone) {
    ScanSummary summary{30, 30, 0, {}};
    for (int i = 0; i < 30; ++i)
        summary.changes << ScanChange{QString::number(i), QStringLiteral("Tweak %1").arg(i),
                                      TweakState::notApplied, TweakState::applied};
    // Setting a summary is enough to bring up the sheet without a scan, which lets the test choose
    // exactly how many changes it lists.
    model->engine().setScanSummary(summary);
    QCoreApplication::processEvents();
    QDialog* sheet = view().scanSheet()->sheet();
    ASSERT_TRUE(sheet);
    auto* content = qobject_cast<ScanSheet*>(view().scanSheet()->content());
    ASSERT_TRUE(content);
    QScrollArea* scroll = content->changesScroll();
    ASSERT_TRUE(scroll);
    // The list is capped at 168 and its content must be taller than that. Without both checks the
    // test would pass with a list that has nothing to scroll.
    EXPECT_LE(scroll->height(), 168);
    EXPECT_GT(scroll->widget()->height(), scroll->height());
    QPushButton* done = content->doneButton();
    EXPECT_TRUE(done->isVisible());
    // Done and the scroll area may have different parents, so both are mapped into the sheet's
    // coordinates before their positions are compared.
    const QRect doneInSheet(done->mapTo(sheet, QPoint(0, 0)), done->size());
    EXPECT_TRUE(sheet->rect().contains(doneInSheet));
    EXPECT_GE(doneInSheet.top(), scroll->mapTo(sheet, QPoint(0, scroll->height())).y());

    // Without changes: the plain line and no scroll area.
    model->engine().setScanSummary(ScanSummary{2, 0, 0, {}});
    QCoreApplication::processEvents();
    // The open sheet takes the new summary in place: the content and the Done button found earlier
    // are still the ones in use, while the scroll area is gone.
    EXPECT_EQ(content->changesScroll(), nullptr);
    EXPECT_TRUE(content->noChangesLabel()->isVisible());
    EXPECT_TRUE(sheet->rect().contains(QRect(done->mapTo(sheet, QPoint(0, 0)), done->size())));
}

// Without changes the line sits the stack's spacing and its own padding from the chips above
// and from Done below, whether the sheet opens on it or a summary with changes gave way to it.
TEST_F(Window, NoChangesLineKeepsThePartsSpacing) {
    for (const bool afterChanges : {false, true}) {
        SCOPED_TRACE(afterChanges);
        if (afterChanges) {
            model->engine().setScanSummary(
                ScanSummary{2,
                            1,
                            0,
                            {ScanChange{QStringLiteral("one"), QStringLiteral("One"), TweakState::notApplied,
                                        TweakState::applied}}});
            QCoreApplication::processEvents();
        }
        model->engine().setScanSummary(ScanSummary{2, 0, 0, {}});
        QCoreApplication::processEvents();
        QDialog* sheet = view().scanSheet()->sheet();
        ASSERT_TRUE(sheet);
        auto* content = qobject_cast<ScanSheet*>(view().scanSheet()->content());
        ASSERT_TRUE(content);
        QCoreApplication::processEvents();
        // The label returned by the sheet is a wrapper with padding of its own. The text inside it
        // is measured, so the padding counts as part of the distance.
        auto* line = content->noChangesLabel()->findChild<TextLabel*>();
        ASSERT_TRUE(line);
        const auto top = [&](QWidget* w) { return w->mapTo(sheet, QPoint(0, 0)).y(); };
        QWidget* chip = content->statChips().first();
        const int above = top(line) - (top(chip) + chip->height());
        const int below = top(content->doneButton()) - (top(line) + line->height());
        // The 29 is made of the stack's spacing of 21, which the re-scan test below measures, and
        // 8 of padding inside the wrapper. The tolerance leaves room for rounding.
        EXPECT_NEAR(above, 29, 2);
        EXPECT_NEAR(below, 29, 2);
        // Closes the sheet, so the next round opens a new one instead of reusing a layout that is
        // already settled.
        model->engine().setScanSummary(std::nullopt);
        QCoreApplication::processEvents();
    }
}

// A Re-scan pressed in the sidebar at the smallest window: the scanning view comes first, and
// the done view that follows is as tall as it asks to be, with or without changes.
class WindowRescan : public Window {
protected:
    // Twelve plain tweaks replace the base catalogue before SetUp reads it, enough for the ten
    // changes the test asks for.
    WindowRescan() {
        catalog.clear();
        for (int i = 0; i < 12; ++i)
            catalog << FakeMac::tweak(QStringLiteral("t%1").arg(i));
    }
    void SetUp() override {
        Window::SetUp();
        window->resize(880, 620);
        QCoreApplication::processEvents();
    }
};

TEST_F(WindowRescan, DoneViewHasTheHeightItsContentAsksFor) {
    // The case without changes comes both before and after the tall one, so a height left over
    // from the ten rows would show in the last round.
    for (const int changes : {0, 10, 0}) {
        SCOPED_TRACE(changes);
        // The last scan read these tweaks as off, so switching their outputs on makes the coming
        // scan report exactly this many changes.
        for (int i = 0; i < changes; ++i)
            mac.outputs.insert(QStringLiteral("t%1").arg(i), QStringLiteral("ON"));
        mac.hold = true;
        QTest::mouseClick(sidebar().rescanButton(), Qt::LeftButton);
        ASSERT_TRUE(awaitCondition([&] { return view().scanSheet()->content() != nullptr; }));
        auto* content = qobject_cast<ScanSheet*>(view().scanSheet()->content());
        ASSERT_TRUE(content);
        ASSERT_TRUE(awaitCondition([&] { return content->scanningView()->isVisible(); }));
        mac.hold = false;
        ASSERT_TRUE(awaitCondition([&] { return content->doneView()->isVisible(); }));
        QCoreApplication::processEvents();
        QDialog* sheet = view().scanSheet()->sheet();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(content->changeRows().size(), changes);
        // Neither stretched nor squeezed: a sheet still sized for the scanning view would differ
        // from the height its new content asks for.
        EXPECT_EQ(sheet->height(), sheet->sizeHint().height());
        EXPECT_EQ(content->height(), content->sizeHint().height());
        // Nothing between the parts but the stack's spacing.
        const auto top = [&](QWidget* w) { return w->mapTo(content, QPoint(0, 0)).y(); };
        QWidget* chip = content->statChips().first();
        // The part below the chips depends on the summary, but the gap above it must be 21 in both
        // cases.
        QWidget* next = changes ? content->changesHeading() : content->noChangesLabel();
        EXPECT_EQ(top(next) - (top(chip) + chip->height()), 21);
        EXPECT_EQ(content->height() - (top(content->doneButton()) + content->doneButton()->height()), 34);
        QTest::keyClick(sheet, Qt::Key_Return);
        ASSERT_TRUE(awaitCondition([&] { return view().scanSheet()->sheet() == nullptr; }));
        for (int i = 0; i < changes; ++i)
            mac.outputs.insert(QStringLiteral("t%1").arg(i), QStringLiteral("OFF"));
        // This scan takes in the outputs just turned off again. Without it the next round would
        // find ten tweaks going back to off and count them as changes.
        ASSERT_TRUE(await(model->engine().refreshAll(false)));
    }
}

TEST_F(Window, ToastShowsTheStatusLineUntilItsWaitEnds) {
    model->engine().setLastMessage(QStringLiteral("Dock restarted."));
    Toast* toast = view().toast();
    EXPECT_TRUE(toast->isVisible());
    EXPECT_EQ(toast->message(), QStringLiteral("Dock restarted."));
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(toast);
    ASSERT_TRUE(element);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Dock restarted."));
    // A screen reader meets the toast as a single element that carries the message as its name,
    // with no inner label to read a second time.
    EXPECT_EQ(element->childCount(), 0);
    // One millisecond short of the 2600 given in SetUp the message must still stand, and the next
    // one ends it.
    clock.advance(2599ms);
    EXPECT_TRUE(model->engine().lastMessage().has_value());
    clock.advance(1ms);
    EXPECT_FALSE(model->engine().lastMessage().has_value());
    // The message goes at once, but the toast stays visible until it has faded out. The fade runs
    // in real time, not on the manual clock, hence the wait that follows.
    EXPECT_EQ(toast->message(), std::nullopt);
    ASSERT_TRUE(awaitCondition([&] { return !toast->isVisible(); }, 5000));

    // Sits centred, 21 above the bottom edge, once in place.
    model->engine().setLastMessage(QStringLiteral("Again."));
    ASSERT_TRUE(awaitCondition([&] { return !toast->animating(); }, 5000));
    // The capsule is given in the toast's own coordinates and has to be moved by the toast's
    // position to be compared with the window's view.
    const QRect capsule = toast->capsule().translated(toast->pos());
    // QRect::bottom() is the last row inside the rectangle, so one more is taken off. In a view
    // 620 high, a capsule at 560 with height 39 has its bottom at 598, and 620 - 598 - 1 leaves
    // 21.
    EXPECT_EQ(view().height() - capsule.bottom() - 1, 21);
    EXPECT_NEAR(capsule.center().x(), view().width() / 2.0, 1);

    // A line break: as wide as the longest line, one line of text higher.
    const int oneLineHeight = capsule.height();
    const QString first = QStringLiteral("Couldn't apply Low Power Mode.");
    const QString second = QStringLiteral("Operation not permitted");
    model->engine().setLastMessage(first + QLatin1Char('\n') + second);
    ASSERT_TRUE(awaitCondition([&] { return !toast->animating(); }, 5000));
    const QFontMetricsF metrics(Theme::font(13, QFont::Medium));
    // The width is the longer line's advance plus 21 on either side. Measuring with another font
    // or weight than the toast draws with would make this fail.
    EXPECT_NEAR(toast->capsule().width(), metrics.horizontalAdvance(first) + 2 * 21, 2);
    EXPECT_NEAR(toast->capsule().height(), oneLineHeight + metrics.lineSpacing(), 2);
}

TEST_F(Window, ShortcutsMoveTheFocusToken) {
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 2000));
    // The token counts requests, so pressing the shortcut twice gives two changes. A plain flag
    // would stay as it was on the second press, and the field would not hear of it.
    QTest::keyClick(window.get(), Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(model->focusSearchToken(), 2);
    QTest::keyClick(window.get(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(model->focusSearchToken(), 3);
}

// The window at its smallest, active, the focus at rest: as the keyboard finds it.
class WindowKeys : public Window {
protected:
    // The window has to be active before the focus is placed, since QApplication::focusWidget() is
    // null without an active window. Starting from the resting widget makes the first Tab stop the
    // same in every test.
    void SetUp() override {
        Window::SetUp();
        window->resize(880, 620);
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 5000));
        view().focusRest()->setFocus();
        QCoreApplication::processEvents();
    }
    SidebarView& sidebar() { return *static_cast<SidebarView*>(view().sidebar()); }
    QWidget* edit() { return sidebar().searchField()->lineEdit(); }
    static QWidget* focus() { return QApplication::focusWidget(); }
    // Sends the key to the widget that has the focus, as a real key press would arrive, and to the
    // window when nothing has it.
    void key(Qt::Key k) { QTest::keyClick(focus() ? focus() : window.get(), k); }
    // Pending events are handled first, so the picture includes the focus change or repaint that
    // the last key caused.
    QImage shot() {
        QCoreApplication::processEvents();
        return window->grab().toImage();
    }
};

TEST_F(WindowKeys, TabReachesTheFieldThenTheSidebarWhoseArrowsChangeThePanel) {
    const QImage resting = shot();
    key(Qt::Key_Tab);
    EXPECT_EQ(focus(), edit());
    EXPECT_TRUE(model->searchActive());
    // The field's focused border is its ring.
    EXPECT_EQ(FocusRing::shownAround(), nullptr);
    EXPECT_NE(shot(), resting);

    key(Qt::Key_Tab);
    QWidget* rows = sidebar().rowList();
    ASSERT_EQ(focus(), rows);
    EXPECT_EQ(FocusRing::shownAround(), rows);
    const QImage ringed = shot();
    EXPECT_NE(ringed, resting);

    struct Step {
        Qt::Key key;
        int times;
        Panel shown;
    };
    // Three steps up from Favorites are more than the one needed, and twenty down run past the
    // end: the selection stops at the first and the last row and does not wrap round.
    for (const Step& step :
         {Step{Qt::Key_Down, 1, Panel::favorites()}, Step{Qt::Key_Down, 1, Panel::benchmark()},
          Step{Qt::Key_Up, 1, Panel::favorites()}, Step{Qt::Key_Up, 3, Panel::dashboard()},
          Step{Qt::Key_Down, 20, Panel::category(TweakCategory::ai)}}) {
        SCOPED_TRACE(int(step.shown.kind()));
        const QWidget* before = view().detailView();
        for (int i = 0; i < step.times; ++i)
            key(step.key);
        QCoreApplication::processEvents();
        EXPECT_EQ(model->panel(), step.shown);
        EXPECT_NE(view().detailView(), before);
        EXPECT_EQ(focus(), rows);
        // The ring goes round the selected row, wherever the list is scrolled.
        const SidebarRow* selected = nullptr;
        for (const SidebarRow* row : sidebar().rows())
            if (row->selected()) selected = row;
        ASSERT_TRUE(selected);
        // The list has the focus, not the row, so the ring's shape is taken from the list and must
        // match the selected row's place within it.
        EXPECT_EQ(FocusRing::shapeOf(*rows).boundingRect(), QRectF(selected->geometry()));
        // The whole row has to be visible, so moving the selection has also scrolled it into the
        // view. Being partly covered at an edge is not enough.
        EXPECT_TRUE(selected->visibleRegion().boundingRect() == selected->rect());
    }
    EXPECT_FALSE(model->isSearching());

    // A click on a row gives the list the focus without a ring; Tab goes on to Guided Setup.
    for (int i = 0; i < 20; ++i)
        key(Qt::Key_Up);
    QTest::mouseClick(sidebar().rows()[1], Qt::LeftButton);
    EXPECT_EQ(model->panel(), Panel::favorites());
    // Takes the focus off the list again, so it is the next click that gives it back and shows
    // that a click brings no ring.
    view().focusRest()->setFocus();
    QTest::mouseClick(sidebar().rows().first(), Qt::LeftButton);
    EXPECT_EQ(model->panel(), Panel::dashboard());
    EXPECT_EQ(focus(), rows);
    EXPECT_EQ(FocusRing::shownAround(), nullptr);
    // The list, taller than its view here, stays where it was as the focus leaves it and comes back.
    const auto dashboardInSight = [&] {
        // Compares the visible part with the whole row, so even a small scroll that cuts into the
        // first row counts as out of sight.
        return sidebar().rows().first()->visibleRegion().boundingRect() == sidebar().rows().first()->rect();
    };
    key(Qt::Key_Tab);
    EXPECT_EQ(focus(), sidebar().guidedSetupButton());
    EXPECT_EQ(FocusRing::shownAround(), sidebar().guidedSetupButton());
    EXPECT_TRUE(dashboardInSight());
    key(Qt::Key_Backtab);
    EXPECT_EQ(focus(), rows);
    EXPECT_TRUE(dashboardInSight());
    key(Qt::Key_Backtab);
    EXPECT_TRUE(dashboardInSight());
    EXPECT_EQ(focus(), edit());
}

TEST_F(WindowKeys, AFocusedControlThatGoesAwayHandsItsFocusToItsPageNotToTheField) {
    // Space on Re-scan, reached by the keyboard, disables it for the scan.
    key(Qt::Key_Tab);
    key(Qt::Key_Escape);
    // Goes on by Tab and not by setFocus, as the ring depends on how the focus came. The loop ends
    // when the button is reached, so the button has to stay in the Tab order.
    while (focus() != sidebar().rescanButton())
        key(Qt::Key_Tab);
    EXPECT_EQ(FocusRing::shownAround(), sidebar().rescanButton());
    // Passing through the field had switched the search on. With it off here, the check below that
    // it is still off shows that the focus did not slip into the field.
    model->setSearchActive(false);
    key(Qt::Key_Space);
    EXPECT_FALSE(sidebar().rescanButton()->isEnabled());
    // Asks the window and not the application: the scan's sheet may be the active window by now,
    // and the window still remembers which of its widgets holds its focus.
    EXPECT_EQ(window->focusWidget(), &sidebar());
    EXPECT_FALSE(model->searchActive());
    EXPECT_EQ(FocusRing::shownAround(), nullptr);
    // Back after the scan, while the sidebar still holds its focus, it takes it again, ring and all.
    ASSERT_TRUE(awaitCondition([&] { return !model->engine().isRefreshing(); }));
    // Clearing the summary closes the sheet, which leaves the main window free to become active
    // again further down.
    model->engine().setScanSummary(std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->focusWidget(), sidebar().rescanButton());
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 5000));
    EXPECT_EQ(FocusRing::shownAround(), sidebar().rescanButton());

    // The panel's last control, disabled, hidden or removed with the focus: the next in the
    // chain would be the field.
    enum class Gone { disabled, hidden, removed };
    for (const Gone gone : {Gone::disabled, Gone::hidden, Gone::removed}) {
        SCOPED_TRACE(int(gone));
        // Leaving for another panel and coming back builds a new dashboard, because the round
        // before has disabled, hidden or deleted one of its controls.
        model->setPanel(Panel::benchmark());
        model->setPanel(Panel::dashboard());
        QCoreApplication::processEvents();
        QWidget* page = view().detailView()->findChild<QScrollArea*>();
        ASSERT_TRUE(page);
        QWidget* last = nullptr;
        // The focus chain is a ring, so the walk starts at the page and stops at the first widget
        // outside it. What remains is the last control inside the page that Tab could reach,
        // visible and enabled.
        for (QWidget* w = page->nextInFocusChain(); w != page; w = w->nextInFocusChain()) {
            if (!page->isAncestorOf(w)) break;
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) last = w;
        }
        ASSERT_TRUE(last);
        // The Tab reason makes this count as keyboard focus, and so the ring appears. Its presence
        // is asserted before the control goes, or its absence afterwards would prove nothing.
        last->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(FocusRing::shownAround(), last);
        if (gone == Gone::disabled) last->setEnabled(false);
        if (gone == Gone::hidden) last->hide();
        if (gone == Gone::removed) delete last;
        QCoreApplication::processEvents();
        EXPECT_EQ(window->focusWidget(), page);
        EXPECT_FALSE(model->searchActive());
        EXPECT_EQ(FocusRing::shownAround(), nullptr);
        // Types a letter with the focus as it now is. Had the focus gone to the field, the letter
        // would turn up in the query.
        key(Qt::Key_R);
        EXPECT_EQ(model->searchQuery(), QString());
    }
}

// From the window's first frame the start-up scan reads as running, also while boot's first
// command has not begun: no second scan can be started beside it.
TEST(BootScan, ReScanReadsRefreshingFromTheFirstFrameUntilTheQuietScanEnds) {
    TemporaryHome home;
    FakeMac mac;
    Defaults::standard().setBool(QStringLiteral("didOnboard"), true);
    AppModel::Parts parts = mac.parts({FakeMac::tweak(QStringLiteral("one"))});
    // An unfinished promise stands in front of the boot's first step and holds it there for as
    // long as the test needs. It has to be in the parts before the model is built from them.
    QPromise<void> gate;
    gate.start();
    parts.startAfter = gate.future();
    AppModel model(std::move(parts));
    MainWindow window(model);
    window.show();
    QCoreApplication::processEvents();
    auto* sidebar = qobject_cast<SidebarView*>(window.view()->sidebar());
    ASSERT_TRUE(sidebar);
    // Looks over several turns of the event loop, so a button that was right in the first frame
    // and then fell back would be caught.
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::processEvents();
        // The engine is not refreshing yet, but the button already reads so. The sidebar therefore
        // has to take the pending boot into account as well as the engine's own state.
        EXPECT_FALSE(model.engine().isRefreshing());
        EXPECT_EQ(sidebar->rescanButton()->text(), QStringLiteral("Refreshing…"));
        EXPECT_FALSE(sidebar->rescanButton()->isEnabled());
    }
    // Lets the boot begin. The button may return to "Re-scan" after the whole chain has ended,
    // which is why the test waits for that and not just for this gate.
    gate.finish();
    ASSERT_TRUE(await(model.bootChain()));
    QCoreApplication::processEvents();
    EXPECT_EQ(sidebar->rescanButton()->text(), QStringLiteral("Re-scan"));
    EXPECT_TRUE(sidebar->rescanButton()->isEnabled());
}

} // namespace
