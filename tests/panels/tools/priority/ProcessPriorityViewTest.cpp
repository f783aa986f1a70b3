/*
 * Drives a real ProcessPriorityView with hand-made snapshots and inspects the widgets it exposes.
 * Each render() must update the cards and reuse the rows of processes still listed, so the tests
 * keep pointers and compare them afterwards. In the other direction, slider input lands in
 * niceChoice(), from where it outranks the nice values of later snapshots. The manager behind the
 * view gets failing runners, so what the tests see comes from the snapshots they render.
 */
#include "panels/tools/priority/ProcessPriorityView.h"
#include "support/Builders.h"
#include "support/FailingRunner.h"
#include "ui/Card.h"
#include "ui/ConfirmDialog.h"
#include "ui/Disclosure.h"
#include "ui/Pill.h"
#include "ui/Render.h"
#include "ui/Spinner.h"
#include "ui/TextLabel.h"
#include "ui/ToggleSwitch.h"

#include <QApplication>
#include <QLayout>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ProcessPriorityViewTest : public ::testing::Test {
protected:
    // Declared before the view, which is constructed with it; members are destroyed in reverse
    // order, so the manager also outlives the view.
    PriorityManager manager{withFailingRunners(PriorityManager::Environment{})};
    // The check answers no for every path, so agent files on the test machine can't switch a login
    // toggle on.
    ProcessPriorityView view{manager,
                             ProcessPriorityView::Options{false, [](const QString&) { return false; }}};

    void show() { renderWidget(view, QSize(900, 700)); }
};

} // namespace

TEST_F(ProcessPriorityViewTest, CardsStayTheSameWidgetsAndAnOpenCommandStaysOpen) {
    show();
    const QList<PriorityTargetCard*> cards = view.targetCards();
    // Fatal on a mismatch, because the loops below index both lists together.
    ASSERT_EQ(cards.size(), PriorityCatalog::targets().size());
    for (int i = 0; i < cards.size(); ++i)
        EXPECT_EQ(cards[i]->target().id, PriorityCatalog::targets()[i].id);
    // Kept so that the second half can show that these very widgets survive a render, not just
    // equal ones.
    QList<Disclosure*> disclosures;
    for (PriorityTargetCard* c : cards) {
        disclosures.append(c->disclosure());
        EXPECT_FALSE(c->disclosure()->isExpanded());
    }
    PriorityTargetCard* media = view.card(QStringLiteral("mediaanalysisd"));
    // Clicks the header as a user would, so the expansion is state that only the widget holds.
    QTest::mouseClick(media->disclosure()->header(), Qt::LeftButton);
    ASSERT_TRUE(media->disclosure()->isExpanded());
    // With no process known, the command uses the target's suggested nice of 10.
    EXPECT_EQ(media->commandLabel()->fullText(),
              QStringLiteral("renice 10 -p $(pgrep -f \"mediaanalysisd\")"));
    // No refresh has published: no count, rather than "Not running".
    EXPECT_TRUE(media->pill()->isHidden());
    EXPECT_EQ(media->button()->text(), QStringLiteral("Yield"));
    EXPECT_FALSE(media->button()->isHidden());

    PrioritySnapshot s;
    // This flag lets the pill appear; before the first refresh a count would be a guess.
    s.refreshed = true;
    s.processes = {
        build::namedProcess(40, QStringLiteral("mediaanalysisd"), 4, 0, QStringLiteral("mediaanalysisd"))};
    s.busyTargets = {QStringLiteral("mediaanalysisd")};
    s.agentsPresent = {QStringLiteral("mediaanalysisd")};
    view.render(s);
    EXPECT_EQ(view.targetCards(), cards);
    for (int i = 0; i < cards.size(); ++i)
        EXPECT_EQ(cards[i]->disclosure(), disclosures[i]);
    // A rebuilt card would come back collapsed.
    EXPECT_TRUE(media->disclosure()->isExpanded());
    EXPECT_FALSE(media->pill()->isHidden());
    EXPECT_EQ(media->pill()->text(), QStringLiteral("1 running · nice 4"));
    // A busy target swaps its button for the spinner and locks slider and switch. The locked
    // switch still shows the agent as present.
    EXPECT_TRUE(media->button()->isHidden());
    EXPECT_FALSE(media->spinner()->isHidden());
    EXPECT_FALSE(media->slider()->isEnabled());
    EXPECT_FALSE(media->loginSwitch()->isEnabled());
    EXPECT_TRUE(media->loginSwitch()->isOn());
    // Locking stops the user, not the sync: the command moved from the suggested 10 to the
    // reported 4.
    EXPECT_EQ(media->commandLabel()->fullText(),
              QStringLiteral("renice 4 -p $(pgrep -f \"mediaanalysisd\")"));
}

TEST_F(ProcessPriorityViewTest, SlidersFollowTheCurrentNiceUntilMovedOrHeld) {
    show();
    PriorityTargetCard* docker = view.card(QStringLiteral("docker"));
    PriorityTargetCard* ssh = view.card(QStringLiteral("ssh"));
    PriorityTargetCard* firefox = view.card(QStringLiteral("firefox"));
    EXPECT_EQ(firefox->slider()->value(), -5); // not running: the suggestion
    // One process per target, so each slider has exactly one current nice to follow.
    auto running = [](qint64 dockerNice, qint64 sshNice, qint64 firefoxNice) {
        PrioritySnapshot s;
        s.processes = {
            build::namedProcess(10, QStringLiteral("com.docker.backend"), dockerNice, 0,
                                QStringLiteral("docker")),
            build::namedProcess(20, QStringLiteral("sshd"), sshNice, 0, QStringLiteral("ssh")),
            build::namedProcess(30, QStringLiteral("firefox"), firefoxNice, 0, QStringLiteral("firefox"))};
        return s;
    };
    view.render(running(0, 0, 0));
    EXPECT_EQ(docker->slider()->value(), 0);
    EXPECT_TRUE(view.niceChoice().isEmpty()); // a sync is never a choice

    // The user moves ssh's slider (keys), holds firefox's and leaves docker's alone.
    ssh->slider()->setFocus();
    // Starting from 0, each key press lowers the value by one, so six presses end at -6, just past
    // the warning limit.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(ssh->slider(), Qt::Key_Left);
    EXPECT_EQ(view.niceChoice().value(QStringLiteral("ssh")), -6.0);
    EXPECT_EQ(ssh->chosenLabel()->fullText(), QStringLiteral("-6"));
    EXPECT_FALSE(ssh->warningRow()->isHidden());
    EXPECT_EQ(ssh->commandLabel()->fullText(), QStringLiteral("renice -6 -p $(pgrep -f \"sshd\")"));
    // One step back to -5 must hide the warning again, so it follows the slider in both
    // directions.
    QTest::keyClick(ssh->slider(), Qt::Key_Right);
    EXPECT_TRUE(ssh->warningRow()->isHidden());
    EXPECT_EQ(ssh->chosenLabel()->fullText(), QStringLiteral("-5"));

    // Holding the handle down while setting a value imitates a drag in progress.
    firefox->slider()->setSliderDown(true);
    firefox->slider()->setValue(3);
    // All three reported values change at once. Docker follows to -5, ssh keeps its chosen -5
    // instead of 7, and firefox stays at 3 instead of jumping to 12 under the user's hand.
    view.render(running(-5, 7, 12));
    EXPECT_EQ(docker->slider()->value(), -5);
    EXPECT_EQ(docker->chosenLabel()->fullText(), QStringLiteral("-5"));
    EXPECT_EQ(ssh->slider()->value(), -5);
    EXPECT_EQ(firefox->slider()->value(), 3);
    EXPECT_EQ(firefox->chosenLabel()->fullText(), QStringLiteral("3"));
    firefox->slider()->setSliderDown(false);
    // Rendering again after the release shows that the dragged value lasts beyond the drag.
    view.render(running(-5, 7, 12));
    EXPECT_EQ(firefox->slider()->value(), 3);
    // Docker's slider has moved twice by syncing; had that been stored as a choice, it would stop
    // following later changes.
    EXPECT_FALSE(view.niceChoice().contains(QStringLiteral("docker")));
}

TEST_F(ProcessPriorityViewTest, BusiestRowsAreKeptByPid) {
    show();
    EXPECT_FALSE(view.emptyLiveCard()->isHidden());
    EXPECT_EQ(view.emptyLiveLabel()->fullText(), QStringLiteral("No processes found."));
    PrioritySnapshot s;
    // With no rows yet, a running scan changes the empty card's text and replaces its refresh
    // button.
    s.refreshingLive = true;
    view.render(s);
    EXPECT_EQ(view.emptyLiveLabel()->fullText(), QStringLiteral("Scanning…"));
    EXPECT_TRUE(view.liveRefreshButton()->isHidden());
    EXPECT_FALSE(view.liveSpinner()->isHidden());

    s.refreshingLive = false;
    // Separate from refreshingLive: this one disables the main refresh button.
    s.refreshing = true;
    // The tags in the first name check that process names are shown literally and not interpreted
    // as rich text.
    s.liveProcesses = {build::namedProcess(100, QStringLiteral("<b>x</b>"), 10, 61.0),
                       build::namedProcess(200, QStringLiteral("b"), 0, 3.2),
                       build::namedProcess(300, QStringLiteral("c"), -5, 1.0)};
    view.render(s);
    EXPECT_FALSE(view.refreshButton()->isEnabled());
    EXPECT_TRUE(view.emptyLiveCard()->isHidden());
    QList<PriorityLiveRow*> rows = view.liveRows();
    ASSERT_EQ(rows.size(), 3);
    PriorityLiveRow* x = rows[0];
    PriorityLiveRow* c = rows[2];
    EXPECT_EQ(x->nameLabel()->fullText(), QStringLiteral("<b>x</b>"));
    EXPECT_EQ(x->nameLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(x->accessibleName(), QStringLiteral("<b>x</b>, pid 100, 61 percent CPU, nice 10"));
    EXPECT_EQ(x->nicePill()->text(), QStringLiteral("nice 10"));
    // The order is Boost, Yield, Reset. At nice 10 all three are visible, with Yield disabled
    // because it would set the value already in force.
    EXPECT_FALSE(x->buttons()[0]->isHidden() || x->buttons()[1]->isHidden() || x->buttons()[2]->isHidden());
    EXPECT_FALSE(x->buttons()[1]->isEnabled());
    EXPECT_EQ(x->buttons()[0]->toolTip(), QStringLiteral("Raise priority (nice −5) — needs admin"));
    EXPECT_EQ(rows[1]->cpuLabel()->fullText(), QStringLiteral("  3.2%"));
    EXPECT_TRUE(rows[1]->nicePill()->isHidden());
    // At nice 0 there is nothing to reset.
    EXPECT_TRUE(rows[1]->buttons()[2]->isHidden());

    s.busy = {300};
    // Drops pid 200 and swaps the other two. The kept rows must be the same widgets in the new
    // order, and the dropped pid must no longer be found.
    s.liveProcesses = {s.liveProcesses[2], s.liveProcesses[0]};
    view.render(s);
    rows = view.liveRows();
    EXPECT_EQ(rows, (QList<PriorityLiveRow*>{c, x}));
    EXPECT_EQ(view.liveRow(200), nullptr);
    // Pid 300 is busy, so its buttons make way for the spinner.
    EXPECT_TRUE(c->buttonRow()->isHidden());
    EXPECT_FALSE(c->spinnerFrame()->isHidden());
}

TEST_F(ProcessPriorityViewTest, ARepeatedPidKeepsItsFirstRowOnly) {
    show();
    PrioritySnapshot s;
    // Pid 100 comes twice with different names. Rows are looked up by pid, so a second widget for
    // it would be unreachable; the first entry, "a", wins.
    s.liveProcesses = {build::namedProcess(100, QStringLiteral("a"), 0, 9.0),
                       build::namedProcess(200, QStringLiteral("b"), 0),
                       build::namedProcess(100, QStringLiteral("again"), 5, 1.0)};
    view.render(s);
    // Applies the pending layout at once, without waiting for the event loop.
    view.layout()->activate();
    const QList<PriorityLiveRow*> rows = view.liveRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], view.liveRow(100));
    EXPECT_EQ(rows[1], view.liveRow(200));
    EXPECT_EQ(rows[0]->nameLabel()->fullText(), QStringLiteral("a"));

    // Here the repeated pid already has a row from the previous render, so reuse and the skipping
    // of duplicates are tested together.
    s.liveProcesses = {build::namedProcess(200, QStringLiteral("b"), 0),
                       build::namedProcess(200, QStringLiteral("b"), 0)};
    view.render(s);
    view.layout()->activate();
    EXPECT_EQ(view.liveRows(), QList<PriorityLiveRow*>{view.liveRow(200)});
}

TEST_F(ProcessPriorityViewTest, TheResetDialogAsksAndAnyDismissalEndsIt) {
    show();
    // The click has to return with the dialog still open; one that blocked in its own event loop
    // would never reach the next line.
    view.resetButton()->click();
    ConfirmDialog* dialog = view.dialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(view.confirmingReset());
    EXPECT_EQ(dialog->request().title, QStringLiteral("Reset every process priority to default?"));
    EXPECT_EQ(dialog->request().message,
              QStringLiteral("Sets every known process back to nice 0 and removes all "
                             "\"Apply at login\" LaunchAgents."));
    EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("Reset All"));
    EXPECT_TRUE(dialog->request().destructive);
    dialog->cancelButton()->click();
    // Lets events queued by the cancel click run before the state is read.
    QApplication::processEvents();
    EXPECT_FALSE(view.confirmingReset());
    // Cancelling must not have started a reset, which would show up as busy targets.
    EXPECT_TRUE(manager.busyTargets().isEmpty());
}
