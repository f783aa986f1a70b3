/*
 * Checks how powermetrics text turns into cluster speeds, and how a monitor starts, restarts and
 * stops the stream that delivers it. One table test hands whole texts to the parser; elsewhere
 * lines go through the monitor, where a sample marker closes the block before it and publishes its
 * speeds. The live tests replace the admin probe and the stream starter with lambdas that record
 * each run, so a test can deliver lines and end notices itself, early or late. The starter runs
 * off the test's thread, so results are awaited and shared data is atomic or locked.
 */
#include "monitoring/ThermalMonitor.h"
#include "monitoring/PowermetricsParser.h"
#include "platform/ThermalStateSourceFake.h"
#include "support/TestSupport.h"

#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>

struct ThermalMonitorTestAccess {
    static void consume(ThermalMonitor& m, const QString& line) { m.consume(line); }
    static const QStringList& blockLines(const ThermalMonitor& m) { return m.m_blockLines; }
    static void setClusters(ThermalMonitor& m, QList<ClusterSpeed> c) { m.m_clusters = std::move(c); }
    static bool hasStream(const ThermalMonitor& m) { return m.m_stream != nullptr; }
    static bool restartPending(const ThermalMonitor& m) { return m.m_restart->isActive(); }
};

// gtest finds this by argument-dependent lookup, so it has to stay in the global namespace beside
// the type, outside the unnamed one below.
void PrintTo(const ClusterSpeed& c, std::ostream* os) {
    *os << c.name.toStdString() << "(" << c.currentMHz << "/" << c.maxMHz << ")";
}

namespace {

using Access = ThermalMonitorTestAccess;
using Clusters = QList<ClusterSpeed>;

// A sample as the current layout prints it (E first, then P; two CPUs each).
const QString kModernSample =
    QStringLiteral(R"(*** Sampled system activity (Thu Mar  5 10:00:01 2026 +0000) (1002.61ms elapsed) ***


**** Processor usage ****

E-Cluster HW active frequency: 1180 MHz
E-Cluster HW active residency:  37.25% (600 MHz:  55% 912 MHz: 3.5% 1284 MHz: .07% 1752 MHz:  41% 2064 MHz:   0%)
E-Cluster idle residency:  62.75%
CPU 0 frequency: 1204 MHz
CPU 0 active residency:  30.10% (600 MHz:  52% 912 MHz: 4.1% 1284 MHz:   0% 1752 MHz:  43% 2064 MHz:   0%)
CPU 0 idle residency:  69.90%
CPU 1 frequency: 1150 MHz
CPU 1 active residency:  21.00% (600 MHz:  60% 912 MHz: 2.0% 1284 MHz:   0% 1752 MHz:  38% 2064 MHz:   0%)
CPU 1 idle residency:  79.00%

P-Cluster HW active frequency: 702 MHz
P-Cluster HW active residency:   3.11% (660 MHz: 100% 924 MHz:   0% 1188 MHz:   0% 3504 MHz:   0%)
P-Cluster idle residency:  96.89%
CPU 2 frequency: 702 MHz
CPU 2 active residency:   2.00% (660 MHz: 100% 924 MHz:   0% 1188 MHz:   0% 3504 MHz:   0%)
CPU 2 idle residency:  98.00%

CPU Power: 112 mW
GPU Power: 9 mW
ANE Power: 0 mW
Combined Power (CPU + GPU + ANE): 121 mW
)");

// The older layout: more lines per cluster, idle before active per CPU, system lines at the end.
const QString kOlderSample = QStringLiteral(R"(**** Processor usage ****

E-Cluster Online: 100%
E-Cluster HW active frequency: 972 MHz
E-Cluster HW active residency:  12.00% (600 MHz:  80% 972 MHz:  20%)
E-Cluster idle residency:  88.00%
E-Cluster Power: 20 mW
E-Cluster instructions retired: 1.2e+08
E-Cluster instructions per clock: 0.91
CPU 0 frequency: 972 MHz
CPU 0 idle residency:  88.00%
CPU 0 active residency:  12.00% (600 MHz:  80% 972 MHz:  20%)

P0-Cluster Online: 100%
P0-Cluster HW active frequency: 3204 MHz
P0-Cluster HW active residency:  50.00% (660 MHz:  10% 3204 MHz:  90% 3228 MHz:   0%)
P0-Cluster idle residency:  50.00%
P0-Cluster Power: 900 mW
P0-Cluster instructions retired: 4.5e+09
P0-Cluster instructions per clock: 2.1

P1-Cluster Online: 100%
P1-Cluster HW active frequency: 0 MHz
P1-Cluster HW active residency:   0.00% (660 MHz:   0% 3228 MHz:   0%)
P1-Cluster idle residency: 100.00%

System instructions retired: 4.6e+09
System instructions per clock: 2
ANE Power: 0 mW
DRAM Power: 40 mW
CPU Power: 920 mW
GPU Power: 10 mW
Package Power: 970 mW
)");

// expected is in the order the parser returns, each entry being name, current and maximum MHz,
// with a maximum of 0 where no residency line gave one.
struct ParseCase {
    const char* name;
    QString text;
    Clusters expected;
};

// The maximum is the largest step listed in the residency line, even a step at 0 %: in the current
// layout "2064 MHz: 0%" makes 2064 the E-Cluster maximum. Per-CPU lines don't add entries, as they
// lack the "HW active" text after the name.
TEST(ParseClusters, Table) {
    const QString three =
        QStringLiteral("E-Cluster HW active frequency: 972 MHz\n"
                       "E-Cluster HW active residency: 50% (600 MHz: 10% 912 MHz: 20% 972 MHz: 70%)\n"
                       "P0-Cluster HW active frequency: 702 MHz\n");
    // The mid-line cut adds 32 characters, the length of the searched text, so the input ends in 7
    // and the 702 reads as 7. A value that doesn't read doesn't block a later line of the same
    // name. One that does read replaces the earlier value, also for the maximum, so 900 gives way
    // to 800. Blanks and tabs around name and number are trimmed, but a tab doesn't end the
    // number, hence 702 with a tab before MHz fails.
    const std::vector<ParseCase> cases = {
        {"three lines", three, {{"P0-Cluster", 702, 0}, {"E-Cluster", 972, 972}}},
        {"CRLF lines",
         QString(three).replace(QLatin1String("\n"), QLatin1String("\r\n")),
         {{"P0-Cluster", 702, 0}, {"E-Cluster", 972, 972}}},
        {"a full sample of the current layout",
         kModernSample,
         {{"P-Cluster", 702, 3504}, {"E-Cluster", 1180, 2064}}},
        {"a full sample of the older layout",
         kOlderSample,
         {{"P0-Cluster", 3204, 3228}, {"P1-Cluster", 0, 3228}, {"E-Cluster", 972, 972}}},
        {"empty", {}, {}},
        {"garbage", QStringLiteral("\x01\x02 HW active\n::::\n MHz: MHz:\n"), {}},
        {"cut off mid-line",
         kModernSample.left(kModernSample.indexOf(QLatin1String("P-Cluster HW active frequency: 7")) + 32),
         {{"P-Cluster", 7, 0}, {"E-Cluster", 1180, 2064}}},
        {"cut off right after the marker", QStringLiteral("E-Cluster HW active frequency:"), {}},
        {"a decimal point or letters do not read",
         QStringLiteral("E-Cluster HW active frequency: 972.5 MHz\nP-Cluster HW active frequency: abc MHz\n"),
         {}},
        {"another line of the same name reads",
         QStringLiteral("E-Cluster HW active frequency: 972.5 MHz\nE-Cluster HW active frequency: 600 MHz\n"),
         {{"E-Cluster", 600, 0}}},
        {"beyond 64 bits", QStringLiteral("E-Cluster HW active frequency: 9223372036854775808 MHz\n"), {}},
        {"the 64-bit maximum",
         QStringLiteral("E-Cluster HW active frequency: 9223372036854775807 MHz\n"),
         {{"E-Cluster", 9223372036854775807LL, 0}}},
        {"residency only gives no cluster",
         QStringLiteral("E-Cluster HW active residency: 1% (600 MHz: 1%)\n"),
         {}},
        {"a later line replaces an earlier one",
         QStringLiteral(
             "P-Cluster HW active frequency: 100 MHz\nP-Cluster HW active residency: 1% (900 MHz: 1%)\n"
             "P-Cluster HW active frequency: 200 MHz\nP-Cluster HW active residency: 1% (800 MHz: 1%)\n"),
         {{"P-Cluster", 200, 800}}},
        {"a sign",
         QStringLiteral("P-Cluster HW active frequency: +702 MHz\nE-Cluster HW active frequency: -5 MHz\n"),
         {{"P-Cluster", 702, 0}, {"E-Cluster", -5, 0}}},
        {"two signs do not read", QStringLiteral("P-Cluster HW active frequency: +-702 MHz\n"), {}},
        {"a tab inside the word", QStringLiteral("P-Cluster HW active frequency: 702\tMHz\n"), {}},
        {"tabs around name and word",
         QStringLiteral("\tP-Cluster\t HW active frequency: \t702 MHz\n"),
         {{"P-Cluster", 702, 0}}},
        {"P names first, then by name",
         QStringLiteral("GPU HW active frequency: 389 MHz\nE-Cluster HW active frequency: 1 MHz\n"
                        "P1-Cluster HW active frequency: 3 MHz\nP0-Cluster HW active frequency: 2 MHz\n"),
         {{"P0-Cluster", 2, 0}, {"P1-Cluster", 3, 0}, {"E-Cluster", 1, 0}, {"GPU", 389, 0}}},
        {"the marker needs its leading blank", QStringLiteral("E-ClusterHW active frequency: 5 MHz\n"), {}},
        {"the marker is case-sensitive", QStringLiteral("E-Cluster hw active frequency: 5 MHz\n"), {}},
        {"the largest step wins, huge steps skipped",
         QStringLiteral(
             "E-Cluster HW active frequency: 1 MHz\n"
             "E-Cluster HW active residency: (99999999999999999999 MHz: 1% 2000 MHz: 1% 300MHz: 1%)\n"),
         {{"E-Cluster", 1, 2000}}},
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(PowermetricsParser::parseClusters(c.text), c.expected) << c.name;
}

TEST(ThermalMonitorNames, FriendlyNamesLevelsAndStates) {
    // A digit after the P moves to the end of the friendly name, and a name that is no cluster
    // comes back as it is.
    const std::vector<std::pair<const char*, const char*>> names = {
        {"E-Cluster", "Efficiency cores"},
        {"P0-Cluster", "Performance cores 0"},
        {"P1-Cluster", "Performance cores 1"},
        {"P-Cluster", "Performance cores"},
        {"GPU", "GPU"},
    };
    for (const auto& [name, friendly] : names)
        EXPECT_EQ(ClusterSpeed{QString::fromUtf8(name)}.friendlyName(), QString::fromUtf8(friendly)) << name;

    // States such as 7 and -1 are still reported raw by thermalState(), but they rank as level 0
    // and are named unknown, not nominal.
    const std::vector<std::tuple<int, int, const char*>> states = {{0, 0, "nominal"}, {1, 1, "fair"},
                                                                   {2, 2, "serious"}, {3, 3, "critical"},
                                                                   {7, 0, "unknown"}, {-1, 0, "unknown"}};
    for (const auto& [state, level, name] : states) {
        ThermalStateSourceFake source(state);
        ThermalMonitor::Environment env;
        env.thermal = &source;
        ThermalMonitor monitor(env);
        EXPECT_EQ(monitor.thermalState(), state);
        EXPECT_EQ(monitor.levelIndex(), level) << state;
        EXPECT_EQ(ThermalMonitor::stateName(state), QString::fromUtf8(name)) << state;
    }

    // The scale's steps: one per state, in increasing pressure, each named after its state.
    const QList<ThermalMonitor::Level>& levels = ThermalMonitor::levels();
    ASSERT_EQ(levels.size(), 4);
    for (int i = 0; i < levels.size(); ++i) {
        EXPECT_EQ(int(levels[i].state), i);
        EXPECT_EQ(levels[i].name.toLower(), ThermalMonitor::stateName(i));
        EXPECT_TRUE(levels[i].meaning.endsWith(QLatin1Char('.'))) << i;
    }
}

TEST(ThermalMonitorState, ChangeIsAuditedOnceAndRepeatsRepublish) {
    TemporaryHome home;
    LogCapture log;
    ThermalStateSourceFake source(0);
    ThermalMonitor::Environment env;
    env.thermal = &source;
    ThermalMonitor monitor(env);
    QSignalSpy spy(&monitor, &ThermalMonitor::changed);

    source.setState(1);
    ASSERT_TRUE(awaitCondition([&] { return spy.count() == 1; }));
    EXPECT_EQ(monitor.thermalState(), 1);
    source.setState(1);
    ASSERT_TRUE(awaitCondition([&] { return spy.count() == 2; })) << "a repeat republishes";
    // Two notices but one audit line: only a state that differs from the last one is audited.
    EXPECT_EQ(log.auditLines(),
              QStringList{QStringLiteral("event=thermal.stateChange from=nominal to=fair")});
}

// Destroying the monitor has to finish the future it handed out, even with the admin command still
// blocked; otherwise a caller would be left waiting on a monitor that is gone.
TEST(ThermalMonitorSample, AReadingEndsForTheCallerWhenTheMonitorGoes) {
    TemporaryHome home;
    ThermalStateSourceFake source(0);
    // Shared with the worker, which outlives the monitor and the test's frame.
    auto started = std::make_shared<QSemaphore>();
    auto released = std::make_shared<QSemaphore>();
    ThermalMonitor::Environment env;
    env.thermal = &source;
    // The semaphores are captured by value, which keeps them alive until the worker leaves
    // acquire(), after the monitor is gone.
    env.admin = [started, released](const QString&) {
        started->release();
        released->acquire();
        return CommandResult{};
    };
    auto monitor = std::make_unique<ThermalMonitor>(env);
    QFuture<void> reading = monitor->sampleFrequencies();
    // Waits until the command has really begun, so that the monitor is destroyed in the middle of
    // a reading and not before it.
    ASSERT_TRUE(started->tryAcquire(1, 10000));
    EXPECT_FALSE(reading.isFinished()) << "the limit is a minute away";
    monitor.reset();
    EXPECT_TRUE(await(reading));
    // Lets the worker return; without this it would stay blocked in acquire().
    released->release();
}

// ---- the live stream, with an injected probe and stream starter ----

class LiveTest : public ::testing::Test {
public:
    TemporaryHome home;
    ThermalStateSourceFake source;
    std::atomic<int> probes{0};
    std::atomic<bool> unlocked{true};
    std::atomic<bool> startFails{false};
    // Each started run: its handle and its handlers, to deliver notices by hand.
    struct Run {
        std::shared_ptr<CommandRunner::StreamHandle> handle;
        std::function<void(const QString&)> onLine;
        std::function<void()> onEnd;
        QString command;
    };
    QMutex mutex;
    std::vector<Run> runs;
    // While set, the starter waits: a start in flight.
    std::atomic<bool> holdStart{false};
    // While set, the next run ends before its handle is handed back.
    std::atomic<bool> endAtStart{false};
    // Declared after the fakes, flags and run list that its callbacks use, so that it is destroyed
    // before them.
    std::unique_ptr<ThermalMonitor> monitor;
    int nextMinute = 0;

    void SetUp() override { make(std::chrono::milliseconds(0)); }
    void make(std::chrono::milliseconds gap) {
        ThermalMonitor::Environment env;
        env.thermal = &source;
        env.hasPasswordlessAdmin = [this] {
            ++probes;
            return unlocked.load();
        };
        env.streamAdmin =
            [this](const QString& command, std::function<void(const QString&)> onLine,
                   std::function<void()> onEnd) -> std::shared_ptr<CommandRunner::StreamHandle> {
            // Keeps a start in flight by holding the worker here, which works only because the
            // test's thread stays free to clear the flag.
            while (holdStart.load())
                QThread::msleep(2);
            if (startFails.load()) return nullptr;
            auto handle = CommandRunner::StreamHandle::inert();
            // exchange() clears the flag, so only one run ends this way and its restart behaves
            // normally. The call comes before the lock, so that the mutex isn't held while the
            // monitor's handler runs.
            if (endAtStart.exchange(false)) onEnd();
            QMutexLocker lock(&mutex);
            runs.push_back({handle, std::move(onLine), std::move(onEnd), command});
            return handle;
        };
        // Each reading is a minute after the last one. QTime takes minutes 0 to 59, and make()
        // doesn't reset the count, so one test has 60 valid readings.
        env.clock = [this] { return QDateTime(QDate(2026, 3, 5), QTime(10, nextMinute++), Qt::UTC); };
        env.restartGap = gap;
        monitor = std::make_unique<ThermalMonitor>(env);
    }
    size_t runCount() {
        QMutexLocker lock(&mutex);
        return runs.size();
    }
    // Returns a copy, since a restart can grow the vector from the worker and move its elements.
    Run run(size_t i) {
        QMutexLocker lock(&mutex);
        return runs.at(i);
    }
    // Counts from the runs already made, so it also serves a second start. The starter records its
    // run before the monitor has the handle, so both conditions are awaited. A failed ASSERT in
    // this helper leaves only the helper, not the test.
    void startAndWait() {
        const size_t before = runCount();
        monitor->startLive();
        ASSERT_TRUE(awaitCondition([&] { return monitor->live() && runCount() == before + 1; }));
    }
    // Gives queued notices and the worker at least 20 ms to act. It serves checks that nothing
    // happens, where there is no condition to await.
    void settle() {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
    }
    // Calls the run's own line handler, then turns the event loop so that lines queued to the
    // monitor are handled. Lines after the last marker in the text stay unpublished.
    void feed(size_t runIndex, const QString& text) {
        const Run r = run(runIndex);
        for (const QString& line : text.split(QLatin1Char('\n')))
            r.onLine(line);
        settle();
    }
};

TEST_F(LiveTest, ConsumeTable) {
    ThermalMonitor& m = *monitor;
    // A marker on an empty buffer publishes nothing.
    QSignalSpy spy(&m, &ThermalMonitor::changed);
    Access::consume(m, QStringLiteral("*** Sampled system activity (x) ***"));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(m.sampledAt().has_value());

    // Two markers around a block publish once.
    for (const QString& line : kModernSample.split(QLatin1Char('\n')))
        Access::consume(m, line);
    EXPECT_EQ(spy.count(), 0) << "the block is published at the next marker";
    Access::consume(m, QStringLiteral("*** Sampled system activity (y) ***"));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(m.clusters(), (Clusters{{"P-Cluster", 702, 3504}, {"E-Cluster", 1180, 2064}}));
    EXPECT_TRUE(Access::blockLines(m).isEmpty());

    // Maxima carry over: a lower E-Cluster maximum keeps the published one; a new cluster
    // keeps its own.
    for (const char* line :
         {"E-Cluster HW active frequency: 600 MHz", "E-Cluster HW active residency: 1% (600 MHz: 100%)",
          "P1-Cluster HW active frequency: 900 MHz", "P1-Cluster HW active residency: 1% (900 MHz: 100%)",
          "*** Sampled system activity"})
        Access::consume(m, QString::fromUtf8(line));
    // This block's E-Cluster maximum is only 600, so the earlier 2064 stays. P-Cluster isn't in
    // the block and drops out of the list.
    EXPECT_EQ(m.clusters(), (Clusters{{"P1-Cluster", 900, 900}, {"E-Cluster", 600, 2064}}));

    // A block without clusters keeps the speeds.
    Access::consume(m, QStringLiteral("CPU Power: 5 mW"));
    // The marker empties the buffer even when the block yields no speeds, or the CPU Power line
    // would be carried into the next block.
    Access::consume(m, QStringLiteral("*** Sampled system activity"));
    EXPECT_EQ(m.clusters(), (Clusters{{"P1-Cluster", 900, 900}, {"E-Cluster", 600, 2064}}));
    EXPECT_TRUE(Access::blockLines(m).isEmpty());

    // 401 lines without a marker keep the last 400.
    for (int i = 0; i < 401; ++i)
        Access::consume(m, QString::number(i));
    ASSERT_EQ(Access::blockLines(m).size(), 400);
    EXPECT_EQ(Access::blockLines(m).first(), QStringLiteral("1"));
    EXPECT_EQ(Access::blockLines(m).last(), QStringLiteral("400"));
}

TEST_F(LiveTest, BlockedAndFailedStarts) {
    LogCapture log;
    unlocked = false;
    monitor->startLive();
    ASSERT_TRUE(awaitCondition([&] { return monitor->liveBlocked().has_value(); }));
    EXPECT_EQ(
        *monitor->liveBlocked(),
        QStringLiteral("Live speeds need Admin Access unlocked — powermetrics has to keep running as root."));
    EXPECT_FALSE(monitor->live());
    EXPECT_EQ(runCount(), 0u);

    unlocked = true;
    startFails = true;
    monitor->startLive();
    ASSERT_TRUE(awaitCondition(
        [&] { return monitor->liveBlocked() == QStringLiteral("Couldn't start powermetrics."); }));
    EXPECT_FALSE(monitor->live());
    EXPECT_TRUE(log.auditLines().isEmpty());

    startFails = false;
    startAndWait();
    EXPECT_FALSE(monitor->liveBlocked().has_value());
    // 900 samples at 1000 ms make a run of about 15 minutes, after which the tool ends by itself;
    // staying live longer depends on the restart.
    EXPECT_EQ(run(0).command,
              QStringLiteral("/usr/bin/powermetrics --samplers cpu_power -i 1000 -n 900 2>/dev/null"));
    EXPECT_EQ(log.auditLines(), QStringList{QStringLiteral("event=thermal.live state=start")});
    monitor->stopLive();
}

TEST_F(LiveTest, StartTwiceAndStopping) {
    LogCapture log;
    monitor->stopLive(); // not live: nothing audited
    EXPECT_TRUE(log.auditLines().isEmpty());

    // Must be set before startLive(), or the worker could pass the wait before the second call
    // comes.
    holdStart = true;
    monitor->startLive();
    monitor->startLive(); // in flight: nothing more
    ASSERT_TRUE(awaitCondition([&] { return probes == 1; }));
    settle();
    holdStart = false;
    ASSERT_TRUE(awaitCondition([&] { return monitor->live(); }));
    monitor->startLive(); // running: nothing more
    settle();
    EXPECT_EQ(probes, 1);
    EXPECT_EQ(runCount(), 1u);

    const auto handle = run(0).handle;
    monitor->stopLive();
    EXPECT_TRUE(handle->stopped());
    EXPECT_FALSE(monitor->live());
    EXPECT_EQ(log.auditLines(), (QStringList{QStringLiteral("event=thermal.live state=start"),
                                             QStringLiteral("event=thermal.live state=stop")}));
}

TEST_F(LiveTest, StopDuringAnInFlightStart) {
    LogCapture log;
    holdStart = true;
    monitor->startLive();
    ASSERT_TRUE(awaitCondition([&] { return probes == 1; }));
    // Gives the worker time to get from the probe to the held starter, so that the stop falls
    // within the start.
    settle();
    // No handle exists yet, so there is nothing to stop at this point. The monitor has to remember
    // the stop and apply it to the handle that arrives after the hold ends; otherwise that run
    // would go on with nobody to stop it.
    monitor->stopLive();
    holdStart = false;
    ASSERT_TRUE(awaitCondition([&] { return runCount() == 1; }));
    ASSERT_TRUE(awaitCondition([&] { return run(0).handle->stopped(); })) << "the late handle is stopped";
    settle();
    EXPECT_FALSE(monitor->live());
    EXPECT_FALSE(Access::hasStream(*monitor));
    // A start that never became live writes neither a start nor a stop line.
    EXPECT_TRUE(log.auditLines().isEmpty());
}

TEST_F(LiveTest, ToolEndingWhileLiveRestarts) {
    LogCapture log;
    startAndWait();
    // The marker finds an empty buffer and publishes nothing; the frequency line then waits for a
    // closing marker that this run never sends.
    feed(0, QStringLiteral("*** Sampled system activity\nE-Cluster HW active frequency: 900 MHz"));
    run(0).onEnd();
    ASSERT_TRUE(awaitCondition([&] { return runCount() == 2 && monitor->live(); }));
    EXPECT_EQ(Access::blockLines(*monitor),
              QStringList{QStringLiteral("E-Cluster HW active frequency: 900 MHz")})
        << "the last block stays for the next run";
    // An end by the tool isn't audited as a stop; only the restart adds a line.
    EXPECT_EQ(log.auditLines(), (QStringList{QStringLiteral("event=thermal.live state=start"),
                                             QStringLiteral("event=thermal.live state=start")}));
    monitor->stopLive();
}

TEST_F(LiveTest, AnEndHandledBeforeItsHandleStillRestarts) {
    LogCapture log;
    // The end notice comes while the monitor has no handle for the run yet. If it were dropped as
    // unknown, the monitor would go live on a run that is already over and never restart.
    endAtStart = true;
    monitor->startLive();
    ASSERT_TRUE(awaitCondition([&] { return runCount() == 2 && monitor->live(); }))
        << "live " << monitor->live() << ", runs " << runCount();
    EXPECT_FALSE(run(1).handle->stopped());
    EXPECT_EQ(log.auditLines(), (QStringList{QStringLiteral("event=thermal.live state=start"),
                                             QStringLiteral("event=thermal.live state=start")}));
    monitor->stopLive();
}

// Notices have to be tied to their own run: after the second start the monitor is live again, so
// checking live() alone would let run 0 add its line and end run 1.
TEST_F(LiveTest, LateNoticesOfAStoppedRunAreIgnored) {
    startAndWait();
    monitor->stopLive();
    startAndWait();
    // The old run's line and end notice arrive late.
    feed(0, QStringLiteral("E-Cluster HW active frequency: 1 MHz"));
    run(0).onEnd();
    settle();
    EXPECT_TRUE(Access::blockLines(*monitor).isEmpty());
    EXPECT_TRUE(monitor->live());
    EXPECT_FALSE(run(1).handle->stopped()) << "the new run goes on";
    EXPECT_EQ(runCount(), 2u);
    // The new run's own lines count.
    feed(1, QStringLiteral("E-Cluster HW active frequency: 2 MHz\n*** Sampled system activity"));
    EXPECT_EQ(monitor->clusters(), (Clusters{{"E-Cluster", 2, 0}}));
    monitor->stopLive();
}

TEST_F(LiveTest, ToolThatEndsAtOnceRestartsNoSoonerThanTheGap) {
    // Replaces the monitor from SetUp(), which was never started, with one that has a gap long
    // enough to observe the pending state.
    make(std::chrono::milliseconds(300));
    startAndWait();
    run(0).onEnd();
    ASSERT_TRUE(awaitCondition([&] { return !monitor->live(); }));
    EXPECT_TRUE(Access::restartPending(*monitor)) << "the restart waits for the gap";
    // The gap comes before the probe, not between probe and start, so access is checked afresh for
    // the restart.
    EXPECT_EQ(probes, 1);
    ASSERT_TRUE(awaitCondition([&] { return monitor->live() && runCount() == 2; }));
    EXPECT_EQ(probes, 2);

    // Stopping cancels a pending restart; so does a start of the user's own.
    run(1).onEnd();
    ASSERT_TRUE(awaitCondition([&] { return !monitor->live(); }));
    ASSERT_TRUE(Access::restartPending(*monitor));
    // The monitor isn't live now, yet stopLive() still has to cancel the timer; otherwise the
    // stream would come back after it was stopped.
    monitor->stopLive();
    EXPECT_FALSE(Access::restartPending(*monitor));
    EXPECT_EQ(probes, 2);
}

} // namespace
