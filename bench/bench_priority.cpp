// One refresh of the target list inside the simulated Mac: PriorityManager::refresh against the
// same seven command lines (six pgrep, one ps) run one after another through /bin/zsh -c, side
// by side in one loop. Goal: manager / bare lines <= 1.15. Started outside the simulated Mac, it
// re-runs itself in it.
#include "BenchSupport.h"
#include "InsideMacSim.h"
#include "core/CommandRunner.h"
#include "managers/PriorityCatalog.h"
#include "managers/PriorityCommands.h"
#include "managers/PriorityManager.h"
#include "managers/PriorityReadings.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

bool insideMacSim() {
    return qEnvironmentVariable("MACSIM") == QLatin1String("1") &&
           QFileInfo::exists(QStringLiteral("/etc/macsim-sandbox"));
}

// The lines a refresh runs over the stock process table: one pgrep per target, then ps.
QStringList refreshLines() {
    QStringList lines;
    QList<qint32> pids;
    for (const PriorityTarget& target : PriorityCatalog::targets()) {
        lines << PriorityCommands::pgrepLine(target.pattern);
        for (const qint32 pid : PriorityReadings::pidsFromPgrep(CommandRunner::shell(lines.last())))
            if (!pids.contains(pid)) pids << pid;
    }
    if (!pids.isEmpty()) lines << PriorityCommands::psTargetsLine(pids);
    return lines;
}

void bareLines(const QStringList& lines) {
    for (const QString& line : lines)
        benchmark::DoNotOptimize(CommandRunner::shell(line).exitCode);
}

// Waits in an event loop, as the application does, rather than spinning beside the children.
void managerRefresh(PriorityManager& manager) {
    QEventLoop loop;
    QFutureWatcher<void> watcher;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(manager.refresh());
    if (!watcher.isFinished()) loop.exec();
    benchmark::DoNotOptimize(manager.processes().size());
}

// Both in turn within one loop, so drift of the machine's load hits both alike.
void BM_SideBySide(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const QStringList lines = refreshLines();
    PriorityManager manager;
    Clock::duration bare{};
    Clock::duration refresh{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        bareLines(lines);
        auto t1 = Clock::now();
        managerRefresh(manager);
        auto t2 = Clock::now();
        bare += t1 - t0;
        refresh += t2 - t1;
    }
    const double n = double(state.iterations());
    state.counters["lines"] = double(lines.size());
    state.counters["bare_ms"] = std::chrono::duration<double, std::milli>(bare).count() / n;
    state.counters["refresh_ms"] = std::chrono::duration<double, std::milli>(refresh).count() / n;
    state.counters["ratio"] = double(refresh.count()) / double(bare.count());
    state.counters["ratio_goal"] = 1.15;
}
BENCHMARK(BM_SideBySide)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(rounds(30));

} // namespace

int main(int argc, char** argv) {
    if (!insideMacSim()) {
        // The lines need the simulated Mac's pgrep and ps: run this program inside it.
        return restartInsideMacSim(argc, argv, "bench_priority");
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
