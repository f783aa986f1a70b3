// The favourites list with all 51 tweaks of the catalog on screen: one engine change handled
// and painted (a tweak switched: its busy flag on, its state re-read, its busy flag off) against
// building, laying out and painting the whole list once, side by side in one loop. The change's
// share is the switch with a list on screen less the same switch in an engine without one (the
// engine's own work). Goal: change / build <= 0.05. The commands are answered in the process from a
// table, so no process is started.
#include "BenchSupport.h"
#include "panels/tweaks/TweakListView.h"
#include "support/TestSupport.h"
#include "tweaks/TweakCatalog.h"
#include "tweaks/TweakEngine.h"

#include <QApplication>
#include <QHash>
#include <QMutex>
#include <QThread>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

// Status outputs by command; apply and revert flip the tweak's entry.
struct Table {
    QMutex mutex;
    QHash<QString, QString> outputs;
    QHash<QString, QString> markers;

    CommandResult run(const QString& command) {
        QMutexLocker lock(&mutex);
        for (const Tweak& t : TweakCatalog::all()) {
            if (command == t.statusCommand) return {outputs.value(t.key), {}, 0};
            if (command == t.applyCommand) outputs.insert(t.key, t.appliedWhenOutputContains);
            if (command == t.revertCommand) outputs.insert(t.key, QString());
        }
        return {};
    }
};

TweakEngine::Environment environment(Table& table) {
    TweakEngine::Environment env = TweakEngine::system();
    env.tweaks = TweakCatalog::all();
    env.sipEnabled = [] { return false; };
    env.shell = [&table](const QString& c) { return table.run(c); };
    env.admin = env.shell;
    env.probeShell = [&table](const QString& c, std::chrono::seconds) { return table.run(c); };
    env.hasPasswordlessAdmin = [] { return true; };
    env.enablePasswordlessAdmin = [] { return CommandResult{}; };
    env.disablePasswordlessAdmin = [] { return CommandResult{}; };
    return env;
}

// Until `future` ends, then until the event loop has nothing left (the coalesced refreshes
// and the paints of what they touched).
void drain(const QFuture<void>& future) {
    while (!future.isFinished()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!future.isFinished()) QThread::usleep(50);
    }
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

struct Screen {
    Table table;
    std::unique_ptr<TweakEngine> engine;

    Screen() {
        engine = std::make_unique<TweakEngine>(environment(table));
        QSet<QString> all;
        for (const Tweak& t : engine->tweaks())
            all.insert(t.key);
        engine->setFavorites(all);
        drain(engine->refreshAll(false));
    }
    // A window of its own at the gallery's size: every row in the list, the first few in view.
    std::unique_ptr<TweakListView> build() {
        auto list = std::make_unique<TweakListView>(*engine, TweakSection::favorites());
        list->resize(1200, 800);
        list->show();
        for (int i = 0; i < 3; ++i) // laid out and painted
            QCoreApplication::processEvents();
        return list;
    }
    // Switches one of the three rows at the top, so that what changes is painted.
    void change(int i) {
        const Tweak t = engine->favoriteTweaks()[i % 3];
        const bool on = engine->stateOf(t.key) == TweakState::applied;
        drain(engine->set(t, on ? TweakState::notApplied : TweakState::applied));
    }
};

void BM_SideBySide(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Screen viewed;
    Screen bare;
    const std::unique_ptr<TweakListView> onScreen = viewed.build();
    Clock::duration build{};
    Clock::duration shown{};
    Clock::duration alone{};
    int i = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        std::unique_ptr<TweakListView> list = viewed.build();
        auto t1 = Clock::now();
        list.reset();
        QCoreApplication::processEvents();
        auto t2 = Clock::now();
        viewed.change(i);
        auto t3 = Clock::now();
        bare.change(i++);
        auto t4 = Clock::now();
        build += t1 - t0;
        shown += t3 - t2;
        alone += t4 - t3;
    }
    const double n = double(state.iterations());
    const auto ms = [n](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count() / n;
    };
    state.counters["build_ms"] = ms(build);
    state.counters["change_shown_ms"] = ms(shown);
    state.counters["change_bare_ms"] = ms(alone);
    state.counters["ratio"] = std::max(0.0, ms(shown) - ms(alone)) / ms(build);
    state.counters["ratio_goal"] = 0.05;
}
BENCHMARK(BM_SideBySide)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(rounds(20));

} // namespace

int main(int argc, char** argv) {
    // A throw-away HOME for the stored favourites and the log, and a system log that keeps nothing.
    isolateTestProcess();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
