// The cost of one start of the simulated Mac, `tests/macsim/macsim -- true`, against the bare
// namespaces it builds on, `unshare --mount --pid --fork --net true`, in turn within one loop so
// drift of the machine's load hits all alike. A copy of the sandbox without its set-up hooks runs
// beside them, so the cost of the sandbox itself (namespaces, overlay, fakes, marks) shows apart
// from the hooks' (which each group of fakes brings along). Root or user namespaces are needed;
// without them the benchmark reports an error.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Runs argv to its end with its output discarded; its exit status, -1 when it cannot start.
int run(std::vector<std::string> args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args)
        argv.push_back(a.data());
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

// tests/macsim without setup.d, in a temporary folder; empty when it cannot be made.
std::string hooklessCopy() {
    char pattern[] = "/tmp/bench-macsim-XXXXXX";
    if (!mkdtemp(pattern)) return {};
    std::string dir = pattern;
    const std::string from = ZENLAR_SOURCE_DIR "/tests/macsim/";
    if (run({"cp", "-r", from + "macsim", from + "lib", from + "fakes", dir}) != 0) return {};
    return dir;
}

void BM_SandboxStart(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    // The first start may compile the namespace builder; it is not measured.
    if (run(sandbox) != 0 || run(bare) != 0) {
        state.SkipWithError(
            "the simulated Mac or unshare cannot start here (root or user namespaces needed)");
        return;
    }
    const std::string copy = hooklessCopy();
    const std::vector<std::string> hookless = {copy + "/macsim", "--", "true"};
    if (copy.empty() || run(hookless) != 0) {
        state.SkipWithError("cannot make the copy of the sandbox without hooks");
        return;
    }
    Clock::duration sandboxTime{};
    Clock::duration hooklessTime{};
    Clock::duration bareTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        run(bare);
        const auto t1 = Clock::now();
        run(sandbox);
        const auto t2 = Clock::now();
        run(hookless);
        const auto t3 = Clock::now();
        bareTime += t1 - t0;
        sandboxTime += t2 - t1;
        hooklessTime += t3 - t2;
    }
    // The copy's namespace builder, compiled into the sandbox's cache under the copy's path.
    std::string key = copy;
    for (char& c : key)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    const char* tmp = std::getenv("TMPDIR");
    run({"rm", "-rf", copy,
         std::string(tmp && *tmp ? tmp : "/tmp") + "/zenlar-macsim-" + std::to_string(geteuid()) +
             "/macsim-root" + key});
    const double n = double(state.iterations());
    const auto ms = [n](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count() / n;
    };
    state.counters["unshare_ms"] = ms(bareTime);
    state.counters["macsim_ms"] = ms(sandboxTime);
    state.counters["no_hooks_ms"] = ms(hooklessTime);
    state.counters["ratio"] = double(sandboxTime.count()) / double(bareTime.count());
    state.counters["no_hooks_ratio"] = double(hooklessTime.count()) / double(bareTime.count());
}
BENCHMARK(BM_SandboxStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(rounds(30));

} // namespace

BENCHMARK_MAIN();
