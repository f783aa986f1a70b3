// The benchmark panel's cost of one progress step during a run, with five results and 400
// history records on screen: render() of a snapshot whose only news are `progress` and
// `currentTask`, then the repaint it asks for, side by side with building and painting the same
// panel once, in one run. Thread CPU time. Goal: ratio at most 0.1.
#include "BenchSupport.h"
#include "monitoring/BenchmarkEngine.h"
#include "panels/tools/benchmark/BenchmarkView.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <time.h>

namespace {

// The difference of two calls is the CPU time this thread spent between them, so waiting and the
// work of other threads do not count; 2 s and 500,000,000 ns come out as 2.5.
double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Apart from the random record ids the values are fixed, so each build has the same content to lay
// out and draw.
BenchmarkSnapshot busySnapshot() {
    BenchmarkSnapshot s;
    const QString labels[] = {QStringLiteral("Baseline"), QStringLiteral("After tweaks"),
                              QStringLiteral("Run 3"), QStringLiteral("Run 4"), QStringLiteral("Run 5")};
    for (int i = 0; i < 5; ++i)
        s.results << BenchmarkResult{i + 1,           labels[i],    1000.0 + i * 20,
                                     6000.0 + i * 50, 40'000.0 + i, 3000.0 - i};
    const QDateTime start(QDate(2025, 1, 1), QTime(9, 0), QTimeZone::utc());
    for (int i = 0; i < 400; ++i) {
        BenchmarkRecord r;
        r.id = QUuid::createUuid();
        // Six hours apart makes four records a day; the last lies 99.75 days after the first.
        r.date = start.addSecs(qint64(i) * 6 * 3600);
        r.trigger = i % 3 == 0 ? BenchmarkRecord::Trigger::scheduled : BenchmarkRecord::Trigger::manual;
        // The remainders scatter the scores within a fixed band: records 0 to 3 get 1000, 1037,
        // 1074 and 1021, and none exceeds 1089.
        r.singleCore = 1000 + (i * 37) % 90;
        r.multiCore = 6000 + (i * 53) % 400;
        r.memoryBandwidth = 40'000;
        r.disk = 3000;
        s.history << r;
    }
    s.isRunning = true;
    s.progress = 0.25;
    s.currentTask = QStringLiteral("Multi-core CPU");
    s.dailyEnabled = true;
    s.nextLabel = QStringLiteral("Run 6");
    s.nextDueDate = start.addDays(400);
    return s;
}

// Handling the first batch of events can post more, such as a repaint after a layout; the second
// call takes those, so their cost stays inside the caller's timed span.
void paintPending() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

void BM_ProgressStepAgainstFullBuild(benchmark::State& state) {
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    BenchmarkEngine::Environment env{.settings = Defaults::standard()};
    // All four measurements return at once, so the engine cannot load the machine while the panel
    // is timed.
    env.singleCore = env.multiCore = env.memoryBandwidth = env.disk = [] { return 1.0; };
    env.clock = [] { return QDateTime(QDate(2025, 6, 1), QTime(9, 0), QTimeZone::utc()); };
    env.zone = QTimeZone::utc();
    BenchmarkEngine engine(env);
    const DateTexts dates(QLocale(QStringLiteral("en_US")), QTimeZone::utc());
    const BenchmarkSnapshot snapshot = busySnapshot();

    double build = 0, step = 0;
    int steps = 0;
    for (auto _ : state) {
        const double t0 = cpuSeconds();
        auto view = std::make_unique<BenchmarkView>(engine, dates);
        view->resize(900, 2400);
        view->render(snapshot);
        view->show();
        paintPending();
        const double t1 = cpuSeconds();
        build += t1 - t0;

        BenchmarkSnapshot next = snapshot;
        for (int i = 0; i < 20; ++i) {
            // Step 0 repeats the snapshot's own values; from step 1 on both fields change, up to
            // 0.44 at step 19.
            next.progress = 0.25 + 0.01 * i;
            next.currentTask = i % 2 ? QStringLiteral("Memory bandwidth") : QStringLiteral("Multi-core CPU");
            const double s0 = cpuSeconds();
            view->render(next);
            paintPending();
            step += cpuSeconds() - s0;
            ++steps;
        }
        // The view goes, and the events it leaves are handled, before the next build's clock
        // starts.
        view.reset();
        QCoreApplication::processEvents();
    }
    const double builds = double(state.iterations());
    state.counters["build_ms"] = build / builds * 1e3;
    state.counters["step_ms"] = step / steps * 1e3;
    // Each build is followed by 20 steps, so the two sums need their own divisors: 500 ms over 10
    // builds and 800 ms over 200 steps give 4 / 50 = 0.08.
    state.counters["ratio"] = (step / steps) / (build / builds);
    state.counters["ratio_goal"] = 0.1;
}
BENCHMARK(BM_ProgressStepAgainstFullBuild)->Iterations(rounds(10))->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // QApplication picks its platform plugin while it is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
