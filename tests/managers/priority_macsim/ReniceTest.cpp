// Renicing one process and a whole target as root, against the macOS meaning of renice.
#include "PrioritySim.h"

#include "support/Builders.h"

namespace {

// Drives single-process and whole-target renicing through the manager and judges the result by its
// message, the arguments the fakes received, the audit lines and the nice value left in the table.
// The fixture seeds the process table and each test sets its knobs before the call they should
// affect. Results are read once the returned future has ended, except in the overlap test, which
// holds renice open to look at the busy marks in between.
const QString kJob = QStringLiteral("/usr/local/bin/job");

class PriorityRenice : public PrioritySim {
protected:
    // The base setup installs a table with launchd alone, so this one must come after it or its
    // rows would be lost. A fatal failure in the base only leaves that function, hence the check
    // before going on.
    void SetUp() override {
        PrioritySim::SetUp();
        if (HasFatalFailure()) return;
        MacSim::setProcesses({row(1, QStringLiteral("/sbin/launchd"), 0, QStringLiteral("root")),
                              row(500, kJob, 10),
                              row(501, QStringLiteral("/usr/sbin/sshd"), 0, QStringLiteral("root"))});
    }

    // Builds the record a caller would pass in, without looking at the table. Its nice can
    // therefore differ from the value the simulated process really has.
    static PriorityProcess job(qint64 nice) { return build::process(500, kJob, nice); }
};

// Success depends on the value found in the table after the run, not on what renice reports. That
// is why the same failing knob gives ok when the process already sits at 5 and failed when it sits
// at 10.
TEST_F(PriorityRenice, SetNiceJudgedByTheValueReadBack) {
    struct Row {
        const char* name;
        int before;    // the process's value in the table
        // Kept apart from the table's value to show where the audit's "from" comes from: the row
        // clamped to 20 has 0 in the table and 3 in the record, and 3 is logged.
        qint64 listed; // the value the record carries ("from")
        qint64 asked;
        // Requests are limited to -10 through 20, so -20 becomes -10 and 25 becomes 20. This value
        // must reach renice, the message and the audit alike.
        qint64 to; // the clamped request
        QStringList knobs;
        bool ended; // the process is gone before the renice
        const char* message;
        std::optional<Log::Outcome> outcome;
    };
    const Row rows[] = {
        {"reset from 10", 10, 10, 0, 0, {}, false, "job priority set to 0.", Log::Outcome::ok},
        {"boost from 10", 10, 10, -5, -5, {}, false, "job priority set to -5.", Log::Outcome::ok},
        {"clamped up to -10", 0, 0, -20, -10, {}, false, "job priority set to -10.", Log::Outcome::ok},
        {"clamped down to 20", 0, 3, 25, 20, {}, false, "job priority set to 20.", Log::Outcome::ok},
        {"already at the value, whatever renice says",
         5,
         5,
         5,
         5,
         {"renice-fail"},
         false,
         "job priority set to 5.",
         Log::Outcome::ok},
        {"refused",
         10,
         10,
         0,
         0,
         {"renice-fail"},
         false,
         "Couldn't change priority for job. renice: 500: setpriority: Permission denied",
         Log::Outcome::failed},
        {"ended meanwhile",
         10,
         10,
         0,
         0,
         {},
         true,
         "Couldn't change priority for job. renice: 500: getpriority: No such process",
         Log::Outcome::failed},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Clears the previous row's knobs and recorded calls. The process table outlives a reset,
        // so it is set again for each row.
        MacSim::reset();
        if (r.ended)
            MacSim::setProcesses({row(1, QStringLiteral("/sbin/launchd"), 0, QStringLiteral("root"))});
        else
            MacSim::setProcesses({row(1, QStringLiteral("/sbin/launchd"), 0, QStringLiteral("root")),
                                  row(500, kJob, r.before)});
        // Passwordless mode: the renice's own error text comes back.
        MacSim::setKnob(QStringLiteral("sudo-nopasswd"));
        for (const QString& knob : r.knobs)
            MacSim::setKnob(knob);
        LogCapture log;
        PriorityManager manager;
        ASSERT_TRUE(await(manager.setNice(job(r.listed), r.asked)));

        EXPECT_EQ(manager.lastMessage(), QString::fromUtf8(r.message));
        EXPECT_TRUE(manager.busy().isEmpty());
        // Exactly one renice is expected in each row, even when the process already has the wanted
        // value or has ended.
        EXPECT_EQ(MacSim::argumentsOf(QStringLiteral("renice")),
                  (std::vector<QStringList>{{QString::number(r.to), "-p", "500"}}));
        const QString base = QString::number(r.to);
        if (r.outcome == Log::Outcome::ok) {
            EXPECT_EQ(niceOf(500), r.to);
            EXPECT_EQ(
                auditsOf(log, "priority.setNice"),
                QStringList{audit(
                    "priority.setNice",
                    {{"pid", "500"}, {"process", "job"}, {"from", QString::number(r.listed)}, {"to", base}},
                    Log::Outcome::ok)});
        } else {
            // Takes everything after the first "job. ", so the expected audit error is the tool's
            // own text. In the refused row that leaves "renice: 500: setpriority: Permission
            // denied".
            const QString detail = QString::fromUtf8(r.message).section(QStringLiteral("job. "), 1);
            // A failed line adds what the read-back found: the unchanged 10 for a refusal, "gone"
            // when the pid is no longer in the table.
            EXPECT_EQ(
                auditsOf(log, "priority.setNice"),
                QStringList{audit("priority.setNice",
                                  {{"pid", "500"},
                                   {"process", "job"},
                                   {"from", QString::number(r.listed)},
                                   {"to", base},
                                   {"actual", r.ended ? QStringLiteral("gone") : QString::number(r.before)},
                                   {"error", detail}},
                                  Log::Outcome::failed)});
        }
        // Both lists were refreshed before the sentence.
        EXPECT_GE(callCount(QStringLiteral("pgrep")), 6u);
        const std::vector<QStringList> ps = MacSim::argumentsOf(QStringLiteral("ps"));
        EXPECT_TRUE(std::any_of(ps.begin(), ps.end(),
                                [](const QStringList& a) { return a.contains(QStringLiteral("-Ao")); }));
    }
}

// A dismissed prompt: the sentence and the event, and no list is read again.
TEST_F(PriorityRenice, CancelledPromptRefreshesNothing) {
    PriorityManager manager;
    // Both lists are filled first, so the comparisons at the end can tell an untouched list from
    // one that was read again or cleared.
    ASSERT_TRUE(await(manager.refresh()));
    ASSERT_TRUE(await(manager.refreshLive()));
    const QList<PriorityProcess> processes = manager.processes(), live = manager.liveProcesses();
    ASSERT_FALSE(processes.isEmpty());
    // Drops the calls made by the two refreshes above. The ps and pgrep counts below then cover
    // the two cancelled actions alone.
    MacSim::reset();
    MacSim::setKnob(QStringLiteral("osascript-cancel"));
    LogCapture log;

    ASSERT_TRUE(await(manager.setNice(job(10), -20)));
    EXPECT_EQ(manager.lastMessage(), QStringLiteral("Cancelled."));
    // A cancelled line carries the clamped request as "nice" and has no "from" or "to", unlike the
    // lines of a finished renice. Here the requested -20 is logged as -10.
    EXPECT_EQ(
        auditsOf(log, "priority.setNice"),
        QStringList{audit("priority.setNice", {{"pid", "500"}, {"nice", "-10"}}, Log::Outcome::cancelled)});
    ASSERT_TRUE(await(manager.applyTarget(target("ssh"))));
    EXPECT_EQ(manager.lastMessage(), QStringLiteral("Cancelled."));
    // The process count and exit code are left out, as no renice ran that could supply an exit
    // code.
    EXPECT_EQ(auditsOf(log, "priority.applyTarget"),
              QStringList{audit("priority.applyTarget", {{"target", "ssh"}, {"nice", "-5"}},
                                Log::Outcome::cancelled)});

    EXPECT_EQ(MacSim::promptCount(), 2);
    EXPECT_EQ(callCount(QStringLiteral("ps")), 0u);
    EXPECT_EQ(callCount(QStringLiteral("pgrep")), 1u); // applyTarget's own look-up
    EXPECT_EQ(manager.processes(), processes);
    EXPECT_EQ(manager.liveProcesses(), live);
    EXPECT_TRUE(manager.busy().isEmpty());
    EXPECT_TRUE(manager.busyTargets().isEmpty());
    EXPECT_EQ(niceOf(500), 10);
}

// The pid is marked while its renice runs; two calls for one pid keep it until the second ends.
TEST_F(PriorityRenice, BusyCountsOverlappingCalls) {
    // Without a password prompt the call goes straight on to renice, the step this test holds.
    MacSim::setKnob(QStringLiteral("sudo-nopasswd"));
    PriorityManager manager;
    // The hold has to be in place before the call, or the renice could finish before the mark is
    // checked.
    MacSim::hold(QStringLiteral("renice"));
    const QFuture<void> first = manager.setNice(job(10), 0);
    // Checked before anything is awaited: the mark must be set by the time setNice returns its
    // future.
    EXPECT_TRUE(manager.busy().contains(500));
    ASSERT_TRUE(awaitCondition([] { return MacSim::heldCount(QStringLiteral("renice")) == 1; }));
    EXPECT_TRUE(manager.busy().contains(500));
    // Let the first go, then hold the second's renice until the first has ended.
    MacSim::release(QStringLiteral("renice"));
    // The first renice must have left the hold before a new one is set. Otherwise it could be
    // caught again, and a held count of 1 would not prove that the second call had arrived.
    ASSERT_TRUE(awaitCondition([] { return MacSim::heldCount(QStringLiteral("renice")) == 0; }));
    MacSim::hold(QStringLiteral("renice"));
    const QFuture<void> second = manager.setNice(job(10), 5);
    ASSERT_TRUE(awaitCondition([] { return MacSim::heldCount(QStringLiteral("renice")) == 1; }));
    ASSERT_TRUE(await(first));
    EXPECT_EQ(manager.lastMessage(), QStringLiteral("job priority set to 0."));
    // Two calls marked pid 500 and one has ended, so one mark is left. A plain set would have lost
    // the pid here, while the second renice is still held.
    EXPECT_TRUE(manager.busy().contains(500));
    MacSim::release(QStringLiteral("renice"));
    ASSERT_TRUE(await(second));
    EXPECT_EQ(manager.lastMessage(), QStringLiteral("job priority set to 5."));
    EXPECT_TRUE(manager.busy().isEmpty());
}

// Renicing a target sets an absolute value. The second run sends -5 again and the process stays at
// -5 instead of sinking to -10.
TEST_F(PriorityRenice, ApplyTarget) {
    PriorityManager manager;
    LogCapture log;
    // One ssh process: the singular, and a second run leaves it where the first put it.
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(await(manager.applyTarget(target("ssh"))));
        EXPECT_EQ(manager.lastMessage(), QStringLiteral("SSH sessions: 1 process set to nice -5."));
        EXPECT_EQ(niceOf(501), -5);
    }
    EXPECT_EQ(MacSim::argumentsOf(QStringLiteral("renice")),
              (std::vector<QStringList>{{"-5", "-p", "501"}, {"-5", "-p", "501"}}));
    // "pids" is the number of processes found, not a pid. Both runs must log the same line,
    // including the one that changes nothing.
    const QString ok =
        audit("priority.applyTarget", {{"target", "ssh"}, {"nice", "-5"}, {"pids", "1"}, {"exit", "0"}},
              Log::Outcome::ok);
    EXPECT_EQ(auditsOf(log, "priority.applyTarget"), (QStringList{ok, ok}));
    // The target list was refreshed before the sentence; the live list was not.
    ASSERT_EQ(manager.processes().size(), 1);
    EXPECT_EQ(manager.processes().first().nice, -5);
    EXPECT_TRUE(manager.liveProcesses().isEmpty());
    EXPECT_TRUE(manager.busyTargets().isEmpty());
}

// When the look-up finds no process, the action ends before it asks for rights: no renice, no
// prompt and no audit line, just the sentence.
TEST_F(PriorityRenice, ApplyTargetWithNothingRunning) {
    PriorityManager manager;
    LogCapture log;
    ASSERT_TRUE(await(manager.applyTarget(target("docker"))));
    EXPECT_EQ(manager.lastMessage(), QStringLiteral("No running Docker processes."));
    EXPECT_EQ(callCount(QStringLiteral("renice")), 0u);
    EXPECT_EQ(MacSim::promptCount(), 0);
    EXPECT_EQ(auditsOf(log, "priority.applyTarget"), QStringList{});
    EXPECT_TRUE(manager.busyTargets().isEmpty());
}

// Two matching processes show that a refusal keeps the error of each pid, in the order renice
// printed them.
TEST_F(PriorityRenice, ApplyTargetRefused) {
    MacSim::setProcesses({row(501, QStringLiteral("/usr/sbin/sshd"), 0, QStringLiteral("root")),
                          row(502, QStringLiteral("/usr/sbin/sshd"), 0, QStringLiteral("root"))});
    MacSim::setKnob(QStringLiteral("renice-fail"));
    MacSim::setKnob(QStringLiteral("sudo-nopasswd"));
    PriorityManager manager;
    LogCapture log;
    ASSERT_TRUE(await(manager.applyTarget(target("ssh"))));
    const QString error = QStringLiteral(
        "renice: 501: setpriority: Permission denied\nrenice: 502: setpriority: Permission denied");
    EXPECT_EQ(manager.lastMessage(), QStringLiteral("Couldn't change priority for SSH sessions. ") + error);
    // The audit records the count and the exit code without the error text, which goes into the
    // message alone.
    EXPECT_EQ(auditsOf(log, "priority.applyTarget"),
              QStringList{audit("priority.applyTarget",
                                {{"target", "ssh"}, {"nice", "-5"}, {"pids", "2"}, {"exit", "1"}},
                                Log::Outcome::failed)});
    EXPECT_EQ(niceOf(501), 0);
}

} // namespace
