// Stop, enable and disable against the stateful launchctl, by the user road and both admin roads.
#include "ServicesSim.h"

namespace {

using D = ServiceDomain;
using Outcome = ServicesManager::Outcome;

// Enabling comes in two forms because only a job with a property list gives launchctl a file to
// bootstrap. A registered job can only have its override lifted.
enum class Op { stop, enablePlist, enableRegistered, disable };
// The shell road runs as the user; the other two run as root, with sudo or through the password
// dialog.
enum class Road { shell, sudo, prompt };

// These texts become parts of job labels, so they hold no blanks and differ from one another.
const char* name(Op op) {
    switch (op) {
    case Op::stop:
        return "stop";
    case Op::enablePlist:
        return "enableplist";
    case Op::enableRegistered:
        return "enablereg";
    case Op::disable:
        return "disable";
    }
    // Reached only by a value outside the enumerators; it gives the function a result on every
    // path.
    return "";
}

const char* name(Road road) {
    switch (road) {
    case Road::shell:
        return "shell";
    case Road::sudo:
        return "sudo";
    case Road::prompt:
        return "prompt";
    }
    return "";
}

QString folderOf(D domain) {
    const ServicesManager::Paths p = ServicesManager::Paths::standard();
    return domain == D::system ? p.libraryDaemons : p.userAgents();
}

// The control verbs the fake launchctl received (the scans' prints left out).
QList<FakeCall> controlCalls() {
    QList<FakeCall> out;
    // The emptiness test has to come first, because first() must not be called on an empty list.
    for (const FakeCall& c : MacSim::calls(QStringLiteral("launchctl")))
        if (!c.arguments.isEmpty() && c.arguments.first() != QLatin1String("print")) out.append(c);
    return out;
}

// The dot in the prefix lets through every kind of service event, the blocked and batch ones
// included, while other audit lines stay out.
QStringList serviceEvents(const LogCapture& log) {
    QStringList out;
    for (const QString& line : log.auditLines())
        if (line.startsWith(QLatin1String("event=service."))) out.append(line);
    return out;
}

} // namespace

class ServicesControl : public ServicesSim {
protected:
    // Scans and hands back the listed job of that id (fails the test when it is not listed).
    LaunchService listed(ServicesManager& m, const QString& id) {
        // The scan has to finish before the lookup, since the manager lists what its last scan
        // found. What is returned is a copy, so the caller keeps the job as it was before the
        // operation under test.
        EXPECT_TRUE(await(m.scan()));
        const LaunchService* s = sim::find(m.services(), id);
        EXPECT_TRUE(s) << id.toStdString();
        return s ? *s : LaunchService{};
    }
};

// Runs four operations by three roads, twelve combinations. Each one checks the outcome, the exact
// launchctl commands, the way root was obtained, the sentence for the user, the audit event and,
// after a stop or a disable, the job's new state.
TEST_F(ServicesControl, EveryOperationByEveryRoad) {
    const std::pair<D, Road> roads[] = {
        {D::user, Road::shell}, {D::system, Road::sudo}, {D::system, Road::prompt}};
    for (const auto& [domain, road] : roads) {
        for (Op op : {Op::stop, Op::enablePlist, Op::enableRegistered, Op::disable}) {
            SCOPED_TRACE(std::string(name(op)) + " by " + name(road));
            // Each combination starts from a reset simulation. Without the knob for sudo a system
            // job ends up at the password dialog, so the prompt road needs no setting of its own.
            MacSim::reset();
            if (road == Road::sudo) MacSim::setKnob(QStringLiteral("sudo-nopasswd"));
            // The label names the combination, for example com.example.stop.sudo, so no two of
            // them share a job.
            const QString label = QStringLiteral("com.example.") + QLatin1String(name(op)) +
                                  QLatin1Char('.') + QLatin1String(name(road));
            const QString target = ServicesManager::domainTarget(domain) + QLatin1Char('/') + label;
            QString path;
            // Leaving out the file is what makes the job a registered one, and the path stays
            // empty.
            if (op != Op::enableRegistered)
                path = sim::plist(folderOf(domain), label + QStringLiteral(".plist"), label);
            // Stop and disable need a running job, which gets pid 4000 plus the operation's
            // number: 4000 for stop and 4003 for disable.
            if (op == Op::stop || op == Op::disable)
                sim::load(domain, label, 4000 + int(op), QStringLiteral("0"), path);
            // Both enable cases start from a job whose override says disabled.
            if (op == Op::enablePlist || op == Op::enableRegistered) sim::override(domain, label, true);

            ServicesManager m;
            const LaunchService job = listed(m, rawValue(domain) + QLatin1Char('/') + label);
            // Counted after the scan, so only what the operation itself does can raise the number.
            // The log capture starts here for the same reason.
            const int sudoBefore = int(MacSim::calls(QStringLiteral("sudo")).size());
            LogCapture log;
            QFuture<Outcome> f = op == Op::stop ? m.stop(job) : m.setEnabled(job, op != Op::disable, true);
            // The wait must succeed before the result is read, because result() blocks on a future
            // that has not finished.
            ASSERT_TRUE(await(f));
            EXPECT_EQ(f.result(), Outcome::ok) << m.lastMessage().value_or(QString()).toStdString();

            QList<QStringList> expected;
            // The order of the commands is part of the check. Launchd refuses to bootstrap a job
            // that is still disabled, so enable goes first. Disable writes the override before the
            // job is booted out.
            switch (op) {
            case Op::stop:
                expected = {{"bootout", target}};
                break;
            case Op::enablePlist:
                expected = {{"enable", target}, {"bootstrap", ServicesManager::domainTarget(domain), path}};
                break;
            case Op::enableRegistered:
                expected = {{"enable", target}};
                break;
            case Op::disable:
                expected = {{"disable", target}, {"bootout", target}};
                break;
            }
            const QList<FakeCall> calls = controlCalls();
            QList<QStringList> got;
            for (const FakeCall& c : calls) {
                got.append(c.arguments);
                // Holds for every command of the operation: a system job must not run one as the
                // user, nor a user job one as root.
                EXPECT_EQ(c.asRoot, domain == D::system);
            }
            EXPECT_EQ(got, expected);
            EXPECT_EQ(MacSim::promptCount(), road == Road::prompt ? 1 : 0);
            // Sudo is called on the prompt road too, where it is tried before the dialog opens.
            // Only the shell road leaves it alone.
            EXPECT_EQ(int(MacSim::calls(QStringLiteral("sudo")).size()) > sudoBefore, road != Road::shell);

            const QString display = job.displayName();
            const QString d = rawValue(domain);
            QString sentence, event;
            // The sentence uses the shortened name and the event the full label:
            // com.example.stop.sudo reads as "example.stop.sudo" to the user.
            switch (op) {
            case Op::stop:
                sentence =
                    display +
                    QStringLiteral(" stopped. It will start again at login — use Disable to prevent that.");
                event = QStringLiteral("event=service.stop domain=") + d + QStringLiteral(" exit=0 label=") +
                        label + QStringLiteral(" result=ok");
                break;
            case Op::enablePlist:
            case Op::enableRegistered:
                sentence = display + QStringLiteral(" enabled and started.");
                event = QStringLiteral("event=service.setEnabled domain=") + d +
                        QStringLiteral(" enabled=yes exit=0 label=") + label + QStringLiteral(" result=ok");
                break;
            case Op::disable:
                sentence = display + QStringLiteral(" disabled — it won't start at login.");
                event = QStringLiteral("event=service.setEnabled domain=") + d +
                        QStringLiteral(" enabled=no exit=0 label=") + label + QStringLiteral(" result=ok");
                break;
            }
            EXPECT_EQ(m.lastMessage().value_or(QString()), sentence);
            // Exactly one event may come from the operation, however many commands it ran.
            EXPECT_EQ(serviceEvents(log), QStringList{event});
            EXPECT_TRUE(m.busy().isEmpty());
            const LaunchService* after = sim::find(m.services(), job.id());
            if (op == Op::disable) {
                // The property list is still in its folder, so the job stays listed after leaving
                // launchd. The assertion also guards the pointer used next.
                ASSERT_TRUE(after);
                EXPECT_TRUE(after->disabled);
                EXPECT_FALSE(after->pid);
            }
            if (op == Op::stop) {
                ASSERT_TRUE(after);
                EXPECT_FALSE(after->pid);
            }
        }
    }
}

// The steps share one manager and one job, so each knob is cleared before the next step, which
// needs a launchctl that behaves normally for its scan.
TEST_F(ServicesControl, LaunchdStateJudgesTheOutcome) {
    const QString label = QStringLiteral("com.example.judged");
    const QString path = sim::plist(folderOf(D::user), label + QStringLiteral(".plist"), label);
    const QString id = QStringLiteral("user/") + label;
    ServicesManager m;

    // A disable that changes nothing; bootout's complaint is the detail.
    MacSim::setKnob(QStringLiteral("launchctl-disable-noop"));
    // The job has a file but was never loaded. Bootout therefore has nothing to remove and
    // complains with code 3, which ends up in the sentence. The override didn't change, so the
    // result is a failure.
    QFuture<Outcome> f = m.setEnabled(listed(m, id), false, true);
    ASSERT_TRUE(await(f));
    EXPECT_EQ(f.result(), Outcome::failed);
    EXPECT_EQ(m.lastMessage(),
              QStringLiteral("Couldn't disable example.judged. Boot-out failed: 3: No such process"));
    MacSim::clearKnob(QStringLiteral("launchctl-disable-noop"));

    // Boot-out refused: the job keeps running.
    sim::load(D::user, label, 4100, QStringLiteral("0"), path);
    // Bootout now fails with code 5, and the same code must appear in the sentence and in the
    // event.
    MacSim::setKnob(QStringLiteral("launchctl-bootout-fail"));
    {
        // The inner block limits the capture to this one stop, so the single event expected below
        // can't be mixed with others.
        LogCapture log;
        f = m.stop(listed(m, id));
        ASSERT_TRUE(await(f));
        EXPECT_EQ(f.result(), Outcome::failed);
        EXPECT_EQ(m.lastMessage(),
                  QStringLiteral("Couldn't stop example.judged. Boot-out failed: 5: Input/output error"));
        EXPECT_EQ(serviceEvents(log),
                  QStringList{QStringLiteral(
                      "event=service.stop domain=user exit=5 label=com.example.judged result=failed")});
    }
    MacSim::clearKnob(QStringLiteral("launchctl-bootout-fail"));

    // The rescan after a stop cannot read the domain: every pid looks gone, which proves nothing.
    const LaunchService running = listed(m, id);
    // The job must start out with a pid, or its absence after the stop would be no change at all.
    ASSERT_TRUE(running.pid);
    // Set only after the scan above, which needs a readable domain to find the pid.
    MacSim::setKnob(QStringLiteral("launchctl-print-fail"), QStringLiteral("gui"));
    f = m.stop(running);
    ASSERT_TRUE(await(f));
    EXPECT_EQ(f.result(), Outcome::failed);
    // Only the beginning is compared; the detail after it is left open.
    EXPECT_TRUE(m.lastMessage()->startsWith(QStringLiteral("Couldn't stop example.judged. ")));
    MacSim::clearKnob(QStringLiteral("launchctl-print-fail"));

    // An enable whose verification read fails is not taken as done.
    sim::override(D::user, label, true);
    // The override was set to disabled just above, and this scan has to see it before printing is
    // made to fail.
    const LaunchService off = listed(m, id);
    ASSERT_TRUE(off.disabled);
    MacSim::setKnob(QStringLiteral("launchctl-print-fail"));
    f = m.setEnabled(off, true, false);
    ASSERT_TRUE(await(f));
    EXPECT_EQ(f.result(), Outcome::failed);
    EXPECT_TRUE(m.lastMessage()->startsWith(QStringLiteral("Couldn't enable example.judged. ")));
}

// The job has no property list, so once booted out it is neither loaded nor on disk and drops off
// the list. With a readable domain that absence proves the stop, unlike the failed read in the
// test before.
TEST_F(ServicesControl, AJobThatVanishesCountsAsStopped) {
    const QString label = QStringLiteral("org.example.registered");
    sim::load(D::user, label, 4200);
    ServicesManager m;
    const LaunchService job = listed(m, QStringLiteral("user/") + label);
    EXPECT_EQ(job.origin, LaunchService::Origin::registered);
    QFuture<Outcome> f = m.stop(job);
    ASSERT_TRUE(await(f));
    EXPECT_EQ(f.result(), Outcome::ok);
    EXPECT_FALSE(sim::find(m.services(), job.id()));
    EXPECT_EQ(m.lastMessage(),
              QStringLiteral(
                  "example.registered stopped. It will start again at login — use Disable to prevent that."));
}

// Cancelling happens before any command runs, so the events carry no exit field. They also differ
// from each other: the stop names its domain, the change of state names the wanted value instead.
TEST_F(ServicesControl, ACancelledPromptEndsWithTwoFieldEvents) {
    const QString label = QStringLiteral("com.example.cancelled");
    const QString path = sim::plist(folderOf(D::system), label + QStringLiteral(".plist"), label);
    sim::load(D::system, label, 4300, QStringLiteral("0"), path);
    ServicesManager m;
    const LaunchService job = listed(m, QStringLiteral("system/") + label);
    MacSim::setKnob(QStringLiteral("osascript-cancel"));
    LogCapture log;
    QFuture<Outcome> stop = m.stop(job);
    ASSERT_TRUE(await(stop));
    EXPECT_EQ(stop.result(), Outcome::cancelled);
    EXPECT_EQ(m.lastMessage(), QStringLiteral("Cancelled."));
    // The copy from before the stop can be used again because the cancelled stop left the job as
    // it was.
    QFuture<Outcome> disable = m.setEnabled(job, false, true);
    ASSERT_TRUE(await(disable));
    EXPECT_EQ(disable.result(), Outcome::cancelled);
    EXPECT_EQ(
        serviceEvents(log),
        (QStringList{"event=service.stop domain=system label=com.example.cancelled result=cancelled",
                     "event=service.setEnabled enabled=no label=com.example.cancelled result=cancelled"}));
    // No control verb may reach launchctl once the dialog is dismissed.
    EXPECT_TRUE(controlCalls().isEmpty());
    EXPECT_TRUE(m.busy().isEmpty());
}

TEST_F(ServicesControl, SecurityJobsAreRefusedWithoutBusyMarks) {
    const QString label = QStringLiteral("com.crowdstrike.falcond");
    sim::plist(folderOf(D::system), label + QStringLiteral(".plist"), label);
    sim::load(D::system, label, 4400);
    ServicesManager m;
    const LaunchService job = listed(m, QStringLiteral("system/") + label);
    // The refusals below depend on the kind given by the scan, so a change in how labels are
    // classified should stop the test here.
    ASSERT_EQ(job.kind, ServiceKind::security);

    // Busy marks can come and go within an operation, and a look at the end would miss them. The
    // flag is updated at each change signal and stays set once a mark was seen.
    bool everBusy = false;
    QObject::connect(&m, &ServicesManager::changed, [&] { everBusy = everBusy || !m.busy().isEmpty(); });
    LogCapture log;
    const QString sentence =
        QStringLiteral("crowdstrike.falcond is a security/management agent — Zenlar won't change it.");
    // All three operations are started while the list is built, before the first wait. Enabling is
    // refused as well, not just stopping and disabling.
    for (const QFuture<Outcome>& f :
         {m.stop(job), m.setEnabled(job, false, true), m.setEnabled(job, true, true)}) {
        ASSERT_TRUE(await(f));
        EXPECT_EQ(f.result(), Outcome::blocked);
        EXPECT_EQ(m.lastMessage(), sentence);
    }
    const QString blocked =
        QStringLiteral("event=service.blocked kind=security label=com.crowdstrike.falcond result=skipped");
    EXPECT_EQ(serviceEvents(log), (QStringList{blocked, blocked, blocked}));

    // The batch form drops this kind silently: the previous message stays and no fourth event is
    // written.
    const std::optional<QString> before = m.lastMessage();
    ASSERT_TRUE(await(m.disableAll(ServiceKind::security)));
    EXPECT_EQ(m.lastMessage(), before);
    EXPECT_EQ(serviceEvents(log).size(), 3);
    EXPECT_FALSE(everBusy);
    EXPECT_TRUE(controlCalls().isEmpty());
}
