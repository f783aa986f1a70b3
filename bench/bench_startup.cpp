// Inside the simulated Mac on the seed, offscreen: (1) process start to the first paint of
// "main" (the probe prints a line at that paint) against a minimal Qt Widgets program that
// paints one empty window, in turn within one loop, 31 starts of each, their medians compared;
// (2) resident memory of both after 60 s idle, side by side in the same minute. Goals: start-up
// ratio at most 1.5, memory at most 2.0.
#include "BenchSupport.h"
#include "InsideMacSim.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

bool insideMacSim() {
    const char* mark = std::getenv("MACSIM");
    struct stat st {};
    return mark && std::string(mark) == "1" && ::stat("/etc/macsim-sandbox", &st) == 0;
}

// One started program whose standard output we read; ended by its pid.
struct Child {
    pid_t pid = -1;
    int out = -1;

    static std::optional<Child> spawn(const std::vector<std::string>& args) {
        int fds[2];
        if (pipe(fds) != 0) return std::nullopt;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // A group of its own, so that ending it ends the children it started too.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        std::vector<char*> argv;
        argv.reserve(args.size() + 1);
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        Child child;
        const int rc = posix_spawn(&child.pid, argv[0], &actions, &attributes, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        ::close(fds[1]);
        if (rc != 0) {
            ::close(fds[0]);
            return std::nullopt;
        }
        child.out = fds[0];
        return child;
    }

    // Waits for the first-paint line; false when it did not come within the limit.
    bool awaitFirstPaint(std::chrono::seconds limit) {
        const auto deadline = Clock::now() + limit;
        std::string seen;
        char buffer[256];
        while (seen.find("first paint of main\n") == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return false;
            pollfd p{out, POLLIN, 0};
            if (::poll(&p, 1, int(left.count())) <= 0) return false;
            const ssize_t n = ::read(out, buffer, sizeof buffer);
            if (n <= 0) return false;
            seen.append(buffer, size_t(n));
        }
        return true;
    }

    // Resident set size in kB from /proc.
    long residentKiB() const {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
        return -1;
    }

    // Ends the program and what it started, then lets the machine settle: a child process of
    // one start still running would slow the next start down.
    void end() {
        if (pid > 0) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        if (out >= 0) ::close(out);
        pid = -1;
        out = -1;
    }
};

const std::vector<std::string> kApp = {ZENLAR_PROBE, "--first-paint"};
const std::vector<std::string> kMinimal = {ZENLAR_MINIMAL};

// Spawn to the first-paint line, in milliseconds; none when it never painted.
std::optional<double> timeToFirstPaint(const std::vector<std::string>& args) {
    const auto t0 = Clock::now();
    std::optional<Child> child = Child::spawn(args);
    if (!child) return std::nullopt;
    const bool painted = child->awaitFirstPaint(std::chrono::seconds(60));
    const auto t1 = Clock::now();
    child->end();
    if (!painted) return std::nullopt;
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

void BM_StartUpToFirstPaint(benchmark::State& state) {
    // One unmeasured start of each warms the file cache.
    if (!timeToFirstPaint(kApp) || !timeToFirstPaint(kMinimal)) {
        state.SkipWithError("a program did not paint within a minute");
        return;
    }
    // A start is sensitive to what else the machine does at that moment: medians of many
    // interleaved starts hold where a mean of a few does not.
    std::vector<double> app, minimal;
    for (auto _ : state) {
        const std::optional<double> a = timeToFirstPaint(kApp);
        const std::optional<double> m = timeToFirstPaint(kMinimal);
        if (!a || !m) {
            state.SkipWithError("a program did not paint within a minute");
            return;
        }
        app.push_back(*a);
        minimal.push_back(*m);
    }
    state.counters["app_ms"] = median(app);
    state.counters["minimal_ms"] = median(minimal);
    state.counters["ratio"] = median(app) / median(minimal);
    state.counters["ratio_goal"] = 1.5;
}
BENCHMARK(BM_StartUpToFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(rounds(31));

void BM_ResidentAfterIdleMinute(benchmark::State& state) {
    for (auto _ : state) {
        std::optional<Child> app = Child::spawn(kApp);
        std::optional<Child> minimal = Child::spawn(kMinimal);
        if (!app || !minimal || !app->awaitFirstPaint(std::chrono::seconds(60)) ||
            !minimal->awaitFirstPaint(std::chrono::seconds(60))) {
            if (app) app->end();
            if (minimal) minimal->end();
            state.SkipWithError("a program did not paint within a minute");
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(rounds(60)));
        const long appKiB = app->residentKiB();
        const long minimalKiB = minimal->residentKiB();
        app->end();
        minimal->end();
        if (appKiB <= 0 || minimalKiB <= 0) {
            state.SkipWithError("no resident size in /proc");
            return;
        }
        state.counters["app_mb"] = double(appKiB) / 1024;
        state.counters["minimal_mb"] = double(minimalKiB) / 1024;
        state.counters["ratio"] = double(appKiB) / double(minimalKiB);
        state.counters["ratio_goal"] = 2.0;
    }
}
BENCHMARK(BM_ResidentAfterIdleMinute)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    if (!insideMacSim()) {
        // The application runs macOS commands: only inside the simulated Mac.
        return restartInsideMacSim(argc, argv, "bench_startup");
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (std::system("\"" ZENLAR_SEED "\" >/dev/null 2>&1") != 0) {
        std::fprintf(stderr, "bench_startup: the seed failed\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
