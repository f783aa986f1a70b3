// The search results as the user browses and types, offscreen over the real catalogue: an
// arrow key (the ring moves, the scroll starts) against a keystroke (three rankings, the rows
// built again, laid out and painted), side by side in one loop. Goal: arrow / keystroke <= 0.1.
// Beside it, the keystroke against its three rankings alone.
#include "BenchSupport.h"
#include "app/AppModel.h"
#include "app/search/SearchResultsView.h"
#include "core/CommandResult.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// The real catalogue, its commands never run: every status reads as not applied.
AppModel::Parts quietParts() {
    AppModel::Parts parts;
    const auto nothing = [](const QString&) { return CommandResult{}; };
    parts.engine.sipEnabled = [] { return true; };
    parts.engine.shell = nothing;
    parts.engine.admin = nothing;
    parts.engine.probeShell = [](const QString&, std::chrono::seconds) { return CommandResult{}; };
    parts.engine.hasPasswordlessAdmin = [] { return false; };
    parts.engine.enablePasswordlessAdmin = [] { return CommandResult{}; };
    parts.engine.disablePasswordlessAdmin = parts.engine.enablePasswordlessAdmin;
    return parts;
}

double ms(Clock::duration d, double n) {
    return std::chrono::duration<double, std::milli>(d).count() / n;
}

// Two queries in turn, so each keystroke misses the rows kept for the last one.
const QString queries[] = {QStringLiteral("disable"), QStringLiteral("disable s")};

// A model searching, its results on a window offscreen and the frame they paint into.
struct Screen {
    AppModel model{quietParts()};
    QWidget window;
    SearchResultsView* view;
    QImage frame;
    int turn = 0;

    Screen() {
        window.resize(900, 700);
        model.setSearchQuery(queries[0]);
        model.setSearchActive(true);
        view = new SearchResultsView(model, &window);
        view->resize(window.size());
        window.show();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        frame = QImage(window.size(), QImage::Format_ARGB32_Premultiplied);
        paint();
    }
    // Lays out and paints the view as the next frame would.
    void paint() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QPainter painter(&frame);
        view->render(&painter);
    }
    // A keystroke as the field makes it: the new query, the selection back on the first row.
    Clock::duration keystroke() {
        turn ^= 1;
        const Clock::time_point start = Clock::now();
        model.setSearchQuery(queries[turn]);
        model.setSearchSelection(0);
        paint();
        return Clock::now() - start;
    }
};

void BM_ArrowAgainstKeystroke(benchmark::State& state) {
    Screen screen;
    AppModel& model = screen.model;
    Clock::duration arrows{}, keystrokes{};
    qint64 step = 1;
    for (auto _ : state) {
        // Down to the bottom, then up again: every press moves the ring and starts a scroll.
        const qint64 count = model.searchResults().size();
        if (model.searchSelection() + step < 0 || model.searchSelection() + step >= count) step = -step;
        const Clock::time_point start = Clock::now();
        model.moveSearchSelection(step);
        arrows += Clock::now() - start;
        keystrokes += screen.keystroke();
        benchmark::DoNotOptimize(screen.view->entries().size());
    }
    const double n = double(state.iterations());
    state.counters["arrow_ms"] = ms(arrows, n);
    state.counters["keystroke_ms"] = ms(keystrokes, n);
    state.counters["ratio"] = double(arrows.count()) / double(keystrokes.count());
    state.counters["ratio_goal"] = 0.1;
}
BENCHMARK(BM_ArrowAgainstKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(rounds(200));

void BM_KeystrokeAgainstItsRankings(benchmark::State& state) {
    Screen screen;
    // The same three rankings over the same items, through a second model that shows nothing.
    AppModel items(quietParts());
    items.setSearchActive(true);
    for (const QString& query : queries) {
        items.setSearchQuery(query);
        items.searchResults();
    }
    Clock::duration keystrokes{}, rankings{};
    for (auto _ : state) {
        keystrokes += screen.keystroke();
        const Clock::time_point start = Clock::now();
        items.setSearchQuery(queries[screen.turn]);
        benchmark::DoNotOptimize(items.searchResults().size());
        rankings += Clock::now() - start;
    }
    const double n = double(state.iterations());
    state.counters["keystroke_ms"] = ms(keystrokes, n);
    state.counters["rankings_ms"] = ms(rankings, n);
    state.counters["keystroke_over_rankings"] = double(keystrokes.count()) / double(rankings.count());
}
BENCHMARK(BM_KeystrokeAgainstItsRankings)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(rounds(200));

} // namespace

int main(int argc, char** argv) {
    isolateTestProcess();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
