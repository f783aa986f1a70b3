// The menu window's content offscreen over a real engine whose fixture commands keep their
// state in files, held open on a FIFO where a test needs a command in flight.
#include "support/TweakEngineFixture.h"

#include "app/AppModel.h"
#include "app/FakeParts.h"
#include "app/menu/MenuLogic.h"
#include "app/menu/MenuMetrics.h"
#include "app/menu/MenuView.h"
#include "app/menu/MenuWindow.h"
#include "platform/AppActivatorFake.h"
#include "platform/GpuStatsFake.h"
#include "platform/HostStatsFake.h"
#include "platform/NetCountersFake.h"
#include "platform/ThermalStateSourceFake.h"
#include "ui/BetaWarningDialog.h"
#include "ui/Disclosure.h"
#include "ui/FocusRing.h"
#include "ui/KeyedClearTimer.h"
#include "ui/RollingText.h"
#include "ui/Spinner.h"
#include "ui/SymbolView.h"
#include "ui/TextLabel.h"
#include "ui/ToggleSwitch.h"

#include <QApplication>
#include <QTest>
#include <algorithm>

using namespace std::chrono_literals;

namespace {

// Drives the menu window with clicks and key presses over a real engine and judges the outcome by
// the files that the tweaks' commands write. A test describes its tweaks and writes their starting
// states, then make() boots the model and builds the hidden window, and open() shows it. Commands
// finish in their own time and the view follows the engine a turn or more later, so tests wait on
// a condition or call settle() before they read widgets. The status line's waits run on a clock
// that moves only when a test advances it.
class MenuViewTest : public TweakEngineFixture {
protected:
    HostStatsFake host;
    NetCountersFake net;
    GpuStatsFake gpu;
    ThermalStateSourceFake thermal;
    // Members are destroyed in reverse order: the window goes before the model it refers to, and
    // both go before this clock and the fakes whose addresses they were given.
    ManualWaitClock clock;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<MenuWindow> window;

    // The model over these tweaks with the menu window made hidden, as at launch.
    void make(const QList<Tweak>& tweaks, const QStringList& favorites,
              const QList<SystemAction>& actions = {}) {
        AppModel::Parts parts = withoutCommands({});
        parts.engine = environment(tweaks, actions, Presets::all());
        // Copies the value as it is now, so a test has to set hardware before it calls make().
        parts.engine.hardware = [h = hardware] { return h; };
        SystemMetrics::Environment sources;
        sources.host = &host;
        sources.net = &net;
        sources.gpu = &gpu;
        sources.thermal = &thermal;
        sources.clock = [] { return QDateTime::currentDateTimeUtc(); };
        sources.memTotalBytes = 1000;
        parts.metrics = sources;
        model = std::make_unique<AppModel>(std::move(parts));
        ASSERT_TRUE(await(model->bootChain()));
        model->engine().setFavorites(QSet<QString>(favorites.begin(), favorites.end()));
        // The status line's wait is five seconds of the manual clock, so no test sits through it
        // in real time.
        window = std::make_unique<MenuWindow>(*model, false, MenuView::Options{5000ms, &clock});
        window->setAttribute(Qt::WA_DontShowOnScreen);
    }
    void open() {
        window->openAt(QRect(1000, 0, 24, 24));
        settle();
    }
    MenuView& view() const { return *window->view(); }
    MacHardware hardware{true, true}; // what the Mac of make() has
    TweakEngine& engine() const { return model->engine(); }
    // The second turn handles what the first one posted.
    static void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // apply counts its runs in "<key>.applies" before writing ON.
    Tweak counted(const QString& key, const QString& title) const {
        Tweak t = stateTweak(key, title);
        // Appending adds one line for each run, so repeated runs can be counted even when they
        // leave the same state behind.
        t.applyCommand = QStringLiteral("print x >> ") + quoted(key + QStringLiteral(".applies")) +
                         QStringLiteral("; ") + t.applyCommand;
        return t;
    }
    // Counts the line ends written by counted() tweaks; a file that does not exist means the
    // command has not run.
    int applies(const QString& key) const {
        QFile f(file(key + QStringLiteral(".applies")));
        return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) : 0;
    }
};

TEST_F(MenuViewTest, ABatchHoldsItsThreeRowsWhileTheSwitchesStayLive) {
    const QString fifo = makeFifo(QStringLiteral("batch"));
    Tweak held = stateTweak(QStringLiteral("rec"), QStringLiteral("Recommended"));
    held.recommended = true;
    // The hold comes first, so the command waits on the FIFO before it writes ON and the batch
    // stays in flight until release().
    held.applyCommand = holdOn(fifo) + held.applyCommand;
    const Tweak fav = stateTweak(QStringLiteral("fav"), QStringLiteral("Favourite"));
    // Written before make(), so the engine finds both tweaks off when it boots.
    writeState(held.key, "OFF");
    writeState(fav.key, "OFF");
    make({held, fav}, {fav.key});
    open();
    EXPECT_FALSE(view().emptyHint()->isVisible());
    ASSERT_EQ(view().favoriteRows().size(), 1);
    // The third tile counts applied tweaks: 0 here, and 2 at the end, one from the batch and one
    // from the switch.
    EXPECT_EQ(view().metricsBlock()->tileValues()[2]->text(), QStringLiteral("0"));

    QTest::mouseClick(view().recommendedButton(), Qt::LeftButton);
    QList<MenuButton*> batchRows = view().presetButtons();
    batchRows << view().recommendedButton();
    // The rows follow the engine a turn or more after it.
    const auto rowsEnabled = [&](bool enabled) {
        settle();
        return std::all_of(batchRows.begin(), batchRows.end(),
                           [&](const MenuButton* row) { return row->isEnabled() == enabled; });
    };
    // The engine's flag alone is not enough, since the batch can be running before the rows have
    // been redrawn as disabled.
    ASSERT_TRUE(awaitCondition([&] { return engine().batchRunning() && rowsEnabled(false); }));
    ASSERT_EQ(batchRows.size(), 3);
    for (MenuButton* row : batchRows) {
        EXPECT_FALSE(row->isEnabled()) << row->title().toStdString();
        EXPECT_TRUE(row->spinner()->isVisibleTo(row)) << row->title().toStdString();
    }
    ToggleSwitch* toggle = view().favoriteSwitch(fav.key);
    ASSERT_TRUE(toggle);
    EXPECT_TRUE(toggle->isEnabled());
    QTest::mouseClick(toggle, Qt::LeftButton);
    // The batch is still held on the FIFO here, so ON in this file shows that the switch did not
    // wait for it.
    ASSERT_TRUE(awaitCondition([&] { return readState(fav.key) == "ON"; }))
        << "a switch works during the batch";

    release(fifo);
    // The batch flag, the busy set and the rows can each change at a different moment, so the end
    // is reached only when all three agree.
    ASSERT_TRUE(awaitCondition(
        [&] { return !engine().batchRunning() && engine().busy().isEmpty() && rowsEnabled(true); }));
    for (MenuButton* row : batchRows) {
        EXPECT_TRUE(row->isEnabled()) << row->title().toStdString();
        EXPECT_FALSE(row->spinner()->isVisibleTo(row)) << row->title().toStdString();
    }
    EXPECT_EQ(view().metricsBlock()->tileValues()[2]->text(), QStringLiteral("2"));
    EXPECT_TRUE(view().favoriteSwitch(fav.key)->isOn());
}

// Two clicks delivered in one turn of the event loop, as a quick double click can be, start
// one batch: the first disables the rows before the second reaches them.
TEST_F(MenuViewTest, ADoubleClickOnABatchRowStartsOneBatch) {
    Tweak t = counted(QStringLiteral("t"), QStringLiteral("T"));
    // Being recommended and tagged for security, this tweak is picked by both rows, and the same
    // steps can test each of them.
    t.recommended = true;
    t.tags = {TweakTag::security}; // picked by "Hardened Security"
    make({t}, {});
    open();
    // The preset row is hidden until its group is opened.
    QTest::mouseClick(view().presetsGroup()->header(), Qt::LeftButton);
    const QList<MenuButton*> rows{view().recommendedButton(), view().presetButtons().first()};
    for (MenuButton* row : rows) {
        SCOPED_TRACE(row->title().toStdString());
        // The previous round left the tweak on. The file is reset and then read again, so the
        // engine knows it is off before the next batch.
        writeState(t.key, "OFF");
        ASSERT_TRUE(await(engine().refresh(t)));
        // Cleared so that the next message marks the end of this batch and not of the one before.
        engine().setLastMessage(std::nullopt);
        // The file keeps the runs of earlier rounds, so each round is measured by its difference.
        const int before = applies(t.key);
        ASSERT_TRUE(row->isVisible() && row->isEnabled());
        QTest::mouseClick(row, Qt::LeftButton);
        QTest::mouseClick(row, Qt::LeftButton);
        ASSERT_TRUE(awaitCondition([&] {
            settle();
            return engine().lastMessage().has_value() && !engine().batchRunning() &&
                   engine().busy().isEmpty();
        }));
        EXPECT_EQ(applies(t.key) - before, 1);
        EXPECT_TRUE(row->isEnabled());
    }
}

TEST_F(MenuViewTest, AFavouriteForMissingHardwareSaysWhatIsMissing) {
    Tweak bar = stateTweak(QStringLiteral("bar"), QStringLiteral("Disable Touch Bar"));
    bar.needs = Hardware::touchBar;
    Tweak image = stateTweak(QStringLiteral("image"), QStringLiteral("Skip Hibernation Image"));
    image.needs = Hardware::battery;
    writeState(bar.key, "ON");
    writeState(image.key, "ON");
    // Value-initialised, so both hardware flags are false where the fixture's default has them
    // true.
    hardware = MacHardware{};
    make({bar, image}, {bar.key, image.key});
    open();
    for (const auto& [key, help] : {std::pair{bar.key, "Unavailable — this Mac has no Touch Bar."},
                                    std::pair{image.key, "Unavailable — this Mac has no battery."}}) {
        // An available favourite has a switch in this place, which would make the cast null.
        auto* sign = qobject_cast<SymbolView*>(view().favoriteTrailing(key));
        ASSERT_TRUE(sign) << key.toStdString();
        EXPECT_EQ(sign->toolTip(), QString::fromUtf8(help));
    }
    // Both state files say ON, but an unavailable tweak does not count as applied.
    EXPECT_EQ(engine().appliedCount(), 0);
}

TEST_F(MenuViewTest, BusyBeatsUnavailableAndUnavailableDoesNothing) {
    const QString fifo = makeFifo(QStringLiteral("hold"));
    Tweak locked = stateTweak(QStringLiteral("k"), QStringLiteral("Locked"));
    locked.sipRequired = true;
    sip = true; // protection on: the SIP-bound tweak is unavailable
    // Shares the key of the locked tweak. Busy is tracked by key, so running this action makes the
    // tweak's row busy although the tweak itself cannot be run.
    const SystemAction hold{QStringLiteral("k"),
                            QStringLiteral("Hold"),
                            QString(),
                            QStringLiteral("wind"),
                            Privilege::user,
                            holdOn(fifo) + QStringLiteral("true"),
                            false,
                            false};
    make({locked}, {locked.key}, {hold});
    open();
    ASSERT_EQ(engine().stateOf(locked.key), TweakState::unavailable);
    auto* sign = qobject_cast<SymbolView*>(view().favoriteTrailing(locked.key));
    ASSERT_TRUE(sign);
    EXPECT_EQ(sign->systemName(), QStringLiteral("nosign"));
    EXPECT_EQ(sign->toolTip(), MenuLogic::unavailableHelp());
    QTest::mouseClick(sign, Qt::LeftButton);
    settle();
    EXPECT_FALSE(engine().lastMessage().has_value());
    EXPECT_TRUE(engine().busy().isEmpty());
    // Nothing has written the file, so it still reads as empty.
    EXPECT_EQ(readState(locked.key), "");

    // The action blocks on the FIFO, which keeps the key busy while the spinner is looked for;
    // after the release the sign has to come back.
    QFuture<void> running = engine().run(hold);
    settle();
    EXPECT_TRUE(qobject_cast<Spinner*>(view().favoriteTrailing(locked.key)));
    release(fifo);
    ASSERT_TRUE(await(running));
    settle();
    EXPECT_TRUE(qobject_cast<SymbolView*>(view().favoriteTrailing(locked.key)));
}

TEST_F(MenuViewTest, OnlyBetaAsksAndTheWindowStaysOpenUnderTheAlert) {
    Tweak beta = counted(QStringLiteral("beta"), QStringLiteral("Beta One"));
    beta.isBeta = true;
    Tweak advanced = counted(QStringLiteral("adv"), QStringLiteral("Advanced One"));
    advanced.risk = Risk::advanced;
    writeState(beta.key, "OFF");
    writeState(advanced.key, "OFF");
    make({beta, advanced}, {beta.key, advanced.key});
    open();

    QTest::mouseClick(view().favoriteSwitch(beta.key), Qt::LeftButton);
    ASSERT_TRUE(view().betaAlertTweak().has_value());
    EXPECT_EQ(view().betaAlertTweak()->key, beta.key);
    // The switch goes on showing the real state while the question is open.
    EXPECT_FALSE(view().favoriteSwitch(beta.key)->isOn());
    BetaWarningDialog* alert = view().betaAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), BetaWarningDialog::title(QStringLiteral("Beta One")));
    // Losing the focus to its own alert does not close the menu window.
    QEvent deactivate(QEvent::WindowDeactivate);
    // Sent by hand, since offscreen the alert need not take the focus from the window.
    QCoreApplication::sendEvent(window.get(), &deactivate);
    EXPECT_TRUE(window->isVisible());
    QTest::mouseClick(view().favoriteSwitch(beta.key), Qt::LeftButton); // at most one pending
    EXPECT_EQ(window->findChildren<BetaWarningDialog*>().size(), 1);

    alert->cancelButton()->click();
    settle();
    EXPECT_FALSE(view().betaAlertTweak().has_value());
    EXPECT_TRUE(engine().busy().isEmpty());
    EXPECT_EQ(applies(beta.key), 0);

    QTest::mouseClick(view().favoriteSwitch(beta.key), Qt::LeftButton);
    ASSERT_TRUE(view().betaAlert());
    // The apply starts only from here, and the count below shows that one confirmation runs it
    // once.
    view().betaAlert()->confirmButton()->click();
    settle();
    EXPECT_FALSE(view().betaAlertTweak().has_value());
    ASSERT_TRUE(awaitCondition([&] { return readState(beta.key) == "ON" && engine().busy().isEmpty(); }));
    EXPECT_EQ(applies(beta.key), 1);

    // Advanced risk asks nothing here; switching a beta tweak off asks nothing either.
    QTest::mouseClick(view().favoriteSwitch(advanced.key), Qt::LeftButton);
    // The alert for the beta tweak was there directly after its click, so its absence can be
    // checked without waiting.
    EXPECT_FALSE(view().betaAlert());
    ASSERT_TRUE(awaitCondition([&] { return readState(advanced.key) == "ON" && engine().busy().isEmpty(); }));
    settle();
    // Checked first because the click's meaning depends on it: from off, the same click would
    // switch the beta tweak on and ask.
    ASSERT_TRUE(view().favoriteSwitch(beta.key)->isOn());
    QTest::mouseClick(view().favoriteSwitch(beta.key), Qt::LeftButton);
    EXPECT_FALSE(view().betaAlert());
    ASSERT_TRUE(awaitCondition([&] { return readState(beta.key) == "OFF" && engine().busy().isEmpty(); }));

    // A pending alert is dropped when the window closes.
    settle();
    QTest::mouseClick(view().favoriteSwitch(beta.key), Qt::LeftButton);
    ASSERT_TRUE(view().betaAlertTweak().has_value());
    // Hiding must discard the question without answering it, so the count stays at the one earlier
    // apply.
    window->hide();
    settle();
    EXPECT_FALSE(view().betaAlertTweak().has_value());
    EXPECT_EQ(applies(beta.key), 1);
}

TEST_F(MenuViewTest, StatusLineKeepsItsOwnWaitPerSentence) {
    make({}, {});
    open();
    EXPECT_TRUE(view().emptyHint()->isVisible());
    EXPECT_EQ(view().emptyHint()->fullText(),
              QStringLiteral("Pin tweaks with the star to control them here."));
    EXPECT_FALSE(view().statusLine()->isVisible());

    // The markup characters have to show as typed, which is why the label's format is checked as
    // well as its text.
    engine().setLastMessage(QStringLiteral("First <b>&</b> plain"));
    settle();
    EXPECT_TRUE(view().statusLine()->isVisible());
    EXPECT_EQ(view().statusText()->fullText(), QStringLiteral("First <b>&</b> plain"));
    EXPECT_EQ(view().statusText()->textFormat(), Qt::PlainText);
    clock.advance(3000ms);
    engine().setLastMessage(QStringLiteral("Second"));
    settle();
    // Six seconds have now passed since the first sentence, more than its five, but only three
    // since the second. Two more complete the second one's own wait.
    clock.advance(3000ms);
    EXPECT_EQ(engine().lastMessage(), std::optional<QString>(QStringLiteral("Second")))
        << "its own full wait";
    clock.advance(2000ms);
    EXPECT_FALSE(engine().lastMessage().has_value());
    settle();
    // The message is already gone, but the fade runs in real time, so it is awaited instead of
    // advanced.
    ASSERT_TRUE(awaitCondition([&] { return !view().statusLine()->isVisible(); })) << "it fades out";

    engine().setLastMessage(QStringLiteral("Third"));
    settle();
    window->hide();
    // Twice the full wait, so a wait that went on after the window closed would have cleared the
    // message.
    clock.advance(10000ms);
    EXPECT_EQ(engine().lastMessage(), std::optional<QString>(QStringLiteral("Third")))
        << "closing the window leaves the line for the main window";
}

TEST_F(MenuViewTest, ASentenceGivenAsTheLastWaitRunsOutStaysItsFullTime) {
    make({}, {});
    open();
    engine().setLastMessage(QStringLiteral("First"));
    settle();
    // One millisecond short of the five seconds.
    clock.advance(4999ms);
    // The next sentence comes in the turn the first one's wait runs out, before the view's
    // refresh has seen it.
    engine().setLastMessage(QStringLiteral("Second"));
    clock.advance(1ms);
    settle();
    // The wait that ran out belonged to the first sentence and may clear only that one.
    EXPECT_EQ(engine().lastMessage(), std::optional<QString>(QStringLiteral("Second")));
    EXPECT_EQ(view().statusText()->fullText(), QStringLiteral("Second"));
    // The second sentence's wait begins when the view sees it, in the settle() above, so it ends
    // after another 4999 + 1 ms.
    clock.advance(4999ms);
    EXPECT_EQ(engine().lastMessage(), std::optional<QString>(QStringLiteral("Second")));
    clock.advance(1ms);
    EXPECT_FALSE(engine().lastMessage().has_value());
}

TEST_F(MenuViewTest, PresetsGroupOpensOnItsTwoRowsAndStaysOpenAcrossClosing) {
    make({}, {});
    open();
    EXPECT_FALSE(view().securityPresetsExpanded());
    EXPECT_EQ(view().presetsGroup()->title(), QStringLiteral("Security & Network Presets"));
    EXPECT_FALSE(view().presetButtons().first()->isVisible());
    QTest::mouseClick(view().presetsGroup()->header(), Qt::LeftButton);
    EXPECT_TRUE(view().securityPresetsExpanded());
    QStringList shown;
    for (MenuButton* row : view().presetButtons()) {
        EXPECT_TRUE(row->isVisible());
        // A row's object name is its preset's id, which leads back to the text expected as its
        // tool tip.
        EXPECT_EQ(row->toolTip(), Presets::byId(row->objectName())->blurb);
        shown << row->title();
    }
    EXPECT_EQ(shown, QStringList({"Hardened Security", "Low-Latency Net"}));
    // QAbstractButton makes a shortcut from a single ampersand in its text, so a title such as
    // "Security & Network Presets" must not reach it unescaped.
    for (QAbstractButton* button : view().findChildren<QAbstractButton*>())
        EXPECT_TRUE(button->shortcut().isEmpty()) << button->text().toStdString();

    // The same window is hidden and opened again, so the open group is state that the view keeps.
    window->hide();
    open();
    EXPECT_TRUE(view().securityPresetsExpanded());
    EXPECT_TRUE(view().presetButtons().first()->isVisible());

    // "Open Zenlar" takes the activation road, which shows and raises "main".
    AppActivatorFake activator;
    // The fake lives on the stack, so it is taken out again right after the click, before it goes
    // out of scope.
    AppActivator::setCurrent(&activator);
    QTest::mouseClick(view().openButton(), Qt::LeftButton);
    AppActivator::setCurrent(nullptr);
    EXPECT_EQ(activator.calls.load(), 1);
    EXPECT_TRUE(engine().busy().isEmpty());
}

TEST_F(MenuViewTest, TabGoesThroughTheControlsInTheOrderTheyShow) {
    make({stateTweak(QStringLiteral("a"), QStringLiteral("Alpha")),
          stateTweak(QStringLiteral("b"), QStringLiteral("Beta")),
          stateTweak(QStringLiteral("c"), QStringLiteral("Gamma"))},
         {QStringLiteral("a"), QStringLiteral("b")});
    // As an ordinary window, which can be the active one offscreen.
    window = std::make_unique<MenuWindow>(*model, true, MenuView::Options{5000ms, &clock});
    window->show();
    settle();
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    // Keyboard focus belongs to the active window, so the Tab laps mean nothing until this one is
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 5000));
    // One lap of Tab from the window's own focus, each stop with its ring.
    const auto lap = [&] {
        // Starts with the focus on the view, so the first Tab lands on the first control, and ends
        // when that control comes round again. The limit of 20 stops a lap whose focus never
        // returns there.
        QList<QWidget*> stops;
        view().setFocus();
        QTest::keyClick(&view(), Qt::Key_Tab);
        QWidget* first = QApplication::focusWidget();
        do {
            stops << QApplication::focusWidget();
            EXPECT_EQ(FocusRing::shownAround(), stops.last()) << stops.size();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        } while (QApplication::focusWidget() != first && stops.size() < 20);
        return stops;
    };
    // Follows the engine's order of favourites, since the set they are given in has none.
    const auto switches = [&] {
        QList<QWidget*> shown;
        for (const Tweak& tweak : engine().favoriteTweaks())
            shown << view().favoriteSwitch(tweak.key);
        return shown;
    };
    // These follow the switches in every lap, and Quit comes last. The preset rows are missing
    // from the first lap because their group is closed.
    const QList<QWidget*> after = {view().openButton(), view().recommendedButton(),
                                   view().presetsGroup()->header()};
    EXPECT_EQ(lap(), switches() + after + QList<QWidget*>{view().quitButton()});

    // A favourite pinned later and the opened presets take their places too.
    engine().setFavorites({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // The new row must exist before the lap. It is created after the buttons below it, so creation
    // order alone would put its switch behind them.
    settle();
    ASSERT_EQ(view().favoriteRows().size(), 3);
    // Space on the focused header opens the group without the mouse, which puts the two preset
    // rows between the header and Quit.
    QTest::keyClick(view().presetsGroup()->header(), Qt::Key_Space);
    ASSERT_TRUE(view().securityPresetsExpanded());
    QList<QWidget*> presets;
    for (MenuButton* button : view().presetButtons())
        presets << button;
    EXPECT_EQ(lap(), switches() + after + presets + QList<QWidget*>{view().quitButton()});
}

} // namespace
