// The cost of one start of the simulated Mac, `tests/macsim/macsim -- true`, against the bare
// namespaces it builds on, `unshare --mount --pid --fork --net true`, in turn within one loop so
// drift of the machine's load hits both alike. The difference is the overlay, the fakes and the
// set-up hooks. Both need root (or user namespaces); without them the benchmark reports an error.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

// Runs argv to its end with its output discarded; its exit status, -1 when it cannot start.
int run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

const std::vector<std::string> sandbox = {ZENLAR_SOURCE_DIR "/tests/macsim/macsim", "--", "true"};
const std::vector<std::string> bare = {"unshare", "--mount", "--pid", "--fork", "--net", "true"};

void BM_SandboxStart(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    // The first start may compile the namespace builder; it is not measured.
    if (run(sandbox) != 0 || run(bare) != 0) {
        state.SkipWithError("the simulated Mac or unshare cannot start here (root or user namespaces needed)");
        return;
    }
    Clock::duration sandboxTime{};
    Clock::duration bareTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        run(bare);
        const auto t1 = Clock::now();
        run(sandbox);
        const auto t2 = Clock::now();
        bareTime += t1 - t0;
        sandboxTime += t2 - t1;
    }
    const double n = double(state.iterations());
    state.counters["unshare_ms"] = std::chrono::duration<double, std::milli>(bareTime).count() / n;
    state.counters["macsim_ms"] = std::chrono::duration<double, std::milli>(sandboxTime).count() / n;
    state.counters["ratio"] = double(sandboxTime.count()) / double(bareTime.count());
}
BENCHMARK(BM_SandboxStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

}  // namespace

BENCHMARK_MAIN();
