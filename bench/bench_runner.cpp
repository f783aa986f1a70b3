// The runner's cost over a bare start of the same shell: CommandRunner::shell("true") and the
// bounded road, shellWithin("true", 20 s), each against posix_spawn + waitpid of /bin/zsh -c true.
// Goal: runner / bare <= 1.10 on either road.
#include "BenchSupport.h"
#include "core/CommandRunner.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <spawn.h>
#include <sys/wait.h>

// Measures the cost of starting /bin/zsh for a trivial command directly and through two
// CommandRunner calls. One helper per way does a single run, and both the separate benchmarks and
// the combined one go through these helpers, so all figures cover the same work. The combined
// benchmark adds up the clock around each helper and publishes the ratios next to their goals; it
// only reports them, so a missed goal does not fail the run.
extern char** environ;

namespace {

// posix_spawn wants pointers to non-const char, so the words are copied into local arrays, and the
// null pointer ends the list.
void bareZsh() {
    char zsh[] = "/bin/zsh";
    char c[] = "-c";
    char t[] = "true";
    char* argv[] = {zsh, c, t, nullptr};
    pid_t pid = -1;
    // Returning here keeps waitpid from being called with -1, which would mean any child of this
    // process.
    if (posix_spawn(&pid, zsh, nullptr, nullptr, argv, environ) != 0) return;
    int status = 0;
    waitpid(pid, &status, 0);
}

void runnerZsh() {
    benchmark::DoNotOptimize(CommandRunner::shell(QStringLiteral("true")));
}

void boundedZsh() {
    benchmark::DoNotOptimize(CommandRunner::shellWithin(QStringLiteral("true"), std::chrono::seconds(20)));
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

void BM_RunnerShellWithin(benchmark::State& state) {
    for (auto _ : state)
        boundedZsh();
}
BENCHMARK(BM_RunnerShellWithin)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(onceInQuickPass);

// All three in turn within one loop, so drift of the machine's load hits them alike.
void BM_SideBySide(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Clock::duration bare{};
    Clock::duration runner{};
    Clock::duration bounded{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        bareZsh();
        auto t1 = Clock::now();
        runnerZsh();
        auto t2 = Clock::now();
        boundedZsh();
        auto t3 = Clock::now();
        bare += t1 - t0;
        runner += t2 - t1;
        bounded += t3 - t2;
    }
    const double n = double(state.iterations());
    // Mean per iteration: a total of 1.2 s over 400 iterations gives 3 ms.
    const auto ms = [n](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count() / n;
    };
    state.counters["bare_ms"] = ms(bare);
    state.counters["runner_ms"] = ms(runner);
    state.counters["bounded_ms"] = ms(bounded);
    // The totals can be divided directly because both cover the same iterations: 1320 ms over 1200
    // ms gives 1.10.
    state.counters["ratio"] = double(runner.count()) / double(bare.count());
    state.counters["ratio_goal"] = 1.10;
    state.counters["bounded_ratio"] = double(bounded.count()) / double(bare.count());
    state.counters["bounded_ratio_goal"] = 1.10;
}
BENCHMARK(BM_SideBySide)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(rounds(400));

} // namespace

BENCHMARK_MAIN();
