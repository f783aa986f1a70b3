/*
 * Feeds a metrics sampler from fake host, network, GPU and thermal sources and a clock moved by
 * hand, so that each published value can be worked out on paper. A step sets the time and the
 * counters and then takes one sample; the sampler keeps the previous counters itself, so a result
 * depends on the steps before it. The first sample only gives a baseline for CPU and network. CPU
 * and GPU readings are averaged with the published value unless that is 0, while network rates and
 * the thermal step are published as read.
 */
#include "monitoring/SystemMetrics.h"
#include "platform/GpuStatsFake.h"
#include "platform/HostStatsFake.h"
#include "platform/NetCountersFake.h"
#include "platform/ThermalStateSourceFake.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

struct SystemMetricsTestAccess {
    static void sample(SystemMetrics& m) { m.sample(); }
    static bool sampling(const SystemMetrics& m) { return m.m_timer != nullptr; }
    static bool hasPrevNet(const SystemMetrics& m) { return m.m_prevNetSample.has_value(); }
};

namespace {

using Access = SystemMetricsTestAccess;
using Ticks = HostStats::CpuTicks;

// metrics holds raw pointers to the four fakes and a clock that reads now, so it is declared last
// and destroyed first.
class SystemMetricsTest : public ::testing::Test {
public:
    HostStatsFake host;
    NetCountersFake net;
    GpuStatsFake gpu;
    ThermalStateSourceFake thermal;
    QDateTime now = QDateTime(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC);
    std::unique_ptr<SystemMetrics> metrics;

    // Starts a sampler with no counters and no history, while the fakes keep what they last held.
    // The default total of 1000 against 250 used bytes gives 25 %.
    void make(quint64 memTotal = 1000) {
        SystemMetrics::Environment s;
        s.host = &host;
        s.net = &net;
        s.gpu = &gpu;
        s.thermal = &thermal;
        s.clock = [this] { return now; };
        s.memTotalBytes = memTotal;
        metrics = std::make_unique<SystemMetrics>(s);
    }
    void SetUp() override {
        host.ticks = Ticks{0, 0, 0, 0};
        host.used = 250;
        make();
    }
    // One second later, with these counters.
    void step(Ticks ticks, quint64 rx = 0, quint64 tx = 0, double seconds = 1) {
        now = now.addMSecs(qint64(seconds * 1000));
        host.ticks = ticks;
        net.sums = NetCounters::Totals{rx, tx};
        Access::sample(*metrics);
    }
    static QVariantMap card(const QVariant& util, const QVariant& mem) {
        QVariantMap m;
        if (util.isValid()) m.insert(QStringLiteral("Device Utilization %"), util);
        if (mem.isValid()) m.insert(QStringLiteral("In use system memory"), mem);
        return m;
    }
};

TEST_F(SystemMetricsTest, FirstSampleThenRealValuesAndSmoothing) {
    LogCapture log;
    QSignalSpy spy(metrics.get(), &SystemMetrics::changed);
    step(Ticks{100, 100, 800, 0}, 10240, 2048);
    EXPECT_EQ(metrics->cpuPercent(), 0) << "the first reading only takes the counters";
    EXPECT_EQ(metrics->netDownKBps(), 0);
    EXPECT_EQ(metrics->memUsedBytes(), 250u);
    EXPECT_EQ(metrics->memUsedPercent(), 25);

    // 50 busy of 100 ticks; the old value 0 takes the reading as it is.
    step(Ticks{140, 110, 850, 0}, 10240 + 20480, 2048 + 1024);
    // The third tick field is the idle one: the deltas are 40, 10, 50 and 0. The received sum grew
    // by 20480 bytes in one second, which is 20 KB/s at 1024 bytes per KB.
    EXPECT_EQ(metrics->cpuPercent(), 50);
    EXPECT_EQ(metrics->netDownKBps(), 20);
    EXPECT_EQ(metrics->netUpKBps(), 1);

    // 10 % then: halfway between.
    step(Ticks{145, 115, 940, 0}, 10240 + 20480, 2048 + 1024);
    // (50 + 10) / 2 = 30, from 5 + 5 busy ticks and 90 idle. The network rate has no such
    // averaging and drops straight to 0.
    EXPECT_EQ(metrics->cpuPercent(), 30);
    EXPECT_EQ(metrics->netDownKBps(), 0);

    // No tick elapsed: the value repeats. A failed query too.
    step(Ticks{145, 115, 940, 0});
    EXPECT_EQ(metrics->cpuPercent(), 30);
    host.ticks.reset();
    Access::sample(*metrics);
    EXPECT_EQ(metrics->cpuPercent(), 30);

    EXPECT_EQ(spy.count(), 5) << "one notice per sample";
    EXPECT_EQ(metrics->history().size(), 5);
    const MetricPoint& p = metrics->history()[1];
    EXPECT_EQ(p.id, 1);
    EXPECT_EQ(p.cpu, 50);
    EXPECT_EQ(p.mem, 25);
    EXPECT_EQ(p.netDown, 20);
    EXPECT_EQ(p.netUp, 1);
    EXPECT_TRUE(log.fileLines().isEmpty()) << "the sampler writes no log line";
}

struct CounterCase {
    const char* name;
    std::function<void(SystemMetricsTest&)> run;
    double cpu, down, up;
};

TEST_F(SystemMetricsTest, CountersThatGoDownOrFail) {
    // Each row starts from: cpu 50 %, down 20 KB/s, up 1 KB/s published, rx 30720, tx 3072.
    const std::vector<CounterCase> cases = {
        {"a lower tick counter repeats the published CPU",
         [](SystemMetricsTest& t) {
             // Only the first counter falls, from 140 to 100; that is enough to discard the whole
             // reading, although two others grew.
             t.step(Ticks{100, 200, 900, 0}, 30720, 3072);
         },
         50, 0, 0},
        {"after the re-base the next reading counts from the lower counters",
         [](SystemMetricsTest& t) {
             // The counters fall below the baseline, so 50 repeats and the zeros become the new
             // baseline. The next step then reads 10 busy of 20 ticks, 50 %, and averaging that
             // with 50 leaves 50.
             t.step(Ticks{0, 0, 0, 0}, 30720, 3072);
             t.step(Ticks{10, 0, 10, 0}, 30720, 3072);
         },
         50, 0, 0},
        {"a received sum that fell keeps its rate, the other direction moves",
         [](SystemMetricsTest& t) {
             // Received falls from 30720 to 100 and keeps 20; sent grows by 2048 bytes and gives
             // 2. The CPU reads 100 busy of 200 ticks, so it stays at 50.
             t.step(Ticks{190, 160, 950, 0}, 100, 3072 + 2048);
         },
         50, 20, 2},
        {"a failed list keeps both rates, and the next good one gives no spike",
         [](SystemMetricsTest& t) {
             t.now = t.now.addSecs(1);
             t.net.sums.reset();
             Access::sample(*t.metrics);
             EXPECT_FALSE(Access::hasPrevNet(*t.metrics));
             EXPECT_EQ(t.metrics->netDownKBps(), 20);
             EXPECT_EQ(t.metrics->netUpKBps(), 1);
             // With the baseline gone, this good sample only sets a new one. The following step
             // grows by 5120 received bytes and none sent, hence 5 and 0.
             t.step(Ticks{190, 160, 950, 0}, 30720 + 1024, 3072 + 1024);
             t.step(Ticks{190, 160, 950, 0}, 30720 + 1024 + 5120, 3072 + 1024);
         },
         50, 5, 0},
        {"a port missing from a sample, or new in it, counts in neither rate of that step",
         [](SystemMetricsTest& t) {
             // 40 MiB, so that counting this port's total as growth would show as 40960 KB/s.
             const quint64 big = 40ull << 20;
             const auto next = [&t](NetCounters::Ports ports) {
                 t.now = t.now.addSecs(1);
                 t.net.ports = std::move(ports);
                 Access::sample(*t.metrics);
                 return t.metrics->netDownKBps();
             };
             const QString en0 = QStringLiteral("en0");
             const QString en1 = QStringLiteral("en1");
             // en0 grows by 1024 bytes in each of these steps, from the 30720 of the setup. en1 is
             // new here, gone in the next sample and back in the third, where its 2048 extra bytes
             // would make 3 KB/s if it were compared with its older reading.
             EXPECT_EQ(next({{en0, {31744, 3072}}, {en1, {big, big}}}), 1);
             EXPECT_EQ(next({{en0, {32768, 3072}}}), 1);
             EXPECT_EQ(next({{en0, {33792, 3072}}, {en1, {big + 2048, big}}}), 1);
             // Both ports are now in two samples running: 1024 + 1024 received bytes give 2, and
             // en1 alone gives 1 sent.
             next({{en0, {34816, 3072}}, {en1, {big + 3072, big + 1024}}});
             for (const MetricPoint& p : t.metrics->history())
                 EXPECT_LE(p.netDown, 20) << p.id;
         },
         50, 2, 1},
    };
    for (const CounterCase& c : cases) {
        make();
        step(Ticks{100, 100, 800, 0}, 10240, 2048);
        step(Ticks{140, 110, 850, 0}, 30720, 3072);
        ASSERT_EQ(metrics->cpuPercent(), 50);
        c.run(*this);
        EXPECT_EQ(metrics->cpuPercent(), c.cpu) << c.name;
        EXPECT_EQ(metrics->netDownKBps(), c.down) << c.name;
        EXPECT_EQ(metrics->netUpKBps(), c.up) << c.name;
        EXPECT_GE(metrics->cpuPercent(), 0);
        EXPECT_LE(metrics->cpuPercent(), 100);
    }
}

TEST_F(SystemMetricsTest, SubscribersStopAndRestart) {
    metrics->addSubscriber(); // sample 0 at once: counters taken
    EXPECT_TRUE(Access::sampling(*metrics));
    EXPECT_EQ(metrics->tick(), 1);
    metrics->addSubscriber(); // the second viewer starts nothing new
    EXPECT_EQ(metrics->tick(), 1);
    step(Ticks{80, 0, 20, 0}, 1024, 0);
    EXPECT_EQ(metrics->cpuPercent(), 80);

    metrics->removeSubscriber();
    EXPECT_TRUE(Access::sampling(*metrics)) << "one viewer left";
    metrics->removeSubscriber();
    EXPECT_FALSE(Access::sampling(*metrics));
    metrics->removeSubscriber();
    EXPECT_EQ(metrics->subscribers(), 0) << "a removal at 0 stays at 0";
    EXPECT_FALSE(Access::sampling(*metrics));

    // Ten seconds later: the counters were cleared (CPU halves once), the rate averages over
    // the whole pause since the network sample was kept.
    now = now.addSecs(10);
    // Against the old counters this would read 420 busy of 900 ticks and publish about 63. Cleared
    // counters read 0 instead, and (80 + 0) / 2 = 40.
    host.ticks = Ticks{500, 0, 500, 0};
    net.sums = NetCounters::Totals{1024 + 102400, 0};
    metrics->addSubscriber();
    EXPECT_EQ(metrics->cpuPercent(), 40);
    // 102400 bytes over 10 seconds are 10 KB/s.
    EXPECT_EQ(metrics->netDownKBps(), 10);
    // The numbering runs on across the pause: samples 0 and 1 came before it, and neither the
    // second viewer nor the removals took one.
    EXPECT_EQ(metrics->history().last().id, 2);
    metrics->removeSubscriber();
}

TEST_F(SystemMetricsTest, HistoryKeepsTheLast90) {
    // The 91 samples have ids 0 to 90; the first one is dropped, while tick() goes on counting all
    // of them.
    for (int i = 0; i < 91; ++i)
        step(Ticks{quint64(i), 0, quint64(i), 0});
    ASSERT_EQ(metrics->history().size(), 90);
    EXPECT_EQ(metrics->history().first().id, 1);
    EXPECT_EQ(metrics->history().last().id, 90);
    EXPECT_EQ(metrics->tick(), 91);
}

// An absent list is a failed request, an empty list means no accelerator, and an absent entry is
// an accelerator without a dictionary.
struct GpuCase {
    const char* name;
    std::optional<QList<std::optional<QVariantMap>>> cards;
    double percent;
    quint64 bytes;
};

TEST_F(SystemMetricsTest, GpuReading) {
    using Cards = QList<std::optional<QVariantMap>>;
    // Percentages are clamped to 0 to 100. With several entries the first that has a dictionary
    // wins, not the busiest: 40.5 is read and 90 ignored.
    const std::vector<GpuCase> cases = {
        {"150 gives 100", Cards{card(150, 7ULL)}, 100, 7},
        {"negative gives 0", Cards{card(-5, 7)}, 0, 7},
        {"NaN gives 0", Cards{card(std::nan(""), 1)}, 0, 1},
        {"a missing dictionary is skipped for the next", Cards{std::nullopt, card(40.5, 9ULL), card(90, 1)},
         40.5, 9},
        {"missing keys read 0", Cards{card({}, {})}, 0, 0},
        {"text values read 0", Cards{card(QStringLiteral("40"), QStringLiteral("9"))}, 0, 0},
        {"a negative byte count reads 0", Cards{card(10, -9)}, 10, 0},
        {"no accelerator", Cards{}, 0, 0},
        {"a failed request", std::nullopt, 0, 0},
    };
    for (const GpuCase& c : cases) {
        make();
        gpu.cards = c.cards;
        Access::sample(*metrics);
        EXPECT_EQ(metrics->gpuPercent(), c.percent) << c.name;
        EXPECT_EQ(metrics->gpuInUseBytes(), c.bytes) << c.name;
    }
    // Smoothing: 100, then a reading of 0 halves it.
    make();
    gpu.cards = Cards{card(100, 1)};
    Access::sample(*metrics);
    gpu.cards = Cards{};
    Access::sample(*metrics);
    EXPECT_EQ(metrics->gpuPercent(), 50);
}

TEST_F(SystemMetricsTest, MemoryAndThermal) {
    make(0);
    Access::sample(*metrics);
    EXPECT_EQ(metrics->memUsedPercent(), 0) << "a total of 0";

    make(1000);
    Access::sample(*metrics);
    host.used.reset();
    Access::sample(*metrics);
    EXPECT_EQ(metrics->memUsedBytes(), 250u) << "a failed query keeps the used bytes";
    EXPECT_EQ(metrics->memUsedPercent(), 25);

    // States outside 0 to 3 read as step 0. The step isn't averaged, so 3 followed by 7 drops to 0
    // at once.
    for (const auto& [state, step] :
         std::vector<std::pair<int, double>>{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {7, 0}, {-1, 0}}) {
        thermal.setState(state);
        Access::sample(*metrics);
        EXPECT_EQ(metrics->thermalStep(), step) << "state " << state;
        EXPECT_EQ(metrics->history().last().thermal, step);
    }
}

} // namespace
