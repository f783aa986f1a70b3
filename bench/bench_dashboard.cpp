// The dashboard's handling of one sample (the sampler publishes, the meters, tiles and trend
// update, and what changed is repainted) against a full offscreen render of the dashboard,
// side by side in one loop. Goal: sample / full render <= 0.2.
#include "BenchSupport.h"
#include "monitoring/CoreAudioWatchdog.h"
#include "monitoring/SystemMetrics.h"
#include "monitoring/ThermalMonitor.h"
#include "panels/tools/dashboard/DashboardView.h"
#include "platform/GpuStatsFake.h"
#include "platform/HostStatsFake.h"
#include "platform/NetCountersFake.h"
#include "platform/ThermalStateSourceFake.h"
#include "tweaks/TweakEngine.h"
#include "ui/PanelPage.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <chrono>

// Calls sample() directly, so the loop decides when a reading is taken. It stands outside the
// unnamed namespace, where the same name would declare a different type.
struct SystemMetricsTestAccess {
    static void sample(SystemMetrics& m) { m.sample(); }
};

namespace {

constexpr quint64 GiB = 1024ull * 1024 * 1024;

// Owns the fake readers and the clock. sources() hands out their addresses and a lambda holding
// `this`, so a Readers must stay in place and outlive the SystemMetrics built from it.
struct Readers {
    HostStatsFake host;
    NetCountersFake net;
    GpuStatsFake gpu;
    ThermalStateSourceFake thermal;
    QDateTime now = QDateTime(QDate(2026, 3, 5), QTime(10, 0), QTimeZone::utc());
    quint64 tick = 0;

    SystemMetrics::Environment sources() {
        SystemMetrics::Environment s;
        s.host = &host;
        s.net = &net;
        s.gpu = &gpu;
        s.thermal = &thermal;
        s.clock = [this] { return now; };
        s.memTotalBytes = 16 * GiB;
        return s;
    }
    // One second on, with readings that move every value the dashboard shows.
    void step() {
        ++tick;
        now = now.addSecs(1);
        // Both counters grow at each step, since 100 is added and the remainder can fall by at
        // most 99. Tick 1 gives 137 and 163, tick 2 gives 274 and 226: growth of 137 and 63, so
        // the split keeps shifting.
        host.ticks = HostStats::CpuTicks{tick * 37 % 100 + tick * 100, 0, tick * 63 % 100 + tick * 100, 0};
        // Cycles through 4 to 11 GiB, below the 16 GiB total given in sources().
        host.used = (4 + tick % 8) * GiB;
        // The square makes the first sum grow faster each second (12,288 from tick 1 to 2, then
        // 20,480), while the second gains a steady 2048.
        net.sums = NetCounters::Totals{tick * tick * 4096, tick * 2048};
    }
};

// Starts from the system environment, then empties its lists and replaces its command functions
// with ones that start no process, so no command's run time gets into the figures.
TweakEngine::Environment quietEngine() {
    TweakEngine::Environment env = TweakEngine::system();
    env.tweaks = {};
    env.actions = {};
    env.presets = {};
    env.sipEnabled = [] { return true; };
    env.shell = env.admin = [](const QString&) { return CommandResult{}; };
    env.probeShell = [](const QString&, std::chrono::seconds) { return CommandResult{}; };
    env.hasPasswordlessAdmin = [] { return false; };
    env.enablePasswordlessAdmin = env.disablePasswordlessAdmin = [] { return CommandResult{{}, {}, 1}; };
    return env;
}

void BM_SampleAgainstFullRender(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Readers readers;
    readers.host.ticks = HostStats::CpuTicks{0, 0, 0, 0};
    readers.host.used = 4 * GiB;
    // The fakes are set to their starting values before this, so the sampler never meets a counter
    // lower than one it has already read.
    SystemMetrics metrics(readers.sources());
    ThermalMonitor::Environment thermalEnv;
    thermalEnv.thermal = &readers.thermal;
    thermalEnv.admin = [](const QString&) { return CommandResult{{}, {}, 1}; };
    thermalEnv.hasPasswordlessAdmin = [] { return false; };
    ThermalMonitor thermal(thermalEnv);
    CoreAudioWatchdog::Environment dogEnv{.settings = Defaults::standard()};
    dogEnv.readCPUSeconds = [] { return std::optional<double>(); };
    dogEnv.hasPasswordlessAdmin = [] { return false; };
    CoreAudioWatchdog watchdog(dogEnv);
    TweakEngine engine(quietEngine());
    DashboardView::MacFacts facts;
    facts.chip = [] { return QStringLiteral("Apple M2"); };
    facts.physicalMemory = [] { return 16 * GiB; };
    facts.osShortVersion = [] { return QStringLiteral("15.3.0"); };
    facts.sipEnabledIfKnown = [] { return std::optional<bool>(true); };
    facts.sipEnabled = [] { return true; };

    // Built last and so destroyed first, while the engine, sampler and monitors it was given still
    // exist.
    DashboardView view(engine, metrics, thermal, watchdog, nullptr, facts);
    view.resize(1000, 800);
    // A hidden widget is not repainted, so without this the sample side would leave out its
    // painting.
    view.show();
    // A full history, as after a minute and a half on screen.
    for (int i = 0; i < SystemMetrics::capacity; ++i) {
        readers.step();
        SystemMetricsTestAccess::sample(metrics);
    }
    // Painting left over from showing the view and filling the history is done here, so the first
    // timed sample does not pay for it.
    QCoreApplication::processEvents();
    QWidget* column = view.page()->widget();
    // Sized after the events above have settled the layout, and from the page's inner widget, not
    // the view, so render() draws the whole column.
    QImage image(column->size(), QImage::Format_ARGB32_Premultiplied);

    Clock::duration sample{};
    Clock::duration full{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        readers.step();
        SystemMetricsTestAccess::sample(metrics);
        QCoreApplication::processEvents(); // the updates it asked for are painted
        auto t1 = Clock::now();
        // Clears the previous frame; this counts towards the full render.
        image.fill(Qt::transparent);
        column->render(&image);
        auto t2 = Clock::now();
        sample += t1 - t0;
        full += t2 - t1;
    }
    const double n = double(state.iterations());
    state.counters["sample_ms"] = std::chrono::duration<double, std::milli>(sample).count() / n;
    state.counters["full_render_ms"] = std::chrono::duration<double, std::milli>(full).count() / n;
    // The iteration count cancels out, so the raw sums do: 120 ms against 900 ms over 60 rounds is
    // 2 ms against 15 ms, about 0.13.
    state.counters["ratio"] = double(sample.count()) / double(full.count());
    state.counters["ratio_goal"] = 0.2;
}
BENCHMARK(BM_SampleAgainstFullRender)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(rounds(60));

} // namespace

int main(int argc, char** argv) {
    // Nothing of the real home: the watchdog and the engine read their defaults from here.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    // A platform chosen by the caller is kept. This must precede QApplication, which reads the
    // variable when constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize() takes out the flags it knows; whatever is left is a mistake, and the run ends
    // before anything is measured.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
