// The benchmark's own measurements side by side with the system's tools, in one run:
//   memory:  memoryBandwidth / 6 (MiB/s of one 256 MiB copy) against `mbw -q -n 10 -t0 256`
//            (the median of its ten runs; the first can include page faults). Goal 0.90-1.10.
//   disk:    disk (MiB/s over a 128 MiB write and read) against dd writing 128 MiB from
//            /dev/zero into the same folder and reading it back, as 2WR/(W+R). Goal 0.85-1.15.
//   cores:   multiCore / singleCore against the worker count n, as (multi / single) / n. Goal
//            >= 0.8 (the physical core count is given beside it where logical processors
//            share cores).
// Each side runs five times, alternating, and the medians are compared.
#include "BenchSupport.h"
#include "core/CommandRunner.h"
#include "core/ShellQuote.h"
#include "monitoring/Bench.h"
#include "platform/PlatformFacts.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <optional>
#include <vector>

namespace {

const int kRounds = rounds(5);

struct MbwRuns {
    double median = 0;
    double first = 0; // the run that can include first-touch costs, as our one copy does
};

// The "Copy:" figures of mbw's ten numbered run lines, in MiB/s.
std::optional<MbwRuns> mbwRuns() {
    const CommandResult r = CommandRunner::shell(QStringLiteral("mbw -q -n 10 -t0 256"));
    static const QRegularExpression line(QStringLiteral(R"~(^\d+\s+Method: MEMCPY.*Copy: ([0-9.]+) MiB/s)~"),
                                         QRegularExpression::MultilineOption);
    std::vector<double> copies;
    for (auto it = line.globalMatch(r.output); it.hasNext();)
        copies.push_back(it.next().captured(1).toDouble());
    if (copies.size() != 10) return std::nullopt;
    return MbwRuns{median(copies), copies.front()};
}

// MiB/s from dd's own "<bytes> bytes … copied, <seconds> s" line.
std::optional<double> ddRate(const QString& command) {
    const CommandResult r = CommandRunner::shell(command);
    static const QRegularExpression copied(QStringLiteral(R"~((\d+) bytes .*copied, ([0-9.e+-]+) s)~"));
    const QRegularExpressionMatch m = copied.match(r.error);
    if (!m.hasMatch()) return std::nullopt;
    const double seconds = m.captured(2).toDouble();
    if (!(seconds > 0)) return std::nullopt;
    return m.captured(1).toDouble() / seconds / (1024.0 * 1024.0);
}

// 2WR/(W+R) of one dd write and read-back in the temporary folder.
std::optional<double> ddHarmonic() {
    const QString file = QDir::tempPath() + QStringLiteral("/zenlar-bench-dd.bin");
    QFile::remove(file);
    const auto w =
        ddRate(QStringLiteral("dd if=/dev/zero of=") + shellQuote(file) + QStringLiteral(" bs=128M count=1"));
    const auto r =
        ddRate(QStringLiteral("dd if=") + shellQuote(file) + QStringLiteral(" of=/dev/null bs=128M"));
    QFile::remove(file);
    if (!w || !r) return std::nullopt;
    return 2 * *w * *r / (*w + *r);
}

// Distinct (package, core) pairs of /proc/cpuinfo; 0 when it does not say.
int physicalCores() {
    QFile f(QStringLiteral("/proc/cpuinfo"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    QSet<QString> cores;
    QString package;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0) continue;
        const QString key = line.left(colon).trimmed();
        const QString value = line.mid(colon + 1).trimmed();
        if (key == QLatin1String("physical id")) package = value;
        if (key == QLatin1String("core id")) cores.insert(package + QLatin1Char('/') + value);
    }
    return int(cores.size());
}

void BM_MemoryAgainstMbw(benchmark::State& state) {
    std::vector<double> ours, theirs, theirFirst;
    for (auto _ : state) {
        for (int i = 0; i < kRounds; ++i) {
            ours.push_back(Bench::memoryBandwidth() / 6);
            if (const auto m = mbwRuns()) {
                theirs.push_back(m->median);
                theirFirst.push_back(m->first);
            }
        }
    }
    if (theirs.empty()) {
        state.SkipWithError("mbw gave no run lines (is it installed?)");
        return;
    }
    state.counters["ours_MiBps"] = median(ours);
    state.counters["mbw_MiBps"] = median(theirs);
    state.counters["ratio"] = median(ours) / median(theirs);
    state.counters["ratio_goal_min"] = 0.90;
    state.counters["ratio_goal"] = 1.10;
    state.counters["mbw_first_MiBps"] = median(theirFirst);
    state.counters["ratio_to_first"] = median(ours) / median(theirFirst);
}
BENCHMARK(BM_MemoryAgainstMbw)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void BM_DiskAgainstDd(benchmark::State& state) {
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        for (int i = 0; i < kRounds; ++i) {
            ours.push_back(Bench::disk());
            if (const auto d = ddHarmonic()) theirs.push_back(*d);
        }
    }
    if (theirs.empty()) {
        state.SkipWithError("dd gave no byte count");
        return;
    }
    state.counters["ours_MiBps"] = median(ours);
    state.counters["dd_MiBps"] = median(theirs);
    state.counters["ratio"] = median(ours) / median(theirs);
    state.counters["ratio_goal_min"] = 0.85;
    state.counters["ratio_goal"] = 1.15;
}
BENCHMARK(BM_DiskAgainstDd)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void BM_MultiOverSingle(benchmark::State& state) {
    std::vector<double> ratios;
    for (auto _ : state) {
        for (int i = 0; i < kRounds; ++i)
            ratios.push_back(Bench::multiCore() / Bench::singleCore());
    }
    const int n = std::max(1, PlatformFacts::current().activeProcessorCount());
    state.counters["workers"] = n;
    state.counters["physical_cores"] = physicalCores();
    state.counters["multi_over_single"] = median(ratios);
    state.counters["ratio"] = median(ratios) / n;
    state.counters["ratio_goal_min"] = 0.8;
}
BENCHMARK(BM_MultiOverSingle)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace

BENCHMARK_MAIN();
