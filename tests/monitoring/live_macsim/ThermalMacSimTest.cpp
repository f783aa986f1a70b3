// The thermal monitor against the simulated Mac's powermetrics, through both admin roads.
#include "core/CommandRunner.h"
#include "monitoring/ThermalMonitor.h"
#include "platform/ThermalStateSourceFake.h"
#include "support/MacSim.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// GoogleTest finds this printer by the argument's namespace, so it stands outside the unnamed one.
// Failed comparisons then show speeds as "P-Cluster(702/3504)".
void PrintTo(const ClusterSpeed& c, std::ostream* os) {
    *os << c.name.toStdString() << "(" << c.currentMHz << "/" << c.maxMHz << ")";
}

namespace {

// The clusters part of the audit line, each as name:current/maximum in MHz. The order matters,
// since the whole line is compared.
const QString kLaptopFirst = QStringLiteral("P-Cluster:702/3504,E-Cluster:1180/2424");

// The pids of the sandbox's processes whose command name is `name` (no fake in between).
QStringList runningNamed(const QString& name) {
    QStringList found;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        // Names in /proc that are not numbers, such as "self", convert to 0 and are skipped.
        if (pid.toLongLong() <= 0) continue;
        QFile comm(QStringLiteral("/proc/") + pid + QStringLiteral("/comm"));
        // A process may end between the listing and this open; it is then left out. The kernel
        // ends comm with a newline, hence the trim.
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name.toUtf8()) found << pid;
    }
    return found;
}

// Gives each test a monitor that runs the simulated powermetrics but takes its thermal state from
// a fake. Tests that need a short time limit call make() again, which replaces the monitor and so
// drops its results.
class ThermalSim : public MacSimTest {
public:
    TemporaryHome home;
    // Declared before the monitor, which holds a pointer to it: members are destroyed in reverse
    // order, so the monitor goes first.
    ThermalStateSourceFake source;
    std::unique_ptr<ThermalMonitor> monitor;

    void make(std::chrono::milliseconds limit = std::chrono::milliseconds(60000)) {
        ThermalMonitor::Environment env = ThermalMonitor::system();
        env.thermal = &source;
        env.sampleLimit = limit;
        monitor = std::make_unique<ThermalMonitor>(env);
    }
    void SetUp() override {
        MacSimTest::SetUp();
        make();
    }
    void TearDown() override {
        // The monitor is still null if SetUp ended before make().
        if (monitor) monitor->stopLive();
    }
    int calls() { return int(MacSim::calls(QStringLiteral("powermetrics")).size()); }
    // Waits for one reading to finish, whether it succeeded or not; callers look at sampleError()
    // for the outcome.
    void read() { ASSERT_TRUE(await(monitor->sampleFrequencies(), 60000)); }
};

// One way to administrator rights. An empty knob list means the password prompt, and the test
// below branches on that.
struct RoadCase {
    const char* name;
    QStringList knobs;
};

// Takes the same steps on each road: a good reading, a cancelled prompt where there is one, a
// failing tool, and output without clusters. Good readings in between give the failures something
// to clear.
TEST_F(ThermalSim, OneShotThroughBothRoads) {
    for (const RoadCase& road :
         {RoadCase{"passwordless", {QStringLiteral("sudo-nopasswd")}}, RoadCase{"prompt", {}}}) {
        // Drops the knobs and recorded calls of the road before, so that exactly one powermetrics
        // call is expected further down.
        MacSim::reset();
        for (const QString& knob : road.knobs)
            MacSim::setKnob(knob);
        make();
        const int prompts = MacSim::promptCount();

        // Success: the error cleared, the speeds and the time set, one audit line.
        {
            LogCapture log;
            read();
            EXPECT_EQ(monitor->sampleError(), std::nullopt) << road.name;
            EXPECT_TRUE(monitor->sampledAt().has_value()) << road.name;
            EXPECT_FALSE(monitor->sampling());
            EXPECT_EQ(log.auditLines(),
                      QStringList{QStringLiteral("event=thermal.sample clusters=") + kLaptopFirst +
                                  QStringLiteral(" pressure=nominal result=ok")})
                << road.name;
            const auto args = MacSim::argumentsOf(QStringLiteral("powermetrics"));
            ASSERT_EQ(args.size(), 1u);
            // One sample over 300 milliseconds, then the tool exits.
            EXPECT_EQ(args[0], QStringList({"--samplers", "cpu_power", "-n", "1", "-i", "300"}));
            EXPECT_TRUE(MacSim::calls(QStringLiteral("powermetrics"))[0].asRoot);
            // The passwordless road must add no prompt, the other exactly one.
            EXPECT_EQ(MacSim::promptCount(), prompts + (road.knobs.isEmpty() ? 1 : 0)) << road.name;
        }
        // Kept to show that a cancelled prompt leaves the speeds as they were.
        const QList<ClusterSpeed> speeds = monitor->clusters();
        ASSERT_EQ(speeds.size(), 2);

        if (road.knobs.isEmpty()) {
            // A cancelled prompt keeps the speeds and writes nothing.
            LogCapture log;
            MacSim::setKnob(QStringLiteral("osascript-cancel"));
            read();
            MacSim::clearKnob(QStringLiteral("osascript-cancel"));
            EXPECT_EQ(monitor->sampleError(), QStringLiteral("Cancelled."));
            EXPECT_EQ(monitor->clusters(), speeds);
            EXPECT_TRUE(log.auditLines().isEmpty());
        }

        // The failure knob: the administrator text, the speeds cleared.
        MacSim::setKnob(QStringLiteral("powermetrics-fail"));
        read();
        MacSim::clearKnob(QStringLiteral("powermetrics-fail"));
        EXPECT_EQ(monitor->sampleError(), QStringLiteral("Reading CPU frequency needs administrator access."))
            << road.name;
        EXPECT_TRUE(monitor->clusters().isEmpty());

        // No cluster lines: the parse text, the speeds cleared.
        read();
        // The failure above emptied the speeds, so this fresh reading must fill them before the
        // next check that they are cleared.
        ASSERT_FALSE(monitor->clusters().isEmpty());
        MacSim::setKnob(QStringLiteral("powermetrics-no-clusters"));
        read();
        MacSim::clearKnob(QStringLiteral("powermetrics-no-clusters"));
        EXPECT_EQ(monitor->sampleError(), QStringLiteral("Couldn't read CPU frequencies from powermetrics."))
            << road.name;
        EXPECT_TRUE(monitor->clusters().isEmpty());
    }
}

// Feeds the same figures to the monitor in two output layouts and expects equal clusters from
// both. The expected names depend on the simulated machine: the desktop has two P clusters, the
// other profile one.
TEST_F(ThermalSim, ClusterLayoutOfTheChipInBothLayouts) {
    MacSim::setKnob(QStringLiteral("sudo-nopasswd"));
    const QStringList expected = MacSim::profile() == QLatin1String("desktop")
                                     ? QStringList{"P0-Cluster", "P1-Cluster", "E-Cluster"}
                                     : QStringList{"P-Cluster", "E-Cluster"};
    const QString path = QStringLiteral("/var/macsim/tools/powermetrics/scenario");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Kept whole, both as the starting point of each round and to be put back at the end.
    const QByteArray stock = file.readAll();
    file.close();
    QList<ClusterSpeed> modern;
    for (const char* layout : {"modern", "older"}) {
        QByteArray scenario = stock;
        scenario.replace("layout modern", QByteArray("layout ") + layout);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(scenario);
        file.close();
        read();
        QStringList names;
        for (const ClusterSpeed& c : monitor->clusters())
            names << c.name;
        EXPECT_EQ(names, expected) << layout;
        // The first round stores its clusters, the second compares against them, speeds included.
        if (modern.isEmpty())
            modern = monitor->clusters();
        else
            EXPECT_EQ(monitor->clusters(), modern) << "both layouts read alike";
    }
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(stock);
}

TEST_F(ThermalSim, ASecondPressWhileReadingIsIgnored) {
    MacSim::setKnob(QStringLiteral("sudo-nopasswd"));
    // Keeps the tool from finishing until release(), so the second press surely falls within the
    // first reading.
    MacSim::hold(QStringLiteral("powermetrics"));
    QFuture<void> first = monitor->sampleFrequencies();
    // Waits until the tool itself is held; the first future alone would not show that it had
    // started.
    ASSERT_TRUE(awaitCondition([] { return MacSim::heldCount(QStringLiteral("powermetrics")) == 1; }));
    EXPECT_TRUE(monitor->sampling());
    QFuture<void> second = monitor->sampleFrequencies();
    // The ignored press returns a finished future at once, so its caller does not wait for the
    // first reading.
    EXPECT_TRUE(second.isFinished());
    MacSim::release(QStringLiteral("powermetrics"));
    ASSERT_TRUE(await(first));
    // Counted after the first reading has ended: the second press did not queue another run.
    EXPECT_EQ(calls(), 1);
    EXPECT_FALSE(monitor->clusters().isEmpty());
}

TEST_F(ThermalSim, AReadingThatHangsGivesTheCardBack) {
    MacSim::setKnob(QStringLiteral("sudo-nopasswd"));
    // A limit of 300 milliseconds, which the delayed run below must exceed.
    make(std::chrono::milliseconds(300));
    read();
    // On a busy machine even this reading may outlast the short limit; it is published anyway.
    ASSERT_TRUE(awaitCondition([&] { return monitor->sampledAt().has_value(); }, 20000));
    const QList<ClusterSpeed> speeds = monitor->clusters();
    // The time of the good reading. It must stay the same at the timeout and change only when the
    // late result is published.
    const QDateTime at = *monitor->sampledAt();
    ASSERT_FALSE(speeds.isEmpty());

    // Past the limit: the card is given back, the speeds stay; the late result, with no newer
    // reading since, is still published.
    MacSim::setKnob(QStringLiteral("powermetrics-delay"), QStringLiteral("2"));
    {
        LogCapture log;
        QFuture<void> slow = monitor->sampleFrequencies();
        ASSERT_TRUE(await(slow, 10000));
        EXPECT_FALSE(monitor->sampling());
        EXPECT_EQ(monitor->sampleError(), QStringLiteral("Couldn't read CPU frequencies from powermetrics."));
        EXPECT_EQ(monitor->clusters(), speeds);
        EXPECT_EQ(monitor->sampledAt(), at);
        // Giving up at the limit writes no audit line; the single line counted below belongs to
        // the late result.
        EXPECT_TRUE(log.auditLines().isEmpty());
        ASSERT_TRUE(awaitCondition([&] { return monitor->sampledAt() != at; }, 20000)) << "the late result";
        EXPECT_EQ(monitor->sampleError(), std::nullopt);
        EXPECT_EQ(log.auditLines().size(), 1);
    }
}

// The counterpart of the test before: here a newer reading comes between the timeout and the late
// result, and so the late one must not be shown, even though the newer one failed.
TEST_F(ThermalSim, ALateResultAfterANewerReadingIsDropped) {
    MacSim::setKnob(QStringLiteral("sudo-nopasswd"));
    // A new monitor, so sampledAt() is empty and must still be empty at the end.
    make(std::chrono::milliseconds(300));
    MacSim::setKnob(QStringLiteral("powermetrics-delay"), QStringLiteral("2"));
    LogCapture log;
    ASSERT_TRUE(await(monitor->sampleFrequencies(), 10000)); // given back after the limit
    ASSERT_EQ(monitor->sampleError(), QStringLiteral("Couldn't read CPU frequencies from powermetrics."));
    // A newer reading, which prints no cluster lines, starts and ends before the slow one does.
    MacSim::clearKnob(QStringLiteral("powermetrics-delay"));
    MacSim::setKnob(QStringLiteral("powermetrics-no-clusters"));
    // Runs without the delay and so overtakes the slow run, which is still going.
    ASSERT_TRUE(await(monitor->sampleFrequencies(), 10000));
    EXPECT_EQ(monitor->sampleError(), QStringLiteral("Couldn't read CPU frequencies from powermetrics."));
    // Wait for the slow run to end: its result must not show.
    const bool ended = awaitCondition(
        [] {
            // Two recorded calls show that both runs began; only the empty process list shows that
            // the slow one has ended.
            return MacSim::calls(QStringLiteral("powermetrics")).size() == 2 &&
                   runningNamed(QStringLiteral("powermetrics")).isEmpty();
        },
        20000);
    ASSERT_TRUE(ended) << MacSim::calls(QStringLiteral("powermetrics")).size() << " calls, running: "
                       << runningNamed(QStringLiteral("powermetrics")).join(QLatin1Char(' ')).toStdString();
    // The end of the process does not mean its result has arrived. At least half a second of event
    // handling (50 times 10 ms) gives a wrongly kept result time to show up.
    for (int i = 0; i < 50; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    EXPECT_TRUE(monitor->clusters().isEmpty());
    EXPECT_FALSE(monitor->sampledAt().has_value());
    EXPECT_TRUE(log.auditLines().isEmpty());
}

TEST_F(ThermalSim, LiveEndToEnd) {
    MacSim::setKnob(QStringLiteral("sudo-nopasswd"));
    // Three blocks a second apart, then the tool ends by itself.
    {
        QFile scenario(QStringLiteral("/var/macsim/tools/powermetrics/scenario"));
        ASSERT_TRUE(scenario.open(QIODevice::Append));
        // Makes the tool stop after three samples, so that the restart can be seen without waiting
        // for the full run.
        scenario.write("limit 3\n");
    }
    // Opened before startLive(), so that the first start line is caught.
    LogCapture log;
    monitor->startLive();
    ASSERT_TRUE(awaitCondition([&] { return monitor->live(); }, 20000));
    ASSERT_TRUE(awaitCondition([&] { return !monitor->clusters().isEmpty(); }, 20000));
    EXPECT_EQ(monitor->clusters().size(), 2);
    // The tool ends after its three samples and is started again.
    ASSERT_TRUE(awaitCondition([&] { return log.auditLines().size() >= 2; }, 30000));
    // Only the first two lines are compared, as further restarts may already have added more. A
    // tool that ends by itself leaves no stop line between the two starts.
    EXPECT_EQ(log.auditLines().mid(0, 2), (QStringList{QStringLiteral("event=thermal.live state=start"),
                                                       QStringLiteral("event=thermal.live state=start")}));
    // Between two runs there may be no process. Waiting for one makes sure that stopLive() has
    // something to end.
    ASSERT_TRUE(awaitCondition(
        [&] { return monitor->live() && !runningNamed(QStringLiteral("powermetrics")).isEmpty(); }, 20000));
    // Taken just before the stop, so that only signals sent from here on count.
    const auto signalsBefore = MacSim::calls(QStringLiteral("sudo-signal")).size();
    monitor->stopLive();
    EXPECT_FALSE(monitor->live());
    EXPECT_EQ(log.auditLines().last(), QStringLiteral("event=thermal.live state=stop"));
    ASSERT_TRUE(awaitCondition([] { return runningNamed(QStringLiteral("powermetrics")).isEmpty(); }, 10000));
    // At least one new signal went through sudo, so the tool did not merely reach its three
    // samples.
    EXPECT_GT(MacSim::calls(QStringLiteral("sudo-signal")).size(), signalsBefore);
    const auto args = MacSim::argumentsOf(QStringLiteral("powermetrics"));
    ASSERT_FALSE(args.empty());
    // Samples a second apart, 900 of them, make a run of 15 minutes at most. The scenario's limit
    // ends it sooner here.
    EXPECT_EQ(args[0], QStringList({"--samplers", "cpu_power", "-i", "1000", "-n", "900"}));
}

} // namespace
