// The live sampler's cost. Goal: at most 0.1 % of one core at 1 Hz.
// (1) SystemMetrics::sample over this machine's readers, thread CPU time per sample, side by
//     side with a floor that reads the same files whole with plain reads and parses and
//     publishes nothing. Goal: at most 1 ms of CPU per sample.
// (2) The sampler at 1 Hz on its real timer for 60 s with the thermal source polling: process
//     CPU time over wall time, side by side with an idle event loop over the same 60 s. Goal:
//     at most 0.1 % (of one core) above the idle loop. Run with --benchmark_filter=Timer.
#include "BenchSupport.h"
#include "monitoring/SystemMetrics.h"
#include "platform/ThermalStateSource.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

struct SystemMetricsTestAccess {
    static void sample(SystemMetrics& m) { m.sample(); }
};

namespace {

double cpuSeconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The files one sample reads, listed once.
std::vector<std::string> sampledFiles() {
    std::vector<std::string> files = {"/proc/stat", "/proc/meminfo"};
    const QString net = QStringLiteral("/sys/class/net");
    for (const QString& port : QDir(net).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        if (!QFileInfo::exists(net + QLatin1Char('/') + port + QStringLiteral("/device"))) continue;
        for (const char* f : {"/statistics/rx_bytes", "/statistics/tx_bytes"})
            files.push_back((net + QLatin1Char('/') + port).toStdString() + f);
    }
    return files;
}

void readWhole(const std::vector<std::string>& files) {
    char buffer[65536];
    for (const std::string& path : files) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        while (::read(fd, buffer, sizeof buffer) > 0) {
        }
        ::close(fd);
    }
    benchmark::ClobberMemory();
}

void BM_SampleSideBySide(benchmark::State& state) {
    SystemMetrics metrics;
    const std::vector<std::string> files = sampledFiles();
    double sampler = 0, floor = 0;
    for (auto _ : state) {
        const double t0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        SystemMetricsTestAccess::sample(metrics);
        const double t1 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        readWhole(files);
        const double t2 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        sampler += t1 - t0;
        floor += t2 - t1;
    }
    const double n = double(state.iterations());
    state.counters["sample_us"] = sampler / n * 1e6;
    state.counters["floor_us"] = floor / n * 1e6;
    state.counters["ratio"] = sampler / floor;
    state.counters["sample_us_goal"] = 1000;
}
BENCHMARK(BM_SampleSideBySide)->Iterations(rounds(2000, 10))->Unit(benchmark::kMicrosecond);

// One sample a second apart, as the timer takes them: thread CPU time per sample with cold
// caches, against the floor's cold reads.
void BM_ColdSample(benchmark::State& state) {
    SystemMetrics metrics;
    const std::vector<std::string> files = sampledFiles();
    double sampler = 0, floor = 0;
    for (auto _ : state) {
        ::usleep(500000);
        const double t0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        SystemMetricsTestAccess::sample(metrics);
        const double t1 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        ::usleep(500000);
        const double t2 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        readWhole(files);
        const double t3 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        sampler += t1 - t0;
        floor += t3 - t2;
    }
    const double n = double(state.iterations());
    state.counters["sample_us"] = sampler / n * 1e6;
    state.counters["floor_us"] = floor / n * 1e6;
    state.counters["ratio"] = sampler / floor;
    state.counters["sample_us_goal"] = 1000;
}
BENCHMARK(BM_ColdSample)->Iterations(rounds(20))->Unit(benchmark::kMillisecond)->UseRealTime();

// Process CPU (and the main thread's share of it) over wall time while the event loop runs
// for `seconds`.
struct Share {
    double process = 0;
    double mainThread = 0;
};
Share loopShare(int seconds) {
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    QElapsedTimer wall;
    const double c0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const double t0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    wall.start();
    loop.exec();
    const double c1 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const double t1 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const double w = double(wall.nsecsElapsed()) / 1e9;
    return {(c1 - c0) / w, (t1 - t0) / w};
}

void BM_TimerAgainstIdleLoop(benchmark::State& state) {
    const int seconds = int(state.range(0));
    Share idle, ticking, sampling;
    for (auto _ : state) {
        idle = loopShare(seconds);
        {
            // The wake-ups alone: a 1 Hz timer that does nothing.
            QTimer empty;
            empty.setInterval(1000);
            QObject::connect(&empty, &QTimer::timeout, [] {});
            empty.start();
            ticking = loopShare(seconds);
        }
        ThermalStateSource::current(); // polling from here on
        SystemMetrics metrics;
        metrics.addSubscriber();
        sampling = loopShare(seconds);
        metrics.removeSubscriber();
    }
    state.counters["idle_pct"] = idle.process * 100;
    state.counters["empty_timer_pct"] = ticking.process * 100;
    state.counters["sampling_pct"] = sampling.process * 100;
    state.counters["sampling_main_thread_pct"] = sampling.mainThread * 100;
    state.counters["above_idle_pct"] = (sampling.process - idle.process) * 100;
    state.counters["above_idle_pct_goal"] = 0.1;
}
// Seconds of each loop; the quick pass loops long enough for the timer to fire.
void loopSpans(benchmark::internal::Benchmark* b) {
    if (quickPass())
        b->Arg(2);
    else
        b->Arg(60)->Arg(20);
}
BENCHMARK(BM_TimerAgainstIdleLoop)->Apply(loopSpans)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
