// The menu window's live block at one sample. Goal: a redraw that replaces the points of its
// series costs at most 0.25 of building the chart afresh over the same 90 points.
// Each runs offscreen in a shown chart view of the block's size, side by side in the same
// loop, and each ends with its view's pending layout and painting done.
#include "BenchSupport.h"
#include "app/menu/MenuMetrics.h"
#include "monitoring/SystemMetrics.h"
#include "platform/GpuStatsFake.h"
#include "platform/HostStatsFake.h"
#include "platform/NetCountersFake.h"
#include "platform/ThermalStateSourceFake.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <benchmark/benchmark.h>
#include <time.h>

struct SystemMetricsTestAccess {
    static void sample(SystemMetrics& m) { m.sample(); }
};

namespace {

double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void BM_RedrawAgainstRebuild(benchmark::State& state) {
    HostStatsFake host;
    NetCountersFake net;
    GpuStatsFake gpu;
    ThermalStateSourceFake thermal;
    QDateTime now(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC);
    quint64 busy = 0, idle = 0;
    host.ticks = HostStats::CpuTicks{0, 0, 0, 0};
    host.used = 500;
    SystemMetrics::Environment sources{&host, &net, &gpu, &thermal, [&] { return now; }, 1000};
    SystemMetrics metrics(sources);
    const auto step = [&](int i) {
        now = now.addSecs(1);
        busy += quint64(30 + (i * 37) % 60);
        idle += 100;
        host.ticks = HostStats::CpuTicks{busy, 0, idle, 0};
        SystemMetricsTestAccess::sample(metrics);
    };
    for (int i = 0; i < int(SystemMetrics::capacity); ++i)
        step(i);

    // Two views of the block's chart size: one keeps its chart, the other gets a new one.
    const MenuMetrics::Chart kept = MenuMetrics::makeChart();
    MenuMetrics::fill(kept, metrics.history(), now);
    QChartView keeping(kept.chart), fresh(MenuMetrics::makeChart().chart);
    for (QChartView* view : {&keeping, &fresh}) {
        view->resize(262, 42);
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->show();
    }
    QCoreApplication::processEvents();

    double redraw = 0, rebuild = 0;
    int i = 0;
    for (auto _ : state) {
        step(i++);
        const double t0 = cpuSeconds();
        MenuMetrics::fill(kept, metrics.history(), now);
        QCoreApplication::sendPostedEvents();
        const double t1 = cpuSeconds();
        const MenuMetrics::Chart chart = MenuMetrics::makeChart();
        MenuMetrics::fill(chart, metrics.history(), now);
        QChart* previous = fresh.chart();
        fresh.setChart(chart.chart);
        delete previous;
        QCoreApplication::sendPostedEvents();
        const double t2 = cpuSeconds();
        redraw += t1 - t0;
        rebuild += t2 - t1;
    }
    const double n = double(state.iterations());
    state.counters["redraw_us"] = redraw / n * 1e6;
    state.counters["rebuild_us"] = rebuild / n * 1e6;
    state.counters["ratio"] = redraw / rebuild;
    state.counters["ratio_goal"] = 0.25;
}
BENCHMARK(BM_RedrawAgainstRebuild)->Iterations(rounds(300))->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
