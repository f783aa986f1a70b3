// The process-priority panel over the real manager and the simulated Mac's pgrep, ps, renice
// and launchctl over the shared process table.
#include "managers/PriorityAgent.h"
#include "managers/PriorityCatalog.h"
#include "managers/priority_macsim/PrioritySim.h"
#include "panels/tools/priority/ProcessPriorityView.h"
#include "ui/Card.h"
#include "ui/ConfirmDialog.h"
#include "ui/Pill.h"
#include "ui/Spinner.h"
#include "ui/TextLabel.h"
#include "ui/ToggleSwitch.h"

#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <memory>

namespace {

// The path contains "com.docker", the pattern the agent's text is checked with below, so processes
// with this path count as the "docker" target.
const QString kDocker = QStringLiteral("/Applications/Docker.app/Contents/MacOS/com.docker.backend");
const QString kMedia =
    QStringLiteral("/System/Library/PrivateFrameworks/MediaAnalysis.framework/mediaanalysisd");

// Runs the real manager against a simulated process table and a temporary home. Views borrow the
// manager, and login agents are real files, so the home is set up before the manager and taken
// down after it.
class PriorityPanel : public PrioritySim {
protected:
    void SetUp() override {
        PrioritySim::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // the set-up would carry on over a broken simulation.
        if (HasFatalFailure()) return;
        home = std::make_unique<TemporaryHome>();
        manager = std::make_unique<PriorityManager>();
    }
    void TearDown() override {
        // Taken out first because some tests install an answerer that refers to their own local
        // variables, which are gone by now.
        ConfirmDialog::setAnswerer({});
        views.clear();
        // Whatever a test left running ends before its manager goes.
        awaitCondition([&] { return idle(); });
        manager.reset();
        home.reset();
    }

    // Four kinds of work count: the targets' refresh, the live list's refresh, and actions under
    // way in either of the two busy sets. Leaving one out would let a test check a state that is
    // still changing.
    bool idle() const {
        return !manager->refreshing() && !manager->refreshingLive() && manager->busy().isEmpty() &&
               manager->busyTargets().isEmpty();
    }
    // Waits until the manager is idle and the panel has drawn its state.
    bool settled() {
        // The result is kept and returned after the events have run, so the caller learns of a
        // timeout while the panel is still given its turn to draw.
        const bool done = awaitCondition([&] { return idle(); });
        for (int i = 0; i < 3; ++i) // the queued change, then the render it schedules
            QCoreApplication::processEvents();
        return done;
    }

    // `views` owns the panel, so the returned pointer is good only until views.clear().
    ProcessPriorityView* open() {
        views.push_back(std::make_unique<ProcessPriorityView>(*manager));
        ProcessPriorityView* view = views.back().get();
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->resize(900, 800);
        view->show();
        return view;
    }

    // Members are destroyed in reverse order, so even without TearDown the views would go before
    // the manager, and the manager before the home.
    std::unique_ptr<TemporaryHome> home;
    std::unique_ptr<PriorityManager> manager;
    std::vector<std::unique_ptr<ProcessPriorityView>> views;
};

// The index of the first call of `tool` whose arguments begin with `first`, in the order of all calls.
int firstCall(const QString& tool, const QString& first = {}) {
    const std::vector<FakeCall> all = MacSim::calls();
    // value(0) gives an empty string for a call without arguments, so such a call simply does not
    // match. With `first` left empty, any call of the tool matches.
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].tool == tool && (first.isEmpty() || all[i].arguments.value(0) == first)) return int(i);
    return -1;
}
int lastCall(const QString& tool) {
    const std::vector<FakeCall> all = MacSim::calls();
    // Counts from size() down to 1 and reads i - 1, because an unsigned index can't go below zero
    // to end the loop. With no calls at all the body never runs and the result is -1.
    for (size_t i = all.size(); i > 0; --i)
        if (all[i - 1].tool == tool) return int(i - 1);
    return -1;
}

} // namespace

TEST_F(PriorityPanel, TheShowRefreshesThenRefreshesTheLiveListEvenWhenLeftMeanwhile) {
    MacSim::setProcesses({row(1, QStringLiteral("/sbin/launchd"), 0, QStringLiteral("root")),
                          row(300, kDocker, 0, me(), kDocker, QStringLiteral("12.0"))});
    // Stops the targets' refresh at its first pgrep, so the panel can be closed before the live
    // list has been asked for.
    MacSim::hold(QStringLiteral("pgrep"));
    open();
    ASSERT_TRUE(awaitCondition([] { return MacSim::heldCount(QStringLiteral("pgrep")) > 0; }));
    ProcessPriorityView* view = views.back().get();
    ASSERT_TRUE(awaitCondition([&] { return !view->refreshButton()->isEnabled(); }));
    views.clear(); // left while the targets' refresh waits
    MacSim::release(QStringLiteral("pgrep"));
    // The live list can fill only if the second refresh runs with the panel gone. Waiting for idle
    // first could end too early, between the two refreshes.
    ASSERT_TRUE(awaitCondition([&] { return !manager->liveProcesses().isEmpty(); }));
    ASSERT_TRUE(settled());
    const int live = firstCall(QStringLiteral("ps"), QStringLiteral("-Ao"));
    ASSERT_GE(live, 0);
    // Both indexes count through the same list of calls, so this says that the last pgrep came
    // before the first "ps -Ao": the live list is read after the targets' lookups, not beside
    // them.
    EXPECT_LT(lastCall(QStringLiteral("pgrep")), live);
    EXPECT_EQ(manager->liveProcesses().first().id, 300);
}

// A target's count pill waits for a refresh that published: none while the first one runs,
// none after one whose pgrep failed, rather than "Not running".
TEST_F(PriorityPanel, TheCardsShowNoCountUntilARefreshHasPublished) {
    MacSim::setProcesses(
        {row(1, QStringLiteral("/sbin/launchd"), 0, QStringLiteral("root")), row(300, kDocker, 0)});
    // True only if the pill of every target in the catalog is hidden; one visible pill is enough
    // to fail.
    const auto pillsHidden = [](ProcessPriorityView* view) {
        for (const PriorityTarget& target : PriorityCatalog::targets())
            if (!view->card(target.id)->pill()->isHidden()) return false;
        return true;
    };
    // Makes pgrep fail, so the refresh ends without a result. The pills have to stay hidden, since
    // a failed lookup says nothing about what is running.
    MacSim::setKnob(QStringLiteral("die-pgrep"));
    ProcessPriorityView* view = open();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(pillsHidden(view));

    MacSim::clearKnob(QStringLiteral("die-pgrep"));
    // This refresh would succeed but is held halfway, so the checks see the time between its start
    // and its result.
    MacSim::hold(QStringLiteral("pgrep"));
    QTest::mouseClick(view->refreshButton(), Qt::LeftButton);
    ASSERT_TRUE(awaitCondition([] { return MacSim::heldCount(QStringLiteral("pgrep")) > 0; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(pillsHidden(view));

    MacSim::release(QStringLiteral("pgrep"));
    ASSERT_TRUE(settled());
    PriorityTargetCard* docker = view->card(QStringLiteral("docker"));
    EXPECT_FALSE(docker->pill()->isHidden());
    EXPECT_EQ(docker->pill()->text(), QStringLiteral("1 running · nice 0"));
    // Firefox has no row in the table. After a refresh that worked, that absence is a real answer,
    // and the pill may say so.
    PriorityTargetCard* firefox = view->card(QStringLiteral("firefox"));
    EXPECT_FALSE(firefox->pill()->isHidden());
    EXPECT_EQ(firefox->pill()->text(), QStringLiteral("Not running"));
}

TEST_F(PriorityPanel, TargetsStartAtTheirNiceAndBoostReachesTheSuggestion) {
    // Two rows with the same path and different pids: the target must count both, and a boost must
    // reach both.
    MacSim::setProcesses({row(1, QStringLiteral("/sbin/launchd"), 0, QStringLiteral("root")),
                          row(300, kDocker, 0), row(301, kDocker, 0)});
    ProcessPriorityView* view = open();
    ASSERT_TRUE(settled());

    PriorityTargetCard* firefox = view->card(QStringLiteral("firefox"));
    EXPECT_EQ(firefox->pill()->text(), QStringLiteral("Not running"));
    // With no process there is no nice to start from, so the slider stands at the suggested -5,
    // and the command line shows the same value.
    EXPECT_EQ(firefox->slider()->value(), -5);
    EXPECT_EQ(firefox->commandLabel()->fullText(),
              QStringLiteral("renice -5 -p $(pgrep -f \"Firefox.app\")"));
    EXPECT_FALSE(firefox->button()->isHidden());

    PriorityTargetCard* docker = view->card(QStringLiteral("docker"));
    EXPECT_EQ(docker->pill()->text(), QStringLiteral("2 running · nice 0"));
    EXPECT_EQ(docker->slider()->value(), 0); // its nice, not the suggestion
    // Pressed twice because the suggestion is a value to reach and not a step: the second press
    // must leave both processes at -5 and not take them to -10.
    for (int round = 0; round < 2; ++round) {
        docker->button()->click();
        ASSERT_TRUE(settled());
        EXPECT_EQ(niceOf(300), -5) << round;
        EXPECT_EQ(niceOf(301), -5) << round;
    }
    // The pill and the slider follow the new nice after the boost without a click on Refresh.
    EXPECT_EQ(docker->pill()->text(), QStringLiteral("2 running · nice -5"));
    EXPECT_EQ(docker->slider()->value(), -5);
}

TEST_F(PriorityPanel, ApplyAtLoginWritesTheChosenNiceAndFollowsTheFile) {
    MacSim::setProcesses({row(1, QStringLiteral("/sbin/launchd"), 0, QStringLiteral("root")),
                          row(300, kDocker, 0), row(400, kMedia, 0)});
    ProcessPriorityView* view = open();
    ASSERT_TRUE(settled());
    PriorityTargetCard* docker = view->card(QStringLiteral("docker"));
    const QString path = manager->plistPath(QStringLiteral("docker"));

    docker->slider()->setValue(7); // as a drag or a key would
    EXPECT_EQ(docker->chosenLabel()->fullText(), QStringLiteral("7"));
    QTest::mouseClick(docker->loginSwitch(), Qt::LeftButton);
    ASSERT_TRUE(settled());
    // The file is compared in full with the agent text for nice 7, the value on the slider when
    // the switch was pressed, and not the process's own 0.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              PriorityAgent::agentPlistText(QStringLiteral("docker"), QStringLiteral("com.docker"), 7));
    file.close();
    EXPECT_TRUE(docker->loginSwitch()->isOn());

    // Moving the slider while the switch is on must not rewrite the agent: the file is read again
    // and still holds 7, not 3.
    docker->slider()->setValue(3);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              PriorityAgent::agentPlistText(QStringLiteral("docker"), QStringLiteral("com.docker"), 7));
    file.close();

    // While the switch's work waits, the spinner stands in for the button, slider and switch are off.
    MacSim::hold(QStringLiteral("launchctl"));
    // The second press turns the login setting off. The hold on launchctl keeps that work open
    // while the controls are checked.
    QTest::mouseClick(docker->loginSwitch(), Qt::LeftButton);
    ASSERT_TRUE(awaitCondition([&] { return !docker->spinner()->isHidden(); }));
    EXPECT_TRUE(docker->button()->isHidden());
    EXPECT_FALSE(docker->slider()->isEnabled());
    EXPECT_FALSE(docker->loginSwitch()->isEnabled());
    MacSim::release(QStringLiteral("launchctl"));
    ASSERT_TRUE(settled());
    // The agent file is gone and the switch is off, so the two agree again after the work.
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(docker->loginSwitch()->isOn());
    EXPECT_TRUE(docker->slider()->isEnabled());

    // A renice from outside between two refreshes moves only the slider nobody touched.
    PriorityTargetCard* media = view->card(QStringLiteral("mediaanalysisd"));
    EXPECT_EQ(media->slider()->value(), 0);
    // Both processes get nice 4 from outside the panel. Afterwards media's slider moves from 0 to
    // 4, while docker's stays at the 3 set by hand.
    ASSERT_EQ(CommandRunner::shell(QStringLiteral("renice 4 -p 300 400")).exitCode, 0);
    view->refreshButton()->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(media->slider()->value(), 4);
    EXPECT_EQ(docker->slider()->value(), 3);
}

TEST_F(PriorityPanel, BusiestRowsAndTheirStates) {
    // The name holds a tag and an entity on purpose. The label must show the last part of the path
    // letter for letter, so its format has to be plain text; as rich text it would read
    // differently.
    MacSim::setProcesses({row(1, QStringLiteral("/sbin/launchd"), 0, QStringLiteral("root")),
                          row(500, QStringLiteral("/usr/local/bin/<b>x &amp; y"), 10, me(), QString(),
                              QStringLiteral("42.0"))});
    ProcessPriorityView* view = open();
    ASSERT_TRUE(settled());
    PriorityLiveRow* row500 = view->liveRow(500);
    ASSERT_TRUE(row500);
    EXPECT_EQ(row500->nameLabel()->fullText(), QStringLiteral("<b>x &amp; y"));
    EXPECT_EQ(row500->nameLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(row500->nicePill()->text(), QStringLiteral("nice 10"));
    // The third button sets the row back to nice 0. It is visible here because the nice is 10, and
    // must be hidden once it is 0.
    QPushButton* reset = row500->buttons()[2];
    ASSERT_FALSE(reset->isHidden());
    reset->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(niceOf(500), 0);
    // Looked up again by pid and not through `row500`, because a refresh may have replaced the
    // row's widget.
    ASSERT_TRUE(view->liveRow(500));
    EXPECT_TRUE(view->liveRow(500)->nicePill()->isHidden());
    EXPECT_TRUE(view->liveRow(500)->buttons()[2]->isHidden());

    // An empty table; the header's Refresh is off while the targets' refresh waits on pgrep.
    MacSim::setProcesses({row(1, QStringLiteral("/sbin/launchd"), 0, QStringLiteral("root"))});
    MacSim::hold(QStringLiteral("pgrep"));
    view->refreshButton()->click();
    ASSERT_TRUE(awaitCondition([] { return MacSim::heldCount(QStringLiteral("pgrep")) > 0; }));
    ASSERT_TRUE(awaitCondition([&] { return !view->refreshButton()->isEnabled(); }));
    MacSim::release(QStringLiteral("pgrep"));
    // Pressed after pgrep has been released, so settled() waits for both refreshes and the list
    // shown is the one read from the new table.
    view->liveRefreshButton()->click();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(view->refreshButton()->isEnabled());
    EXPECT_TRUE(view->liveRows().isEmpty());
    EXPECT_FALSE(view->emptyLiveCard()->isHidden());
    EXPECT_EQ(view->emptyLiveLabel()->fullText(), QStringLiteral("No processes found."));

    // No rows yet and the live list waiting on ps: "Scanning…" and the spinner for its Refresh.
    MacSim::hold(QStringLiteral("ps"));
    view->liveRefreshButton()->click();
    ASSERT_TRUE(
        awaitCondition([&] { return view->emptyLiveLabel()->fullText() == QStringLiteral("Scanning…"); }));
    EXPECT_FALSE(view->liveSpinner()->isHidden());
    EXPECT_TRUE(view->liveRefreshButton()->isHidden());
    MacSim::release(QStringLiteral("ps"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(view->emptyLiveLabel()->fullText(), QStringLiteral("No processes found."));
}

TEST_F(PriorityPanel, TheEmergencyResetAsksThenSpinsEveryCard) {
    MacSim::setProcesses({row(1, QStringLiteral("/sbin/launchd"), 0, QStringLiteral("root")),
                          row(300, kDocker, -5), row(400, kMedia, 10)});
    ProcessPriorityView* view = open();
    ASSERT_TRUE(settled());
    // Set through the manager and not the panel, so that there is an agent file for the reset to
    // remove. Any target would do; the fourth is neither looked up by name nor running here.
    ASSERT_TRUE(await(manager->setApplyAtLogin(PriorityCatalog::targets()[3], -5, true)));
    const QString agent = manager->plistPath(PriorityCatalog::targets()[3].id);
    ASSERT_TRUE(QFileInfo::exists(agent));
    ASSERT_TRUE(settled());
    // Forgets the calls made so far, so that an empty list after the cancelled dialog means that
    // the click itself ran nothing.
    MacSim::reset();

    QList<ConfirmDialog::Request> asked;
    // The first request is cancelled and later ones are confirmed. The request is added before the
    // size is read, so it is 1 for the first.
    ConfirmDialog::setAnswerer([&](const ConfirmDialog::Request& request) {
        asked << request;
        return asked.size() == 1 ? ConfirmDialog::Answer::cancel : ConfirmDialog::Answer::confirm;
    });
    view->resetButton()->click();
    // True straight after the click, before any events run; the wait below then sees it fall back
    // once the answer is in.
    EXPECT_TRUE(view->confirmingReset());
    ASSERT_TRUE(awaitCondition([&] { return !view->confirmingReset(); }));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].title, QStringLiteral("Reset every process priority to default?"));
    EXPECT_EQ(asked[0].message,
              QStringLiteral("Sets every known process back to nice 0 and removes all \"Apply "
                             "at login\" LaunchAgents."));
    EXPECT_EQ(asked[0].confirmText, QStringLiteral("Reset All"));
    EXPECT_TRUE(asked[0].destructive);
    // Lets work that was wrongly started after the cancel make its call before the list is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(MacSim::calls().empty()); // no root call, nothing at all
    EXPECT_TRUE(QFileInfo::exists(agent));

    MacSim::hold(QStringLiteral("renice"));
    view->resetButton()->click();
    ASSERT_TRUE(awaitCondition([] { return MacSim::heldCount(QStringLiteral("renice")) > 0; }));
    // Every card must spin, not only those of the two running targets, because the reset covers
    // the whole catalog.
    ASSERT_TRUE(awaitCondition([&] {
        for (PriorityTargetCard* card : view->targetCards())
            if (card->spinner()->isHidden()) return false;
        return true;
    }));
    MacSim::release(QStringLiteral("renice"));
    ASSERT_TRUE(settled());
    EXPECT_FALSE(QFileInfo::exists(agent));
    // One process comes up from -5 and the other down from 10, so the reset is shown to work in
    // both directions.
    EXPECT_EQ(niceOf(300), 0);
    EXPECT_EQ(niceOf(400), 0);
    for (PriorityTargetCard* card : view->targetCards()) {
        EXPECT_FALSE(card->button()->isHidden());
        EXPECT_FALSE(card->loginSwitch()->isOn());
    }
    EXPECT_EQ(view->card(QStringLiteral("docker"))->slider()->value(), 0);
}

// Boost, the login switch (whose agent renices at once) and the emergency reset each read the
// busiest list again: it shows the nice values they left.
TEST_F(PriorityPanel, EachReniceOfATargetRefreshesTheBusiestList) {
    MacSim::setProcesses({row(1, QStringLiteral("/sbin/launchd"), 0, QStringLiteral("root")),
                          row(300, kDocker, 0, me(), kDocker, QStringLiteral("12.0"))});
    ProcessPriorityView* view = open();
    ASSERT_TRUE(settled());
    ASSERT_TRUE(view->liveRow(300));
    ConfirmDialog::setAnswerer([](const ConfirmDialog::Request&) { return ConfirmDialog::Answer::confirm; });
    PriorityTargetCard* docker = view->card(QStringLiteral("docker"));
    // Gives an empty string both when the row is missing and when its pill is hidden. Nice 0 has
    // no pill, so an empty string is also what the reset is expected to leave.
    const auto shownNice = [&] {
        const PriorityLiveRow* live = view->liveRow(300);
        return live && !live->nicePill()->isHidden() ? live->nicePill()->text() : QString();
    };
    // Each step names its action and the text the row should show afterwards. The steps build on
    // one another: the text goes from empty to "nice -5", then "nice 7", then empty again.
    const struct {
        const char* name;
        std::function<void()> press;
        QString shown;
    } steps[] = {
        {"Boost", [&] { docker->button()->click(); }, QStringLiteral("nice -5")},
        {"Apply at login",
         [&] {
             // The switch's work is held at launchctl while a renice to 7 is run by hand, in place
             // of the one the agent makes when it is loaded. The panel can show 7 only if it reads
             // the list after that work, not before it.
             MacSim::hold(QStringLiteral("launchctl"));
             QTest::mouseClick(docker->loginSwitch(), Qt::LeftButton);
             ASSERT_TRUE(awaitCondition([] { return MacSim::heldCount(QStringLiteral("launchctl")) > 0; }));
             ASSERT_EQ(CommandRunner::shell(QStringLiteral("renice 7 -p 300")).exitCode, 0);
             MacSim::release(QStringLiteral("launchctl"));
         },
         QStringLiteral("nice 7")},
        {"Reset All", [&] { view->resetButton()->click(); }, QString()},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // Without this the wait below could pass at once on the old text and prove nothing about a
        // refresh.
        ASSERT_NE(shownNice(), step.shown); // each step changes what the list shows
        step.press();
        // Idle and text are checked together: right after the press the manager may still be idle,
        // and the text alone could match while work is under way.
        EXPECT_TRUE(awaitCondition([&] { return idle() && shownNice() == step.shown; }))
            << shownNice().toStdString();
    }
}
