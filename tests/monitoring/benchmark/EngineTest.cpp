/*
 * Runs the benchmark engine on stub scores and a hand-set clock, and checks what it publishes,
 * stores and schedules. A run passes through four stages, announces them by changed, then adds to
 * the history in memory and hands the file to a background worker, so flushHistoryWorker() must
 * come before the file is read. Settings meant to be found at start are written before make(),
 * while the clock is read anew and `now` can move afterwards. The schedule tests call
 * checkSchedule() themselves instead of waiting for the five-minute timer.
 */
#include "BenchmarkEngineFixture.h"

#include <QFile>

namespace {

using Trigger = BenchmarkRecord::Trigger;

// What the engine shows at one changed signal. The exact comparison of doubles holds because the
// progress moves in quarters, which binary floating point represents exactly.
struct Step {
    double progress;
    QString task;
    bool operator==(const Step&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// Step. Without it a failed comparison would print raw bytes.
void PrintTo(const Step& s, std::ostream* os) {
    *os << '(' << s.progress << ", \"" << s.task.toStdString() << "\")";
}

TEST_F(BenchmarkEngineTest, ManualRunPublishesEachStepThenRecords) {
    BenchmarkEngine& e = make();
    QList<Step> steps;
    QObject::connect(&e, &BenchmarkEngine::changed, [&] { steps.append({e.progress(), e.currentTask()}); });

    ASSERT_TRUE(await(e.run(QStringLiteral("Baseline"), Trigger::manual)));

    // Progress counts the stages already finished, so the first signal shows 0 and the fourth
    // 0.75. The end is a single signal with progress 1 and no task.
    const QList<Step> expected = {{0, QStringLiteral("Single-core CPU")},
                                  {0.25, QStringLiteral("Multi-core CPU")},
                                  {0.5, QStringLiteral("Memory bandwidth")},
                                  {0.75, QStringLiteral("Disk I/O")},
                                  {1, QString()}};
    EXPECT_EQ(steps, expected);
    EXPECT_FALSE(e.isRunning());
    EXPECT_EQ(e.results(), (QList<BenchmarkResult>{{1, QStringLiteral("Baseline"), 10, 50, 20'000, 1'000}}));
    EXPECT_EQ(e.counter(), 1);
    ASSERT_EQ(e.history().size(), 1);
    const BenchmarkRecord& record = e.history()[0];
    EXPECT_EQ(record.trigger, Trigger::manual);
    EXPECT_EQ(record.date, now);
    EXPECT_FALSE(record.id.isNull());
    EXPECT_EQ((std::array{record.singleCore, record.multiCore, record.memoryBandwidth, record.disk}),
              (std::array{10.0, 50.0, 20'000.0, 1'000.0}));
    // The run leaves exactly one audit line. Of the 565, the single-core score accounts for 4 × 10
    // = 40.
    EXPECT_EQ(auditLines(),
              QStringList{QStringLiteral("event=benchmark.run overall=565 trigger=manual result=ok")});

    // A manual run is not today's attempt.
    EXPECT_EQ(BenchmarkEngineTestAccess::lastAttemptDay(e), std::nullopt);
    EXPECT_FALSE(settings().contains(QStringLiteral("benchmark.lastAttemptDay")));

    // The save is queued when the run ends; loading without this wait could find no file yet.
    flushHistoryWorker();
    EXPECT_EQ(BenchmarkHistoryStore::load(), e.history());
}

TEST_F(BenchmarkEngineTest, OverallRoundsTiesToEven) {
    // With the other scores at zero the total is exactly a half. Ties to even gives 564, where
    // rounding halves up would give 565.
    scores = {141.125, 0.0, 0.0, 0.0}; // 4 × 141.125 = 564.5 exactly
    BenchmarkEngine& e = make();
    ASSERT_TRUE(await(e.run(QStringLiteral("Baseline"), Trigger::scheduled)));
    EXPECT_EQ(auditLines(),
              QStringList{QStringLiteral("event=benchmark.run overall=564 trigger=scheduled result=ok")});
}

// A scheduled run leaves the results list and its counter alone, so the label passed in is not
// used anywhere that shows.
TEST_F(BenchmarkEngineTest, ScheduledRunAddsHistoryOnly) {
    BenchmarkEngine& e = make();
    ASSERT_TRUE(await(e.run(QStringLiteral("ignored"), Trigger::scheduled)));
    EXPECT_EQ(e.results(), QList<BenchmarkResult>());
    EXPECT_EQ(e.counter(), 0);
    ASSERT_EQ(e.history().size(), 1);
    EXPECT_EQ(e.history()[0].trigger, Trigger::scheduled);
}

TEST_F(BenchmarkEngineTest, RunWhileRunningDoesNothing) {
    // Must be set before run(): the single-core stub checks it once on entry and then waits at the
    // gate.
    holding = true;
    BenchmarkEngine& e = make();
    const QFuture<void> first = e.run(QStringLiteral("Baseline"), Trigger::manual);
    ASSERT_TRUE(e.isRunning());

    int changes = 0;
    // Connected after the first run has begun, so a signal counted here could come from nothing
    // but the second call.
    QObject::connect(&e, &BenchmarkEngine::changed, [&] { ++changes; });
    const QFuture<void> second = e.run(QStringLiteral("After tweaks"), Trigger::manual);
    // The refused call returns a future that is already finished and does not join the run in
    // progress.
    EXPECT_TRUE(second.isFinished());
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(first.isFinished());

    // Cleared before the release, so one permit frees the waiting stub and no later measurement
    // stops at the gate.
    holding = false;
    gate.release();
    ASSERT_TRUE(await(first));
    EXPECT_EQ(e.results().size(), 1);
    EXPECT_EQ(e.results()[0].label, QStringLiteral("Baseline"));
    EXPECT_EQ(e.history().size(), 1);
    EXPECT_EQ(auditLines().size(), 1);
}

// Labels follow the number of results held, while ids follow a counter that is never wound back
// here.
TEST_F(BenchmarkEngineTest, LabelsAndIdsAcrossAClear) {
    BenchmarkEngine& e = make();
    QStringList labels;
    for (int i = 0; i < 3; ++i) {
        labels << e.nextLabel();
        // Asking for the label a second time gives the same text, since it changes with the
        // results and not with the asking.
        ASSERT_TRUE(await(e.run(e.nextLabel(), Trigger::manual)));
    }
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Baseline"), QStringLiteral("After tweaks"),
                                   QStringLiteral("Run 3")}));
    EXPECT_EQ(e.baseline()->id, 1);
    EXPECT_EQ(e.latest()->id, 3);

    // Empties the results but neither the counter nor the history. The next run is therefore
    // labelled Baseline again, yet gets id 4 and becomes the fourth history record.
    e.setResults({});
    EXPECT_EQ(e.latest(), std::nullopt);
    EXPECT_EQ(e.baseline(), std::nullopt);
    EXPECT_EQ(e.nextLabel(), QStringLiteral("Baseline"));
    ASSERT_TRUE(await(e.run(e.nextLabel(), Trigger::manual)));
    EXPECT_EQ(e.results(), (QList<BenchmarkResult>{{4, QStringLiteral("Baseline"), 10, 50, 20'000, 1'000}}));
    EXPECT_EQ(e.history().size(), 4);
}

// An hour that is not a number reads as 12 and an unreadable attempt day as none. The file itself
// must stay byte for byte as it was, so starting the engine may not write corrected values back.
TEST_F(BenchmarkEngineTest, StoredSettingsReadAsTheyAreAndStayUntouched) {
    Defaults s = settings();
    s.setBool(QStringLiteral("benchmark.daily"), true);
    s.setString(QStringLiteral("benchmark.dailyHour"), QStringLiteral("abc"));
    s.setString(QStringLiteral("benchmark.lastAttemptDay"), QStringLiteral("yesterday-ish"));
    QFile file(s.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    file.close();

    now = utc("2025-03-05T12:30:00");
    BenchmarkEngine& e = make();
    EXPECT_TRUE(e.dailyEnabled());
    EXPECT_EQ(e.dailyHour(), 12);
    EXPECT_EQ(BenchmarkEngineTestAccess::lastAttemptDay(e), std::nullopt);
    ASSERT_NE(e.scheduleTimer(), nullptr);
    EXPECT_TRUE(e.scheduleTimer()->isActive());
    // The timer counts in milliseconds and checkInterval() in seconds: 300 × 1000 = 300,000. The
    // grace window of 14,400 seconds is four hours, so at 12:30 a run due at 12:00 is still in
    // time.
    EXPECT_EQ(e.scheduleTimer()->interval(), 300'000);
    EXPECT_EQ(e.checkInterval(), 300);
    EXPECT_EQ(e.graceWindow(), 14'400);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), stored);
    file.close();

    // The garbage attempt counts as none: today's run is still due.
    ASSERT_TRUE(await(BenchmarkEngineTestAccess::checkSchedule(e)));
    EXPECT_EQ(e.history().size(), 1);
    // The attempt keeps the full moment of the check, 12:30, and not just the date.
    EXPECT_EQ(BenchmarkEngineTestAccess::lastAttemptDay(e), now);
}

// Hand edits: a flag that is no flag leaves the schedule off, and an hour outside the day is
// kept as it stands and never comes due, rather than running at an hour nobody chose.
TEST_F(BenchmarkEngineTest, StoredValuesOfTheWrongKindScheduleNothing) {
    // Half an hour after the default hour of 12, so a fallback to that default would start a run
    // and be noticed.
    now = utc("2025-03-05T12:30:00");
    settings().setString(QStringLiteral("benchmark.daily"), QStringLiteral("maybe"));
    BenchmarkEngine& off = make();
    EXPECT_FALSE(off.dailyEnabled());
    EXPECT_EQ(off.scheduleTimer(), nullptr);
    EXPECT_EQ(off.nextDueDate(), std::nullopt);

    settings().setBool(QStringLiteral("benchmark.daily"), true);
    // 24 is the first value past the last hour of the day and -1 the last one before it begins.
    // Unlike the text "abc", these are numbers and are reported as stored instead of being
    // replaced by 12.
    for (const int stored : {99, 24, -1}) {
        SCOPED_TRACE(stored);
        settings().setInt(QStringLiteral("benchmark.dailyHour"), stored);
        // make() destroys the engine it made before, so `off` and the previous round's `e` must
        // not be used after this.
        BenchmarkEngine& e = make();
        EXPECT_EQ(e.dailyHour(), stored);
        EXPECT_EQ(e.nextDueDate(), std::nullopt);
        ASSERT_TRUE(await(BenchmarkEngineTestAccess::checkSchedule(e)));
        EXPECT_TRUE(e.history().isEmpty());
        EXPECT_EQ(BenchmarkEngineTestAccess::lastAttemptDay(e), std::nullopt);
        EXPECT_EQ(settings().intValue(QStringLiteral("benchmark.dailyHour")), stored);
    }
}

// A run killed during its disk stage leaves its scratch file; the next run clears such files
// first, after the stages that do not touch the disk.
TEST_F(BenchmarkEngineTest, StaleScratchFilesAreRemovedRightBeforeTheDiskStage) {
    BenchmarkEngine::Environment env = environment();
    std::atomic<int> measured = 0;
    std::atomic<int> sweptAfter = -1;
    std::atomic<int> sweeps = 0;
    // Wraps the four stubs so that they count themselves. The old function is copied into `inner`
    // before the assignment replaces it; a wrapper that looked it up through the pointer would
    // call itself.
    for (std::function<double()>* measurement :
         {&env.singleCore, &env.multiCore, &env.memoryBandwidth, &env.disk})
        *measurement = [&measured, inner = *measurement] {
            ++measured;
            return inner();
        };
    // These functions refer to locals of the test while the engine outlives them, so both runs
    // have to be finished before the body ends.
    env.removeStaleScratch = [&] {
        sweptAfter = measured.load();
        ++sweeps;
    };
    engine = std::make_unique<BenchmarkEngine>(env);
    ASSERT_TRUE(await(engine->run(QStringLiteral("Baseline"), Trigger::manual)));
    // Three stages have been counted when the sweep runs, so it falls after memory bandwidth and
    // before disk. It is checked after the first run because the count goes on: the second sweep
    // would see 7.
    EXPECT_EQ(sweptAfter, 3);
    ASSERT_TRUE(await(engine->run(QStringLiteral("After tweaks"), Trigger::manual)));
    EXPECT_EQ(sweeps, 2);
}

TEST_F(BenchmarkEngineTest, DailySwitch) {
    BenchmarkEngine& e = make();
    EXPECT_FALSE(e.dailyEnabled());
    EXPECT_EQ(e.scheduleTimer(), nullptr);

    now = utc("2025-03-05T12:30:00"); // due since 12:00
    int changes = 0;
    QObject::connect(&e, &BenchmarkEngine::changed, [&] { ++changes; });
    // Turning the schedule on sends one changed signal, stores the flag and creates the timer.
    e.setDailyEnabled(true);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(settings().boolValue(QStringLiteral("benchmark.daily")));
    ASSERT_NE(e.scheduleTimer(), nullptr);
    const QTimer* timer = e.scheduleTimer();
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 300'000);
    // Nothing is checked at once; the same value again keeps the one timer.
    QCoreApplication::processEvents();
    EXPECT_FALSE(e.isRunning());
    EXPECT_EQ(BenchmarkEngineTestAccess::lastAttemptDay(e), std::nullopt);
    // Setting the same value still sends changed, hence the count of 2, but must not restart the
    // wait by making a new timer.
    e.setDailyEnabled(true);
    EXPECT_EQ(e.scheduleTimer(), timer);
    EXPECT_EQ(changes, 2);

    // With the Mac in this thermal state the check leaves a note, which gives the switch-off below
    // something to clear.
    thermal.setState(ThermalStateSource::Fair);
    ASSERT_TRUE(await(BenchmarkEngineTestAccess::checkSchedule(e)));
    ASSERT_NE(e.scheduleNote(), std::nullopt);

    e.setDailyEnabled(false);
    EXPECT_EQ(e.scheduleTimer(), nullptr);
    EXPECT_EQ(e.scheduleNote(), std::nullopt);
    // The fallback passed here is true, so reading false proves that the value was stored; a key
    // that had merely been removed would read true.
    EXPECT_FALSE(settings().boolValue(QStringLiteral("benchmark.daily"), true));
    EXPECT_TRUE(settings().contains(QStringLiteral("benchmark.daily")));
}

// One attempt a day is allowed for a given hour, and choosing a new hour forgets the attempt.
TEST_F(BenchmarkEngineTest, NewHourAfterTodaysAttemptRunsToday) {
    Defaults s = settings();
    s.setBool(QStringLiteral("benchmark.daily"), true);
    s.setInt(QStringLiteral("benchmark.dailyHour"), 9);
    // Exactly the chosen hour, which already counts as due.
    now = utc("2025-03-05T09:00:00");
    BenchmarkEngine& e = make();
    ASSERT_TRUE(await(BenchmarkEngineTestAccess::checkSchedule(e)));
    ASSERT_EQ(e.history().size(), 1);
    EXPECT_EQ(s.stringValue(QStringLiteral("benchmark.lastAttemptDay")),
              QStringLiteral("2025-03-05T09:00:00Z"));

    // Two hours past 09:00 is within the four-hour grace window, so today's attempt alone keeps
    // this check from running.
    now = utc("2025-03-05T11:00:00");
    ASSERT_TRUE(await(BenchmarkEngineTestAccess::checkSchedule(e)));
    EXPECT_EQ(e.history().size(), 1); // attempted today

    // Removes the stored attempt along with changing the hour. At 11:00 the new hour of 10 is one
    // hour past and within the grace window, so the next check adds a second record.
    e.setDailyHour(10);
    EXPECT_EQ(s.intValue(QStringLiteral("benchmark.dailyHour")), 10);
    EXPECT_FALSE(s.contains(QStringLiteral("benchmark.lastAttemptDay")));
    ASSERT_TRUE(await(BenchmarkEngineTestAccess::checkSchedule(e)));
    EXPECT_EQ(e.history().size(), 2);
}

TEST_F(BenchmarkEngineTest, HistoryFileFollowsRunsAndClears) {
    BenchmarkEngine& e = make();
    // A run and a clear asked at once: the clear wins, whatever the threads do.
    ASSERT_TRUE(await(e.run(QStringLiteral("Baseline"), Trigger::manual)));
    // Awaiting the clear covers the deletion of the file too. The results and the counter are
    // separate from the history and survive it.
    ASSERT_TRUE(await(e.clearHistory()));
    EXPECT_EQ(e.history(), QList<BenchmarkRecord>());
    EXPECT_FALSE(QFile::exists(BenchmarkHistoryStore::url()));
    EXPECT_EQ(e.results().size(), 1);
    EXPECT_EQ(e.counter(), 1);
}

// The file holds at most 400 records, but the engine does not shorten its own list to match.
TEST_F(BenchmarkEngineTest, EngineKeepsWhatTheFileTrims) {
    QList<BenchmarkRecord> stored;
    for (int i = 0; i < 400; ++i)
        stored.append({QUuid::createUuid(), utc("2025-01-01T00:00:00").addSecs(i), Trigger::manual, 1, 2, 3,
                       double(i)});
    // Written before make(), since the engine takes its history from the file when it is created.
    BenchmarkHistoryStore::save(stored);

    BenchmarkEngine& e = make();
    EXPECT_EQ(e.history(), stored);
    ASSERT_TRUE(await(e.run(QStringLiteral("Baseline"), Trigger::manual)));
    EXPECT_EQ(e.history().size(), 401);
    flushHistoryWorker();
    // Of the 401 records the file drops the one at the front, the oldest, and keeps the new run at
    // the end.
    EXPECT_EQ(BenchmarkHistoryStore::load(), e.history().mid(1));
}

} // namespace
