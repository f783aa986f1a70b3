// A full scan of the catalog inside the simulated Mac: TweakEngine::refreshAll against
// `xargs -0 -P <cores> -n 1 /bin/zsh -c` running the same status commands, side by side in one
// loop. Goal: engine / xargs <= 1.25. Started outside the simulated Mac, it re-runs itself in it.
#include "BenchSupport.h"
#include "InsideMacSim.h"
#include "tweaks/TweakCatalog.h"
#include "tweaks/TweakEngine.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Measures how long the engine needs to read every tweak's status, with a parallel xargs run as
// the yardstick. main writes the status commands to a file before the benchmarks start, and every
// xargs run reads that file as its standard input. The engine's side starts a refresh and pumps
// the event loop until its future is finished. Separate benchmarks time each side alone, and the
// combined one yields the ratio.
extern char** environ;

namespace {

const char* const kCommands = "/tmp/bench_scan_status_commands";

// Both marks are required, the variable and the file; with either missing, main restarts the
// program instead of measuring.
bool insideMacSim() {
    return qEnvironmentVariable("MACSIM") == QLatin1String("1") &&
           QFileInfo::exists(QStringLiteral("/etc/macsim-sandbox"));
}

// The 51 status commands, NUL-separated, for xargs -0.
bool writeCommands() {
    QFile f(QString::fromUtf8(kCommands));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    for (const Tweak& t : TweakCatalog::all()) {
        f.write(t.statusCommand.toUtf8());
        // The explicit length lets a NUL through, where the overload without one stops at the
        // first NUL. Ending each command this way keeps it one xargs item even if it holds spaces,
        // quotes or newlines.
        f.write("", 1);
    }
    return true;
}

// With 8 cores this runs up to 8 shells at once, each given one command as the argument of -c.
void xargsScan() {
    const QByteArray jobs = QByteArray::number(QThread::idealThreadCount());
    char xargs[] = "/usr/bin/xargs";
    char zero[] = "-0";
    char p[] = "-P";
    char n[] = "-n";
    char one[] = "1";
    char zsh[] = "/bin/zsh";
    char c[] = "-c";
    QByteArray jobsArg = jobs;
    char* argv[] = {xargs, zero, p, jobsArg.data(), n, one, zsh, c, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The file is opened afresh for each child, so every run reads the commands from the start.
    // The output goes to /dev/null so that printing it does not add to the time.
    posix_spawn_file_actions_addopen(&actions, 0, kCommands, O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // Waiting makes sense only after a successful spawn. xargs exits after its own children have
    // ended, so this wait spans the whole scan.
    if (posix_spawn(&pid, xargs, &actions, nullptr, argv, environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
}

void engineScan(TweakEngine& engine) {
    QFuture<void> done = engine.refreshAll(false);
    // Events are handled for up to 5 ms a turn, so work the engine queues to this thread can run.
    // The 100 µs sleep keeps the loop from taking a core away from the status commands, and the
    // second check skips it once the scan is done.
    while (!done.isFinished()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!done.isFinished()) QThread::usleep(100);
    }
    // One more pass delivers what was still queued when the future finished, before the state is
    // read.
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(engine.state().size());
}

void BM_XargsScan(benchmark::State& state) {
    for (auto _ : state)
        xargsScan();
}
BENCHMARK(BM_XargsScan)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(rounds(5));

void BM_EngineScan(benchmark::State& state) {
    TweakEngine engine;
    for (auto _ : state)
        engineScan(engine);
}
BENCHMARK(BM_EngineScan)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(rounds(5));

// Both in turn within one loop, so drift of the machine's load hits both alike.
void BM_SideBySide(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    // One engine serves all iterations, so its construction stays out of the timing.
    TweakEngine engine;
    Clock::duration bare{};
    Clock::duration scan{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        xargsScan();
        auto t1 = Clock::now();
        engineScan(engine);
        auto t2 = Clock::now();
        bare += t1 - t0;
        scan += t2 - t1;
    }
    const double n = double(state.iterations());
    state.counters["xargs_ms"] = std::chrono::duration<double, std::milli>(bare).count() / n;
    state.counters["engine_ms"] = std::chrono::duration<double, std::milli>(scan).count() / n;
    state.counters["ratio"] = double(scan.count()) / double(bare.count());
    state.counters["ratio_goal"] = 1.25;
}
BENCHMARK(BM_SideBySide)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(rounds(20));

} // namespace

int main(int argc, char** argv) {
    // This check comes first so that the outer process neither creates an application object nor
    // writes the command file.
    if (!insideMacSim()) {
        // The status commands need the simulated Mac's tools: run this program inside it.
        return restartInsideMacSim(argc, argv, "bench_scan");
    }
    QCoreApplication app(argc, argv);
    if (!writeCommands()) {
        std::fprintf(stderr, "bench_scan: cannot write %s\n", kCommands);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
