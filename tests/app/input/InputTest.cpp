// The real application on the seeded simulated Mac under input as a user gives it: the wheel over
// every page and sheet, a click on every kind of button of every panel, the toast of every status
// sentence of the catalog's tweaks, every panel at the window's sizes and the sidebar's widths. Events reach
// the widget under the pointer as the window system delivers them (spontaneous, so Qt passes an unaccepted
// one on to the parent).
#include "SeededApp.h"
#include "support/MacSim.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"
#include "support/app/AppBoot.h"

#include "app/onboarding/OnboardingView.h"
#include "app/search/SearchField.h"
#include "app/shell/MainWindowView.h"
#include "app/shell/SheetPresenter.h"
#include "app/shell/Toast.h"
#include "app/shell/WindowGeometry.h"
#include "app/sidebar/SidebarLogic.h"
#include "app/sidebar/SidebarView.h"
#include "core/Defaults.h"
#include "panels/tools/benchmark/BenchmarkView.h"
#include "panels/tweaks/ScanSheet.h"
#include "panels/tweaks/TweakRowLogic.h"
#include "ui/ConfirmDialog.h"
#include "ui/FocusRing.h"
#include "ui/ToggleSwitch.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// One page the wheel is turned over: the scroll area and the window it stands in.
struct Page {
    QString name;
    // The wheel is delivered through this widget's windowHandle() and points are given in its
    // coordinates, so it has to be a shown top-level window, such as the main window or a sheet,
    // and not a child widget.
    QWidget* window;
    QAbstractScrollArea* scroll;
};

// The helpers are static and act on the one running application that SeededApp's accessors reach.
// Whatever a test switches, opens or resizes there is still in place for the code that follows,
// which is why the tests save values first and put them back at the end.
class Input : public SeededApp {
protected:
    static QLineEdit* searchEdit() {
        return static_cast<SidebarView*>(view().sidebar())->searchField()->lineEdit();
    }

    // Every panel with its sidebar title.
    static QList<SidebarLogic::Row> panels() { return SidebarLogic::rows({}, Panel::dashboard(), false); }
    // False when the application doesn't settle after the switch, or when it settles without a
    // detail view. Callers assert on it, because they go on to use detailView() without a null
    // check.
    static bool show(const Panel& panel) {
        model().setPanel(panel);
        return AppBoot::settle() && view().detailView();
    }

    // What a wheel turn must never change: every stored default, every tweak's state and the value
    // every control shows, one line each.
    static QStringList published() {
        // Two calls are compared as whole lists, so the order of the lines counts too. Any control
        // created or removed between the calls shows up as a difference, just as a changed value
        // does.
        QStringList lines;
        const Defaults defaults = Defaults::standard();
        for (const QString& key : defaults.keys()) {
            const QVariant value = defaults.value(key);
            lines << key + QLatin1Char('=') +
                         (value.canConvert<QString>() ? value.toString()
                                                      : value.toStringList().join(QLatin1Char(',')));
        }
        for (const Tweak& tweak : model().engine().tweaks())
            lines << tweak.key + QLatin1Char('=') + QString::number(int(model().engine().stateOf(tweak.key)));
        const auto line = [&](QWidget* control, int value) {
            lines << QString::fromLatin1(control->metaObject()->className()) + QLatin1Char(' ') +
                         control->accessibleName() + QLatin1Char('=') + QString::number(value);
        };
        // Going through the visible top-level windows takes in the controls of an open sheet as
        // well as those of the main window behind it.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible()) continue;
            // QScrollBar is itself a QAbstractSlider. Scroll bars are meant to move under the
            // wheel, so counting them would report ordinary scrolling as a changed value.
            for (QAbstractSlider* slider : top->findChildren<QAbstractSlider*>())
                if (!qobject_cast<QScrollBar*>(slider)) line(slider, slider->value());
            for (QComboBox* box : top->findChildren<QComboBox*>())
                line(box, box->currentIndex());
            for (ToggleSwitch* toggle : top->findChildren<ToggleSwitch*>())
                line(toggle, toggle->isOn());
        }
        return lines;
    }

    // The widget under `point` of the top-level `top` gets one notch of the wheel.
    static void wheel(QWidget* top, QPoint point, int notches) {
        // An angle delta of 120 is one notch of a standard wheel, so notches = -1 gives -120,
        // which scrolls towards the end of the page, and 1 gives 120, which scrolls back. The
        // pixel delta stays null, as with a plain mouse wheel.
        QWheelEvent event(point, top->mapToGlobal(point), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // As QTest delivers its mouse events: through notify, which keeps the event spontaneous.
        QSpontaneKeyEvent::setSpontaneous(&event);
        // The event goes to the native window and not to a widget, so Qt itself looks up the child
        // under the point. Sending it straight to the page would skip the controls that could
        // swallow it.
        qApp->notify(top->windowHandle(), &event);
    }

    // One notch down and one up at `point`: each moves the page wherever it can move.
    static void turnAt(const Page& page, QPoint point) {
        QScrollBar* bar = page.scroll->verticalScrollBar();
        const QString where =
            QStringLiteral("%1 at %2,%3 over %4")
                .arg(page.name)
                .arg(point.x())
                .arg(point.y())
                .arg(QString::fromLatin1(page.window->childAt(point)
                                             ? page.window->childAt(point)->metaObject()->className()
                                             : "nothing"));
        // Down comes before up, so a page at its top is moved and then brought back. At the bottom
        // the first notch has nowhere to go and only the second moves the page.
        for (const int notches : {-1, 1}) {
            const int before = bar->value();
            QWidget* focus = QApplication::focusWidget();
            // Taken from the bar before each notch. With a range of 0 to 500 and a value of 0,
            // down has to move the page; at 500 it has to leave it alone. A page that fits has an
            // equal minimum and maximum, so neither notch may change the value.
            const bool canMove = notches < 0 ? before < bar->maximum() : before > bar->minimum();
            wheel(page.window, point, notches);
            if (canMove)
                EXPECT_NE(bar->value(), before) << where.toStdString();
            else
                EXPECT_EQ(bar->value(), before) << where.toStdString();
            // A widget with the WheelFocus policy takes the focus when the wheel turns over it,
            // which would leave the keyboard on a control the user merely scrolled past.
            EXPECT_EQ(QApplication::focusWidget(), focus) << where.toStdString();
        }
    }

    // A coarse grid over the page's viewport, then the centre of every value control on it.
    static void turnOver(const Page& page) {
        SCOPED_TRACE(page.name.toStdString());
        const QStringList before = published();
        QWidget* viewport = page.scroll->viewport();
        // The viewport's rectangle in the window's coordinates, since turnAt() and childAt() work
        // in those.
        const QRect area(viewport->mapTo(page.window, QPoint()), viewport->size());
        // Points start 10 pixels inside the viewport and lie 80 apart across and 60 apart down. A
        // viewport of 640 by 480 gets columns at 10 to 570 and rows at 10 to 430 from its corner:
        // 64 points with two notches each.
        for (int y = area.top() + 10; y < area.bottom(); y += 60)
            for (int x = area.left() + 10; x < area.right(); x += 80)
                turnAt(page, QPoint(x, y));
        QList<QWidget*> controls;
        for (QAbstractSlider* slider : viewport->findChildren<QAbstractSlider*>())
            if (!qobject_cast<QScrollBar*>(slider)) controls << slider;
        for (QComboBox* box : viewport->findChildren<QComboBox*>())
            controls << box;
        // The grid can miss a small control or one that is scrolled out of view, so sliders and
        // combo boxes are also visited one by one.
        for (QWidget* control : controls) {
            if (!control->isVisibleTo(page.window)) continue;
            // This must come before the control's centre is mapped, because scrolling moves the
            // control within the window. The 80 pixel margin keeps it off the upper and lower
            // edges where the page is long enough. Other kinds of scroll area have no such call,
            // and there the control is taken where it stands.
            if (auto* scroller = qobject_cast<QScrollArea*>(page.scroll))
                scroller->ensureWidgetVisible(control, 0, 80);
            turnAt(page, control->mapTo(page.window, control->rect().center()));
        }
        // Changes that were queued by the wheel turns have to land before the second snapshot, or
        // they would go unnoticed.
        QCoreApplication::processEvents();
        EXPECT_EQ(published(), before);
    }

    // The window at `size` with the sidebar `sidebar` wide, as far as the sidebar goes.
    static bool place(QSize size, int sidebar) {
        window().resize(size);
        // The resize may reach the splitter later, and the sizes below are worked out from its
        // width, so wait until it has the new one. A window that can't take the size makes this
        // return false.
        if (!AppBoot::settle([&] { return view().splitter()->width() == size.width(); })) return false;
        QSplitter* splitter = view().splitter();
        // The two sizes and the handle add up to the splitter's width. If they didn't, QSplitter
        // would share out the difference between both sides and the sidebar would miss the width
        // asked for.
        splitter->setSizes({sidebar, splitter->width() - splitter->handleWidth() - sidebar});
        return AppBoot::settle();
    }

    // What reads as cut in the panel shown: a widget reaching past the left or right edge of the
    // viewport it scrolls in (or of the detail), or a control narrower than it can be drawn.
    // Areas that scroll sideways on purpose have no such edge.
    static QStringList cuts() {
        QWidget* detail = view().detailView();
        const auto name = [detail](QWidget* w) {
            QString text = QString::fromLatin1(w->metaObject()->className());
            if (!w->accessibleName().isEmpty()) text += QStringLiteral(" \"") + w->accessibleName() + '"';
            QWidget* up = w->parentWidget();
            // Plain QWidget containers say nothing about where a widget is, so the name climbs to
            // the nearest ancestor with a class of its own, or stops at the detail view.
            while (up != detail && up->metaObject() == &QWidget::staticMetaObject)
                up = up->parentWidget();
            return text + QStringLiteral(" in ") + QString::fromLatin1(up->metaObject()->className());
        };
        QStringList found;
        for (QWidget* w : detail->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(detail) || w->width() <= 0 || w->height() <= 0) continue;
            QWidget* edge = detail;
            bool sideways = false;
            // The nearest enclosing scroll area decides the edge. The search stops below the
            // detail view, so a widget with no scroll area in between is measured against the
            // detail itself.
            for (QWidget* up = w->parentWidget(); up != detail; up = up->parentWidget()) {
                auto* area = qobject_cast<QAbstractScrollArea*>(up);
                // An area's own viewport and its scroll bars aren't content that scrolls in it, so
                // they are passed over here and measured against the next area out.
                if (area && area->viewport() != w && area->viewport()->isAncestorOf(w)) {
                    edge = area->viewport();
                    sideways = area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
                    break;
                }
            }
            if (sideways) continue;
            const QRect r(w->mapTo(edge, QPoint()), w->size());
            // The larger overhang of the two sides, where zero or less means the widget fits. With
            // an edge 600 wide, whose right() is 599, a widget 600 wide at x = 20 ends at 619 and
            // is over by 20; one starting at x = -5 is over by at least 5.
            const int over = std::max(r.right() - edge->rect().right(), edge->rect().left() - r.left());
            if (over > 0) found << QStringLiteral("%1 past the edge by %2").arg(name(w)).arg(over);
            const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<ToggleSwitch*>(w) ||
                                 qobject_cast<QComboBox*>(w);
            // A control without a minimum size hint reports a width of -1 and so never counts as
            // squeezed.
            if (control && w->width() < w->minimumSizeHint().width())
                found << QStringLiteral("%1 squeezed to %2 of %3")
                             .arg(name(w))
                             .arg(w->width())
                             .arg(w->minimumSizeHint().width());
        }
        return found;
    }

    // The tallest visible scroll area stands for the page, so small lists inside a panel don't win
    // over it. The widget passed in is a candidate too, the first found wins a tie, and the result
    // is null when there is none.
    static QAbstractScrollArea* largestScroll(QWidget* in) {
        QAbstractScrollArea* largest = qobject_cast<QAbstractScrollArea*>(in);
        for (QAbstractScrollArea* scroll : in->findChildren<QAbstractScrollArea*>())
            if (scroll->isVisibleTo(in) && (!largest || scroll->height() > largest->height()))
                largest = scroll;
        return largest;
    }
};

TEST_F(Input, TheWheelScrollsEveryPageAndChangesNothing) {
    // The benchmark's hour picker shows while the daily run is on.
    BenchmarkEngine& benchmark = model().benchmark();
    const bool daily = benchmark.dailyEnabled();
    // Switched on before any page is turned over, so that it is already part of the first snapshot
    // and doesn't read as a change made by the wheel.
    benchmark.setDailyEnabled(true);
    for (const SidebarLogic::Row& row : panels()) {
        ASSERT_TRUE(show(row.panel));
        QAbstractScrollArea* scroll = largestScroll(view().detailView());
        ASSERT_TRUE(scroll) << row.title.toStdString();
        turnOver({row.title, &window(), scroll});
    }
    benchmark.setDailyEnabled(daily);

    model().setShowOnboarding(true);
    ASSERT_TRUE(AppBoot::settle([] { return view().onboardingSheet()->content() != nullptr; }));
    auto* wizard = qobject_cast<OnboardingView*>(view().onboardingSheet()->content());
    ASSERT_TRUE(wizard);
    QDialog* sheet = view().onboardingSheet()->sheet();
    // lastStep is itself a step, so the bound is inclusive. A step without a scroll area has
    // nothing to turn and is passed over.
    for (int step = 0; step <= OnboardingView::lastStep; ++step) {
        wizard->setStep(step);
        ASSERT_TRUE(AppBoot::settle());
        if (QAbstractScrollArea* scroll = largestScroll(sheet))
            turnOver({QStringLiteral("wizard step %1").arg(step), sheet, scroll});
    }
    model().setShowOnboarding(false);
    ASSERT_TRUE(AppBoot::settle());

    // A scan that found many changes.
    TweakEngine& engine = model().engine();
    ScanSummary summary{qint64(engine.tweaks().size()), 30, 0, {}};
    // Up to 30 changes, fewer if the catalog is shorter, so that the list in the sheet has rows to
    // scroll through.
    for (qsizetype i = 0; i < 30 && i < engine.tweaks().size(); ++i)
        summary.changes << ScanChange{engine.tweaks()[i].key, engine.tweaks()[i].title,
                                      TweakState::notApplied, TweakState::applied};
    // Setting a summary is what brings the sheet up, and clearing it further down takes it away
    // again. The content is waited for because it is read right after.
    engine.setScanSummary(summary);
    ASSERT_TRUE(AppBoot::settle([] { return view().scanSheet()->content() != nullptr; }));
    auto* scan = qobject_cast<ScanSheet*>(view().scanSheet()->content());
    ASSERT_TRUE(scan && scan->changesScroll());
    turnOver({QStringLiteral("scan sheet"), view().scanSheet()->sheet(), scan->changesScroll()});
    engine.setScanSummary(std::nullopt);
    ASSERT_TRUE(AppBoot::settle());
}

TEST_F(Input, AClickOnAnyButtonLeavesTheFocusOutOfSearch) {
    for (const SidebarLogic::Row& row : panels()) {
        const Panel& panel = row.panel;
        ASSERT_TRUE(show(panel));
        const QString& name = row.title;
        // Each kind of button once: its text, its class and the classes it stands in; buttons of
        // one class side by side (the presets) are one kind.
        const auto kind = [](QAbstractButton* button) {
            QString k;
            int alike = 0;
            for (QObject* sibling : button->parent()->children())
                alike += sibling->metaObject() == button->metaObject();
            // The count includes the button itself, so 1 means it has no sibling of its class and
            // its text tells it apart. Three presets in one row count 3, leave the text out and
            // share one class path, so just the first of them is clicked.
            if (alike == 1) k = button->text();
            for (QObject* o = button; o && o != view().detailView(); o = o->parent())
                k += QLatin1Char('/') + QLatin1String(o->metaObject()->className());
            return k;
        };
        QStringList seen;
        // The buttons are gathered before the first click, and a click can rebuild the panel and
        // delete them. QPointer turns null then, and the loop below skips such a button.
        QList<QPointer<QAbstractButton>> buttons;
        // A benchmark run measures the machine for seconds; its button is like the others.
        auto* benchmark = qobject_cast<BenchmarkView*>(view().detailView());
        for (QAbstractButton* button : view().detailView()->findChildren<QAbstractButton*>()) {
            const QString k = kind(button);
            if (seen.contains(k) || (benchmark && button == benchmark->runButton())) continue;
            seen << k;
            buttons << button;
        }
        for (const QPointer<QAbstractButton>& button : buttons) {
            if (!button || !button->isVisibleTo(&window()) || !button->isEnabled()) continue;
            // Worked out before the click, while the button and its parents are sure to exist.
            const std::string what = (name + QLatin1Char(' ') + kind(button)).toStdString();
            SCOPED_TRACE(what);
            if (auto* page = view().detailView()->findChild<QScrollArea*>())
                page->ensureWidgetVisible(button);
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_NE(QApplication::focusWidget(), button.data());
            // A confirmation is answered Cancel.
            QCoreApplication::processEvents();
            // Pending events run first so that a dialog the click asked for is already visible.
            // Cancel keeps the confirmed action from going ahead and frees the window for the next
            // button.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<ConfirmDialog*>(top); dialog && dialog->isVisible())
                    dialog->cancelButton()->click();
            ASSERT_TRUE(AppBoot::settle({}, AppBoot::Wait::idle, 60000));
            // A click can leave the window without a detail view, and the checks below need one to
            // compare against.
            if (!view().detailView()) {
                ASSERT_TRUE(show(panel));
            }

            EXPECT_NE(QApplication::focusWidget(), searchEdit());
            EXPECT_FALSE(model().searchActive());
            QWidget* shown = view().detailView();
            // A plain letter typed after the click must not land in the search field or start a
            // search, which would replace the panel. The key goes to the window when no widget has
            // the focus.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window(), Qt::Key_R);
            QCoreApplication::processEvents();
            EXPECT_EQ(model().searchQuery(), QString());
            EXPECT_FALSE(model().isSearching());
            EXPECT_EQ(view().detailView(), shown);
            model().clearSearch();
            model().engine().setLastMessage(std::nullopt);
            // Comparing the view's address as well as the panel catches a detail view that was
            // replaced while the panel stayed the same. The next button then starts from the right
            // panel again.
            if (view().detailView() != shown || model().panel() != panel) {
                ASSERT_TRUE(show(panel));
            }
        }
    }
}

TEST_F(Input, EveryTabStopOfEveryPanelShowsItsRingAtTheSmallestWindow) {
    window().resize(880, 620);
    for (const SidebarLogic::Row& row : panels()) {
        ASSERT_TRUE(show(row.panel));
        SCOPED_TRACE(row.title.toStdString());
        QWidget* detail = view().detailView();
        // The detail view may be the scroll area itself or may hold one. Either way it serves as
        // the place the focus starts from and is parked at while a control is drawn without its
        // ring.
        QWidget* page = qobject_cast<QScrollArea*>(detail);
        if (!page) page = detail->findChild<QScrollArea*>();
        ASSERT_TRUE(page);
        page->setFocus();
        // What the window shows around a control, room for its ring included.
        const auto around = [&](QWidget* control) {
            QCoreApplication::processEvents();
            // Six pixels more on each side: a control of 40 by 20 at 100,50 is grabbed as 52 by 32
            // at 94,44. The grab is taken from the whole window, so a ring that is cut off by a
            // parent or scrolled out of view is missing from the image as well.
            const QRect r(control->mapTo(&window(), QPoint(-6, -6)), control->size() + QSize(12, 12));
            return window().grab(r).toImage();
        };
        int stops = 0;
        // Twelve stops bound the walk on long panels. It ends sooner when Tab leads out of the
        // detail view.
        for (; stops < 12; ++stops) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* control = QApplication::focusWidget();
            if (!control || !detail->isAncestorOf(control)) break;
            SCOPED_TRACE(control->metaObject()->className());
            EXPECT_EQ(FocusRing::shownAround(), control);
            const QImage ringed = around(control);
            // The same spot is grabbed again without the focus. If the two images are equal, the
            // ring was never visible to the user, even though FocusRing names the control.
            page->setFocus();
            EXPECT_NE(around(control), ringed);
            // The focus returns to the control so that the next Tab goes on from there and not
            // from the start of the page.
            control->setFocus(Qt::TabFocusReason);
        }
        // Without this a panel whose first Tab already leaves the detail would pass with nothing
        // checked.
        EXPECT_GE(stops, 1);
    }
    window().resize(defaultWindowSize(std::nullopt).toSize());
}

TEST_F(Input, EveryStatusSentenceOfTheCatalogIsAOneLineToast) {
    Toast* toast = view().toast();
    TweakEngine& engine = model().engine();
    engine.setLastMessage(QStringLiteral("Cancelled."));
    QCoreApplication::processEvents();
    // A short sentence gives the height of a single line, so no pixel height is written into the
    // test. Any sentence that wraps makes the capsule taller than this.
    const int oneLine = toast->capsule().height();
    // Leaves 21 pixels free on each side, so a window 1000 wide allows a capsule of 958.
    const int widest = window().width() - 2 * 21;
    for (const Tweak& tweak : engine.tweaks()) {
        const QString title = tweak.title;
        for (const QString& sentence :
             {title + QStringLiteral(" applied."), title + QStringLiteral(" reverted."),
              title + QStringLiteral(" isn't available on this Mac (SIP is enabled)."),
              QStringLiteral("Couldn't apply ") + title + QStringLiteral(". System reported no change."),
              QStringLiteral("Couldn't revert ") + title + QStringLiteral(". System reported no change."),
              TweakRowLogic::sipSentence(title)}) {
            engine.setLastMessage(sentence);
            // The toast is measured after the pending events have run, so that it shows the new
            // sentence and not the one before.
            QCoreApplication::processEvents();
            EXPECT_EQ(toast->capsule().height(), oneLine) << sentence.toStdString();
            EXPECT_LE(toast->capsule().width(), widest) << sentence.toStdString();
        }
    }
    engine.setLastMessage(std::nullopt);
}

TEST_F(Input, EveryPanelFitsAtEveryWindowSizeAndSidebarWidth) {
    const QSize shown = window().size();
    const QList<int> sizes = view().splitter()->sizes();
    // Three window sizes with the sidebar at its narrowest and its widest make six layouts, and
    // the panels are all shown in each of them.
    for (const QSize size : {QSize(880, 620), QSize(880, 900), QSize(1200, 800)}) {
        for (const int sidebar : {SidebarView::minimumColumnWidth, SidebarView::maximumColumnWidth}) {
            const std::string where = QStringLiteral("%1 x %2, sidebar %3")
                                          .arg(size.width())
                                          .arg(size.height())
                                          .arg(sidebar)
                                          .toStdString();
            ASSERT_TRUE(place(size, sidebar)) << where;
            // place() also succeeds when the splitter holds the sidebar at another width, so the
            // width is checked here before the panels are judged by it.
            EXPECT_EQ(view().sidebar()->width(), sidebar) << where;
            for (const SidebarLogic::Row& row : panels()) {
                ASSERT_TRUE(show(row.panel));
                // Comparing with an empty list, and not just its length, makes a failure print the
                // name of each cut widget and by how much it is cut.
                EXPECT_EQ(cuts(), QStringList()) << row.title.toStdString() << " at " << where;
            }
        }
    }
    // The window goes first, because the saved splitter sizes belong to its earlier width.
    window().resize(shown);
    view().splitter()->setSizes(sizes);
}

} // namespace
