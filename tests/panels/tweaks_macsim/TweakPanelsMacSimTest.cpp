// The tweak panels in the main window over the real catalog, run against the simulated Mac.
#include "support/MacSim.h"
#include "support/TestSupport.h"

#include "app/AppModel.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MainWindowView.h"
#include "app/shell/SheetPresenter.h"
#include "app/shell/Toast.h"
#include "core/Defaults.h"
#include "panels/tweaks/ActionsView.h"
#include "panels/tweaks/ScanSheet.h"
#include "panels/tweaks/TweakListView.h"
#include "panels/tweaks/TweakRow.h"
#include "ui/ConfirmDialog.h"
#include "ui/KeyedClearTimer.h"
#include "ui/Pill.h"
#include "ui/TextLabel.h"
#include "ui/ToggleSwitch.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// One booted model and window for every test: boot reads the whole catalog.
class TweakPanelsMacSim : public MacSimTest {
protected:
    static inline ManualWaitClock* clock = nullptr; // the toast stays until the test has read it
    // Built by the first SetUp and kept for the whole suite, so engine state and the panel last
    // shown carry over from one test to the next.
    static inline AppModel* model = nullptr;
    static inline MainWindow* window = nullptr;

    void SetUp() override {
        MacSimTest::SetUp();
        if (!model) {
            // Written before AppModel exists, so the flag is already in place when the model is
            // built and booted.
            Defaults::standard().setBool(QStringLiteral("didOnboard"), true);
            clock = new ManualWaitClock;
            model = new AppModel;
            ASSERT_TRUE(await(model->bootChain(), 60000));
            window = new MainWindow(*model, MainWindowView::Options{2600ms, clock});
            window->show();
            QCoreApplication::processEvents();
            MacSim::reset(); // boot's reads are not the tests'
        }
        // Tests poll for a message, and one left by the previous test would end their wait before
        // their own action had finished.
        model->engine().setLastMessage(std::nullopt);
    }
    // The answerer is global to the process; clearing it keeps one test's canned answer from
    // confirming a dialog in another.
    void TearDown() override { ConfirmDialog::setAnswerer({}); }
    // Deletes in reverse order of construction, because the window was given both the model and
    // the clock.
    static void TearDownTestSuite() {
        delete window;
        delete model;
        delete clock;
    }
    MainWindowView& view() { return *window->view(); }
    // Switches the panel and reads the detail view straight afterwards, with no event processing
    // in between. The result is null when that view is not a View, so callers assert it before
    // use.
    template <typename View> View* show(const Panel& panel) {
        model->setPanel(panel);
        return qobject_cast<View*>(view().detailView());
    }
    std::optional<QString> toast() { return view().toast()->message(); }
    static int callsOf(const QString& tool) { return int(MacSim::calls(tool).size()); }
};

TEST_F(TweakPanelsMacSim, RebuildSpotlightIndexRunsOnceAsRootOnlyWhenConfirmed) {
    auto* actions = show<ActionsView>(Panel::actions());
    ASSERT_TRUE(actions);
    ActionCard* card = actions->row(QStringLiteral("reindex-spotlight"));
    ASSERT_TRUE(card);

    // Replies in place of a person at the dialog and checks the title on the way. This first
    // answer cancels, so the press must lead to no run.
    ConfirmDialog::setAnswerer([](const ConfirmDialog::Request& request) {
        EXPECT_EQ(request.title, QStringLiteral("Run Rebuild Spotlight Index?"));
        return ConfirmDialog::Answer::cancel;
    });
    card->runButton()->click();
    ASSERT_TRUE(awaitCondition([&] { return !actions->confirming().has_value(); }, 10000));
    // Something that must not happen cannot be awaited. Twenty passes of at most 5 ms each give a
    // run started by mistake the chance to show up before the checks.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(callsOf(QStringLiteral("mdutil")), 0);
    EXPECT_TRUE(model->engine().busy().isEmpty());

    ConfirmDialog::setAnswerer([](const ConfirmDialog::Request&) { return ConfirmDialog::Answer::confirm; });
    card->runButton()->click();
    ASSERT_TRUE(
        awaitCondition([&] { return toast() == QStringLiteral("Rebuild Spotlight Index — done."); }, 60000));
    // The log still covers the cancelled press, so exactly one call shows both that cancelling ran
    // nothing and that confirming ran the tool once.
    const std::vector<FakeCall> calls = MacSim::calls(QStringLiteral("mdutil"));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].arguments, (QStringList{QStringLiteral("-E"), QStringLiteral("/")}));
    EXPECT_TRUE(calls[0].asRoot);
    // The run button has to come back as the card's trailing control once the run is over, or the
    // action could not be started again.
    ASSERT_TRUE(awaitCondition([&] { return card->trailingControl() == card->runButton(); }, 10000));
}

TEST_F(TweakPanelsMacSim, CreateWritesTheRevertScriptAtEachPress) {
    const QString script = QDir::homePath() + QStringLiteral("/Documents/zenlar_Revert.sh");
    QDir().mkpath(QDir::homePath() + QStringLiteral("/Documents"));
    auto* actions = show<ActionsView>(Panel::actions());
    ASSERT_TRUE(actions);
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        // With the old file gone, the second press passes only if it writes the script anew.
        QFile::remove(script);
        // Both presses give the same text, so without this the second wait would end at once on
        // the first press's message.
        model->engine().setLastMessage(std::nullopt);
        actions->createButton()->click();
        // Saving the script asks for no confirmation, so no dialog may hang under the view after
        // the click.
        EXPECT_FALSE(actions->findChild<ConfirmDialog*>());
        ASSERT_TRUE(awaitCondition([&] { return toast().has_value(); }, 30000));
        EXPECT_EQ(*toast(), QStringLiteral("Emergency revert script saved to ~/Documents/zenlar_Revert.sh"));
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll().startsWith("#!"));
    }
}

TEST_F(TweakPanelsMacSim, AReportingScanShowsItsProgressThenTheStockProfilesCounts) {
    // Every defaults read waits, so the scan stands part-way while the sheet is looked at.
    MacSim::hold(QStringLiteral("defaults"));
    QFuture<void> scan = model->engine().refreshAll(true);
    QCoreApplication::processEvents();
    ASSERT_TRUE(view().scanSheet()->sheet());
    auto* sheet = qobject_cast<ScanSheet*>(view().scanSheet()->content());
    ASSERT_TRUE(sheet);
    // At least one check must be finished, so that the count under test is truly part-way and not
    // still zero.
    ASSERT_TRUE(awaitCondition(
        [&] { return model->engine().scanProgress() && model->engine().scanProgress()->done > 0; }, 30000));
    // Reads still arrive while the held ones wait: look once the sheet has caught up.
    ScanProgress progress;
    // The snapshot is taken in the same poll that compares it with the label. The checks below use
    // that copy, since asking the engine again could return a later count than the one on screen.
    ASSERT_TRUE(awaitCondition(
        [&] {
            progress = model->engine().scanProgress().value_or(ScanProgress{});
            return sheet->countLabel()->fullText() == ScanSheetLogic::countLine(progress);
        },
        10000));
    EXPECT_EQ(sheet->mode(), ScanSheetLogic::Mode::scanning);
    EXPECT_EQ(progress.total, 51);
    EXPECT_LT(progress.done, 51);
    EXPECT_EQ(sheet->countLabel()->fullText(), QString::number(progress.done) + QStringLiteral(" / 51"));
    EXPECT_EQ(sheet->countLabel()->shownText(), sheet->countLabel()->fullText()) << "never cut";
    EXPECT_EQ(sheet->currentLabel()->fullText(),
              QStringLiteral("Checking ") + progress.current + QStringLiteral("…"));

    // Must come before the wait on the scan, which cannot finish while its defaults reads are
    // held.
    MacSim::release(QStringLiteral("defaults"));
    ASSERT_TRUE(await(scan, 60000));
    ASSERT_TRUE(awaitCondition([&] { return sheet->mode() == ScanSheetLogic::Mode::done; }, 10000));
    const ScanSummary& summary = *model->engine().scanSummary();
    EXPECT_EQ(summary.checked, 51);
    EXPECT_EQ(sheet->summaryLabel()->fullText(), QStringLiteral("51 tweaks checked against the live system"));
    const QList<QWidget*> chips = sheet->statChips();
    ASSERT_EQ(chips.size(), 3);
    // The first text label inside a chip carries its number.
    const auto value = [](QWidget* chip) { return chip->findChildren<TextLabel*>().value(0)->fullText(); };
    EXPECT_EQ(value(chips[0]), QString::number(summary.applied));
    // The middle chip is what remains after the other two: with 51 checked, 10 applied and 5
    // unavailable it would read 36.
    EXPECT_EQ(value(chips[1]), QString::number(summary.checked - summary.applied - summary.unavailable));
    EXPECT_EQ(value(chips[2]), QString::number(summary.unavailable));
    // The stock Mac of the laptop profile, read twice in a row: nothing changed in between.
    EXPECT_TRUE(summary.changes.isEmpty());
    // With no changes to list, the sheet builds no scroll area for them.
    EXPECT_EQ(sheet->changesScroll(), nullptr);

    // Closing empties the presenter once events have run; the sheet pointer must not be used after
    // this.
    sheet->doneButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(view().scanSheet()->sheet(), nullptr);
}

TEST_F(TweakPanelsMacSim, SwitchingAUserTweakOnRunsItsToolAndTheRowReadsApplied) {
    const QString key = QStringLiteral("disable-app-nap");
    auto* list = show<TweakListView>(Panel::category(TweakCategory::performance));
    ASSERT_TRUE(list);
    TweakRow* row = nullptr;
    for (TweakRow* candidate : list->rows())
        if (candidate->tweak().key == key) row = candidate;
    ASSERT_TRUE(row);
    // The click flips the switch, so the tweak has to start out not applied for it to mean
    // switching on.
    ASSERT_EQ(row->state(), TweakState::notApplied);
    EXPECT_FALSE(row->toggle()->isOn());

    QTest::mouseClick(row->toggle(), Qt::LeftButton);
    // The engine's state and the row's switch are awaited one after the other, because the row may
    // follow the engine a little later.
    ASSERT_TRUE(awaitCondition([&] { return model->engine().stateOf(key) == TweakState::applied; }, 30000));
    ASSERT_TRUE(awaitCondition([&] { return row->toggle()->isOn(); }, 10000));
    EXPECT_EQ(row->pills().first()->text(), QStringLiteral("Applied"));
    // The tool is also called for reads, so the write is searched for among all its calls instead
    // of being expected at a fixed place.
    bool wrote = false;
    for (const QStringList& args : MacSim::argumentsOf(QStringLiteral("defaults")))
        wrote = wrote || args == QStringList{"write", "-g", "NSAppSleepDisabled", "-bool", "YES"};
    EXPECT_TRUE(wrote);
    EXPECT_EQ(MacSim::promptCount(), 0) << "a user tweak asks for no password";
}

} // namespace
