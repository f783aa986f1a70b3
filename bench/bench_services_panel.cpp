// The services panel with 300 jobs in six groups on screen: one busy change (one row's control
// swapped for its spinner, handled and painted) against building and painting the whole panel
// once, side by side in the same run.

#include "BenchSupport.h"
#include "panels/tools/services/ServicesView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// Kinds repeat every six jobs, so each of the six groups gets 50. Only every third job has a pid,
// and as six is a multiple of three, those 100 all fall in the kinds at index 0 and 3: job 9 has
// one, job 10 has none.
ServicesSnapshot manyJobs() {
    ServicesSnapshot s;
    s.scanned = true;
    for (int i = 0; i < 300; ++i) {
        LaunchService job;
        job.label = QStringLiteral("com.example.job%1").arg(i, 3, 10, QLatin1Char('0'));
        job.kind = allServiceKinds()[i % 6];
        job.loaded = true;
        if (i % 3 == 0) {
            job.pid = 1000 + i;
            job.processCount = 1 + i % 4;
            job.cpu = i * 0.37;
            job.memoryMB = 10 + i;
            job.ports = {qint64(8000 + i)};
        }
        s.services.append(job);
    }
    // Groups hold copies of the jobs, so this has to run after the list is complete.
    for (ServiceKind kind : allServiceKinds()) {
        ServicesManager::ServiceGroup group{kind, {}};
        for (const LaunchService& job : std::as_const(s.services))
            if (job.kind == kind) group.items.append(job);
        s.groups.append(group);
    }
    return s;
}

// Taking the base type reaches QWidget::render, which paints into the image before it returns;
// ServicesView has a render of its own that takes a snapshot.
void paint(QWidget& view, QImage& image) {
    view.render(&image);
}

void BM_BusyChangeAgainstBuild(benchmark::State& state) {
    ServicesManager manager{ServicesManager::Environment{}};
    const ServicesSnapshot idle = manyJobs();
    // Differs from idle only in its busy set, so switching between the two changes one job, number
    // 151, which has no pid.
    ServicesSnapshot busy = idle;
    busy.busy = {idle.services[151].id()};
    const QSize size(900, 800);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);

    ServicesView shown(manager, ServicesView::Options{false});
    shown.setAttribute(Qt::WA_DontShowOnScreen);
    shown.resize(size);
    // The first fill, layout and paint happen before the loop, so no measured change pays for
    // them.
    shown.render(idle);
    shown.show();
    QApplication::processEvents();
    paint(shown, image);

    Clock::duration change{}, build{};
    bool flip = false;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // The first pass goes to busy, the next back to idle, so every pass has a real change to
        // handle.
        flip = !flip;
        shown.render(flip ? busy : idle);
        QApplication::processEvents(); // the layout requests the change posts
        paint(shown, image);
        const auto t1 = Clock::now();
        {
            // The inner scope ends before t2, so the build time includes destroying the view.
            ServicesView fresh(manager, ServicesView::Options{false});
            fresh.setAttribute(Qt::WA_DontShowOnScreen);
            fresh.resize(size);
            fresh.render(idle);
            fresh.show();
            QApplication::processEvents();
            paint(fresh, image);
        }
        const auto t2 = Clock::now();
        change += t1 - t0;
        build += t2 - t1;
    }
    const double n = double(state.iterations());
    state.counters["change_ms"] = std::chrono::duration<double, std::milli>(change).count() / n;
    state.counters["build_ms"] = std::chrono::duration<double, std::milli>(build).count() / n;
    // Both totals cover the same passes, so their quotient equals that of the two means.
    state.counters["ratio"] = double(change.count()) / double(build.count());
    state.counters["ratio_goal"] = 0.1;
}
BENCHMARK(BM_BusyChangeAgainstBuild)->Iterations(rounds(20, 2))->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // Must precede QApplication, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
