// The services panel over the real manager, the simulated Mac's launchctl, ps and lsof and the
// confirmation dialog.
#include "managers/services_macsim/ServicesSim.h"
#include "panels/tools/services/ServicesView.h"
#include "ui/Card.h"
#include "ui/ConfirmDialog.h"
#include "ui/Pill.h"
#include "ui/Spinner.h"
#include "ui/TextLabel.h"

#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

using D = ServiceDomain;

// The tool name under which the simulated Mac records calls and holds or releases them, so the
// same string serves both the recorded arguments and the hold.
const QString kLaunchctl = QStringLiteral("launchctl");

// launchctl's calls other than the scans' prints.
QList<QStringList> controlCalls() {
    // Keeps the order in which the calls were recorded, because some tests compare the whole list.
    // An empty argument list is skipped before `first()` is reached, since `first()` requires a
    // non-empty list.
    QList<QStringList> out;
    for (const QStringList& args : MacSim::argumentsOf(kLaunchctl))
        if (!args.isEmpty() && args.first() != QLatin1String("print")) out.append(args);
    return out;
}

// Counts prints of a whole domain by comparing the full two-element argument list. A print with
// another target or an extra argument doesn't count, so the result follows the number of scans
// that read that domain.
int printsOf(const QString& domainTarget) {
    int n = 0;
    for (const QStringList& args : MacSim::argumentsOf(kLaunchctl))
        if (args == QStringList{QStringLiteral("print"), domainTarget}) ++n;
    return n;
}

// Builds the expected service target from the manager's own domain text, a slash and the label
// exactly as given, with no quoting or escaping.
QString targetOf(D domain, const QString& label) {
    return ServicesManager::domainTarget(domain) + QLatin1Char('/') + label;
}

// Fixture that owns one real manager and the panels opened over it. Tests seed launchd with
// `agent()`, call `open()`, then `settled()` before they read rows or recorded calls. `leave()`
// followed by `open()` imitates switching panels, and the manager keeps its state in between.
class ServicesPanel : public ServicesSim {
protected:
    // The answerer is static state, and tests install lambdas that capture their locals by
    // reference, so it is reset once those locals are gone. The views refer to the manager and go
    // before the base class takes the simulation down.
    void TearDown() override {
        ConfirmDialog::setAnswerer({});
        views.clear();
        ServicesSim::TearDown();
    }

    // A user agent in its folder, known to launchd (running when `pid` is given).
    static QString agent(const QString& label, qint64 pid = 0, bool disabled = false) {
        // The file is named by the label's hash because a label may hold characters a file name
        // can't, such as the slash in `<b>x</b>`. The name is the same for equal labels within a
        // run, so a test can rebuild the path from the label.
        const QString path = sim::plist(ServicesManager::Paths::standard().userAgents(),
                                        QString::number(qHash(label)) + QStringLiteral(".plist"), label);
        sim::load(D::user, label, pid, QStringLiteral("0"), path);
        // The override comes on top of the loaded job, so a disabled agent is still known to
        // launchd and still has its file.
        if (disabled) sim::override(D::user, label, true);
        return path;
    }

    // Shows a fresh panel over the manager, as the main window does when the panel is chosen.
    ServicesView* open() {
        // The vector owns the view. A later push may move the smart pointers but not the views, so
        // the returned raw pointer stays valid until `leave()` or `TearDown()`.
        views.push_back(std::make_unique<ServicesView>(manager));
        ServicesView* view = views.back().get();
        // The view counts as shown and gets its layout without a window appearing on the screen.
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->resize(900, 800);
        view->show();
        return view;
    }
    // Leaves the panel: its view goes.
    void leave() { views.clear(); }

    // Waits until the manager is idle and the panel has drawn its state.
    bool settled() {
        // Both conditions matter: a stop or disable marks a job busy without a scan necessarily
        // running at that moment, and a scan can run with no job busy. A timeout gives false,
        // which the callers turn into a fatal failure.
        const bool idle = awaitCondition([&] { return !manager.scanning() && manager.busy().isEmpty(); });
        for (int i = 0; i < 3; ++i) // the queued change, then the render it schedules
            QCoreApplication::processEvents();
        return idle;
    }

    // Declared before the views, so it is destroyed after them.
    ServicesManager manager;
    std::vector<std::unique_ptr<ServicesView>> views;
};

} // namespace

TEST_F(ServicesPanel, TheFirstShowScansOnceAndAReturnAfterItShowsTheRowsAtOnce) {
    const QString label = QStringLiteral("com.example.first");
    agent(label, 4100);
    const QString user = ServicesManager::domainTarget(D::user);
    const QString system = ServicesManager::domainTarget(D::system);

    // Held before the panel opens, so the first scan can't finish before its in-between state has
    // been checked.
    MacSim::hold(kLaunchctl);
    ServicesView* view = open();
    ASSERT_TRUE(awaitCondition([] { return MacSim::heldCount(kLaunchctl) > 0; }));
    ASSERT_TRUE(awaitCondition([&] { return !view->firstScanCard()->isHidden(); }));
    EXPECT_TRUE(view->emptyCard()->isHidden());
    // The header says it is scanning, not "0 running" and "0 total".
    for (Pill* pill : view->headerPills())
        EXPECT_TRUE(pill->isHidden());
    EXPECT_EQ(view->rescanButton()->text(), QStringLiteral("Scanning…"));
    EXPECT_FALSE(view->rescanButton()->isEnabled());

    // Left and shown again while that scan still runs: "scanned" is still false, so it scans again.
    const int held = MacSim::heldCount(kLaunchctl);
    leave();
    view = open();
    // More calls held than before leaving proves that the second panel started a scan of its own
    // while the first one's calls were still waiting.
    ASSERT_TRUE(awaitCondition([&] { return MacSim::heldCount(kLaunchctl) > held; }));
    MacSim::release(kLaunchctl);
    ASSERT_TRUE(settled());
    // Two panels were opened before a scan had completed, and each caused one print per domain,
    // which makes 2. The count must stay 2 on the next return and become 3 after the explicit
    // rescan.
    EXPECT_EQ(printsOf(user), 2);
    EXPECT_EQ(printsOf(system), 2);
    ASSERT_TRUE(view->row(QStringLiteral("user/") + label));
    EXPECT_FALSE(view->headerPills()[0]->isHidden());
    EXPECT_EQ(view->headerPills()[0]->text(), QStringLiteral("1 running"));
    EXPECT_EQ(view->headerPills()[1]->text(), QStringLiteral("1 total"));

    // Back after the scan: nothing runs, the rows are there before any turn of the event loop.
    leave();
    view = open();
    // No events are processed between `open()` and this check, so the row has to be built while
    // the view is constructed or shown, not by a queued render.
    EXPECT_TRUE(view->row(QStringLiteral("user/") + label));
    EXPECT_TRUE(view->firstScanCard()->isHidden());
    // Gives a scan queued by the show a chance to start, otherwise the next check could pass too
    // early.
    QCoreApplication::processEvents();
    EXPECT_FALSE(manager.scanning());
    EXPECT_EQ(printsOf(user), 2);

    // A later rescan keeps the sections and shows no first-scan card.
    MacSim::hold(kLaunchctl);
    view->rescanButton()->click();
    // The disabled button shows that the panel has drawn the scanning state, so the checks after
    // it look at a rescan in progress.
    ASSERT_TRUE(awaitCondition([&] { return !view->rescanButton()->isEnabled(); }));
    EXPECT_TRUE(view->firstScanCard()->isHidden());
    EXPECT_FALSE(view->sections().isEmpty());
    MacSim::release(kLaunchctl);
    ASSERT_TRUE(settled());
    EXPECT_EQ(printsOf(user), 3);
}

TEST_F(ServicesPanel, StopAndEnableRunAtOnceWithTheRowsSpinnerThenTheSentence) {
    const QString running = QStringLiteral("com.example.stopme");
    const QString off = QStringLiteral("com.example.enableme");
    agent(running, 4200);
    agent(off, 0, true);
    ServicesView* view = open();
    ASSERT_TRUE(settled());

    // The order of the steps matters, because the recorded calls are compared as one list at the
    // end.
    const struct {
        QString label;
        std::function<QPushButton*(ServiceRow*)> button;
    } steps[] = {{running, [](ServiceRow* r) { return r->stopButton(); }},
                 {off, [](ServiceRow* r) { return r->enableButton(); }}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.label.toStdString());
        const QString id = QStringLiteral("user/") + step.label;
        ServiceRow* row = view->row(id);
        ASSERT_TRUE(row);
        QPushButton* button = step.button(row);
        ASSERT_FALSE(button->isHidden());
        // Held before the click, so the command stays in flight and the spinner can be seen
        // however fast the simulated tool is.
        MacSim::hold(kLaunchctl);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(view->dialog(), nullptr);
        ASSERT_TRUE(awaitCondition([&] { return view->row(id) && !view->row(id)->spinner()->isHidden(); }));
        // This is the button fetched before the click, so the row has to be updated in place for
        // the check to hold.
        EXPECT_TRUE(button->isHidden());
        MacSim::release(kLaunchctl);
        ASSERT_TRUE(settled());
        ASSERT_TRUE(manager.lastMessage());
        EXPECT_FALSE(view->messageCard()->isHidden());
        EXPECT_EQ(view->messageLabel()->fullText(), *manager.lastMessage());
    }
    // Stopping takes a single `bootout`. Enabling takes two calls in this order: `enable` with the
    // job's target, then `bootstrap` with the domain and the plist path, rebuilt here from the
    // same hash that `agent()` uses.
    EXPECT_EQ(controlCalls(),
              (QList<QStringList>{{"bootout", targetOf(D::user, running)},
                                  {"enable", targetOf(D::user, off)},
                                  {"bootstrap", ServicesManager::domainTarget(D::user),
                                   ServicesManager::Paths::standard().userAgents() + QLatin1Char('/') +
                                       QString::number(qHash(off)) + QStringLiteral(".plist")}}));
}

TEST_F(ServicesPanel, DisableAsksAndDisablesTheJobCapturedAtTheClick) {
    const QString first = QStringLiteral("com.example.first");
    const QString second = QStringLiteral("com.example.second");
    agent(first, 4300);
    // Only its file: gone with it, launchd never knew it.
    const QString secondPath =
        sim::plist(ServicesManager::Paths::standard().userAgents(), QStringLiteral("second.plist"), second);
    ServicesView* view = open();
    ASSERT_TRUE(settled());

    // Cancel, then Esc: nothing reaches launchd, both pending values are cleared.
    for (const bool escape : {false, true}) {
        // With no answerer installed a real dialog opens, and it already exists when `click()`
        // returns.
        view->row(QStringLiteral("user/") + first)->disableButton()->click();
        ConfirmDialog* dialog = view->dialog();
        ASSERT_TRUE(dialog);
        // The title uses the shortened name: `com.example.first` reads as `example.first`.
        EXPECT_EQ(dialog->request().title, QStringLiteral("Disable example.first?"));
        if (escape)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->cancelButton()->click();
        ASSERT_TRUE(awaitCondition([&] { return !view->dialog(); }));
        EXPECT_EQ(view->pending(), ServicesLogic::Pending{});
    }
    EXPECT_TRUE(controlCalls().isEmpty());

    // The next Disable opens for its own job; a rescan meanwhile drops that job from the list.
    view->row(QStringLiteral("user/") + second)->disableButton()->click();
    ConfirmDialog* dialog = view->dialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->request().title, QStringLiteral("Disable example.second?"));
    ASSERT_TRUE(QFile::remove(secondPath));
    // Scans through the manager while the dialog is open. The second job existed only as a file,
    // so removing that file is enough for its row to go.
    ASSERT_TRUE(await(manager.scan()));
    QCoreApplication::processEvents();
    ASSERT_EQ(view->row(QStringLiteral("user/") + second), nullptr);
    // The same dialog object must outlive the loss of its row, because confirming it has to act on
    // the job stored at the click and not on a row looked up afterwards.
    EXPECT_EQ(view->dialog(), dialog);
    dialog->confirmButton()->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(view->pending(), ServicesLogic::Pending{});
    const QList<QStringList> calls = controlCalls();
    ASSERT_FALSE(calls.isEmpty());
    // Only the first call is pinned: it must disable the second job, neither the first job nor
    // nothing.
    EXPECT_EQ(calls.first(), (QStringList{"disable", targetOf(D::user, second)}));
}

TEST_F(ServicesPanel, DisableAllOnAGroupAndNothingOnASecurityOne) {
    // Three developer jobs in three states, one running, one loaded but idle and one already
    // disabled, plus a security job that the panel must leave without controls.
    agent(QStringLiteral("homebrew.mxcl.postgresql@16"), 4400);
    agent(QStringLiteral("homebrew.mxcl.redis"));
    agent(QStringLiteral("homebrew.mxcl.nginx"), 0, true);
    agent(QStringLiteral("com.crowdstrike.falcon.agent"), 4401);
    ServicesView* view = open();
    ASSERT_TRUE(settled());

    ServiceSection* security = view->section(ServiceKind::security);
    ASSERT_TRUE(security);
    EXPECT_TRUE(security->disableAllButton()->isHidden());
    for (ServiceRow* row : security->rows()) {
        EXPECT_FALSE(row->protectedPill()->isHidden());
        EXPECT_TRUE(row->stopButton()->isHidden() && row->disableButton()->isHidden() &&
                    row->enableButton()->isHidden());
    }

    ServiceSection* developer = view->section(ServiceKind::developer);
    ASSERT_TRUE(developer);
    // Only the PostgreSQL job has a pid, which gives 1. The total of 3 includes the disabled job.
    EXPECT_EQ(developer->countPill()->text(), QStringLiteral("1/3 running"));
    ConfirmDialog::Request asked;
    ConfirmDialog::setAnswerer([&](const ConfirmDialog::Request& request) {
        asked = request;
        return ConfirmDialog::Answer::confirm;
    });
    developer->disableAllButton()->click();
    // Waits for the question first. The manager is still idle until it is answered, so `settled()`
    // alone could return before any disabling began.
    ASSERT_TRUE(awaitCondition([&] { return !asked.title.isEmpty(); }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(asked.title, QStringLiteral("Disable all developer services?"));
    // Of the 3 jobs nginx is already disabled, so the sentence counts 3 - 1 = 2.
    EXPECT_EQ(asked.message,
              QStringLiteral("2 services will stop now and won't start at login. Each stays listed "
                             "here so you can turn it back on."));
    EXPECT_EQ(asked.confirmText, QStringLiteral("Disable all"));
    QStringList disabled;
    for (const QStringList& call : controlCalls())
        if (call.first() == QLatin1String("disable")) disabled << call.value(1);
    // Sorted because the order in which the group's jobs are disabled isn't part of what is
    // tested.
    disabled.sort();
    EXPECT_EQ(disabled, (QStringList{targetOf(D::user, QStringLiteral("homebrew.mxcl.postgresql@16")),
                                     targetOf(D::user, QStringLiteral("homebrew.mxcl.redis"))}));
}

TEST_F(ServicesPanel, HostileLabelsReadVerbatimAndReachLaunchctlAsOneArgument) {
    // The first label holds a space, a quote, a semicolon and a command substitution, which a
    // shell would interpret. The second holds markup that a rich text label would render instead
    // of showing.
    const QStringList labels{QStringLiteral("a b'c;$(touch ~/pwned)"), QStringLiteral("<b>x</b>")};
    for (const QString& label : labels)
        agent(label, 0);
    ServicesView* view = open();
    ASSERT_TRUE(settled());

    QStringList titles;
    ConfirmDialog::setAnswerer([&](const ConfirmDialog::Request& request) {
        titles << request.title;
        return ConfirmDialog::Answer::confirm;
    });
    for (const QString& label : labels) {
        SCOPED_TRACE(label.toStdString());
        ServiceRow* row = view->row(QStringLiteral("user/") + label);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->nameLabel()->fullText(), label);
        EXPECT_EQ(row->nameLabel()->textFormat(), Qt::PlainText);
        row->disableButton()->click();
        // One title is added per label, so the wait is for 1 title in the first round and 2 in the
        // second. Without it the manager could look idle before the answer had arrived.
        ASSERT_TRUE(awaitCondition([&] { return titles.size() == labels.indexOf(label) + 1; }));
        ASSERT_TRUE(settled());
        EXPECT_EQ(titles.last(), QStringLiteral("Disable ") + label + QLatin1Char('?'));
        ASSERT_TRUE(manager.lastMessage());
        EXPECT_TRUE(manager.lastMessage()->contains(label));
        EXPECT_EQ(view->messageLabel()->fullText(), *manager.lastMessage());
        EXPECT_EQ(view->messageLabel()->textFormat(), Qt::PlainText);
    }
    QStringList disabled;
    for (const QStringList& call : controlCalls())
        if (call.first() == QLatin1String("disable")) {
            // Exactly two arguments: the spaces inside the first label must not split the target
            // into more.
            EXPECT_EQ(call.size(), 2);
            disabled << call.value(1);
        }
    EXPECT_EQ(disabled, (QStringList{targetOf(D::user, labels[0]), targetOf(D::user, labels[1])}));
    // This file would appear if a shell had expanded the substitution in the first label.
    EXPECT_FALSE(QFile::exists(QDir::homePath() + QStringLiteral("/pwned")));
}

// A first scan whose launchctl fails says so in the message card and claims nothing: no
// empty card, no counts; Rescan tries again.
TEST_F(ServicesPanel, AFailedFirstScanSaysWhichToolAndClaimsNoZeros) {
    const QString label = QStringLiteral("com.example.after");
    agent(label, 4200);
    // Set before the panel opens, so the very first scan is the one that fails.
    MacSim::setKnob(QStringLiteral("die-launchctl"));
    ServicesView* view = open();
    ASSERT_TRUE(settled());
    EXPECT_FALSE(view->messageCard()->isHidden());
    EXPECT_EQ(view->messageLabel()->fullText(),
              QStringLiteral("Couldn't read the services: launchctl failed."));
    EXPECT_TRUE(view->firstScanCard()->isHidden());
    EXPECT_TRUE(view->emptyCard()->isHidden());
    for (Pill* pill : view->headerPills())
        EXPECT_TRUE(pill->isHidden());
    EXPECT_EQ(view->rescanButton()->text(), QStringLiteral("Rescan"));
    // Asserted because the retry below clicks this button, and a disabled one would ignore the
    // click.
    ASSERT_TRUE(view->rescanButton()->isEnabled());

    MacSim::clearKnob(QStringLiteral("die-launchctl"));
    QTest::mouseClick(view->rescanButton(), Qt::LeftButton);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(view->row(QStringLiteral("user/") + label));
    // The agent was given a pid, so the counts that were hidden after the failure now show 1
    // running.
    EXPECT_EQ(view->headerPills()[0]->text(), QStringLiteral("1 running"));
}
