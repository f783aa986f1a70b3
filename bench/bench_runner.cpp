// The runner's cost over a bare start of the same shell: CommandRunner::shell("true") against
// posix_spawn + waitpid of /bin/zsh -c true. Goal: runner / bare <= 1.10.
#include "BenchSupport.h"
#include "core/CommandRunner.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

void bareZsh() {
    char zsh[] = "/bin/zsh";
    char c[] = "-c";
    char t[] = "true";
    char* argv[] = {zsh, c, t, nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, zsh, nullptr, nullptr, argv, environ) != 0) return;
    int status = 0;
    waitpid(pid, &status, 0);
}

void runnerZsh() {
    benchmark::DoNotOptimize(CommandRunner::shell(QStringLiteral("true")));
}

void BM_BareSpawn(benchmark::State& state) {
    for (auto _ : state)
        bareZsh();
}
BENCHMARK(BM_BareSpawn)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(onceInQuickPass);

void BM_RunnerShell(benchmark::State& state) {
    for (auto _ : state)
        runnerZsh();
}
BENCHMARK(BM_RunnerShell)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(onceInQuickPass);

// Both in turn within one loop, so drift of the machine's load hits both alike.
void BM_SideBySide(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Clock::duration bare{};
    Clock::duration runner{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        bareZsh();
        auto t1 = Clock::now();
        runnerZsh();
        auto t2 = Clock::now();
        bare += t1 - t0;
        runner += t2 - t1;
    }
    const double n = double(state.iterations());
    state.counters["bare_ms"] = std::chrono::duration<double, std::milli>(bare).count() / n;
    state.counters["runner_ms"] = std::chrono::duration<double, std::milli>(runner).count() / n;
    state.counters["ratio"] = double(runner.count()) / double(bare.count());
    state.counters["ratio_goal"] = 1.10;
}
BENCHMARK(BM_SideBySide)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(rounds(400));

} // namespace

BENCHMARK_MAIN();
