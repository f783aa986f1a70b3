// The leftovers scan over a generated home (the six Library folders, 100,000 files) and two
// application folders (200 applications with nested bundles, 20,000 files inside them):
// OrphanedAppScanner::scan against GNU `du -s --apparent-size` over the same eight folders,
// side by side in one loop. Goal: scan / du <= 1.5. Runs outside the simulated Mac.
#include "BenchSupport.h"
#include "managers/OrphanedAppScanner.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

// Keeps the temporary folder together with the scanner settings that point into it, since the
// paths are of use only while the folder exists.
struct Tree {
    QTemporaryDir dir;
    OrphanedAppScanner::Environment environment;
};

// The parent folder must exist already, as opening creates only the file itself. Real bytes are
// written so that the apparent size is exactly `bytes`.
void file(const QString& path, qsizetype bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(QByteArray(bytes, 'x'));
}

// Writes a bundle's Info.plist with nothing but its identifier. mkpath also creates the bundle and
// the folders above it, so the caller need not.
void info(const QString& bundle, const QString& id) {
    QDir().mkpath(bundle + QStringLiteral("/Contents"));
    QFile f(bundle + QStringLiteral("/Contents/Info.plist"));
    if (f.open(QIODevice::WriteOnly))
        f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                "<key>CFBundleIdentifier</key><string>" +
                id.toUtf8() + "</string></dict></plist>\n");
}

// Built on the first call and shared by du() and scan() from then on, so both measure the same
// files.
Tree& tree() {
    static Tree* t = [] {
        auto* made = new Tree;
        const QString root = made->dir.path();
        const QStringList roots = {"Caches", "Application Support", "Saved Application State", "HTTPStorages",
                                   "WebKit", "Containers"};
        // 6 roots x 250 entries x (4 folders x 16 files + 2 files) + ... = 100,000 files.
        int files = 0;
        for (const QString& r : roots) {
            const QString base = root + QStringLiteral("/home/Library/") + r;
            for (int e = 0; e < 250; ++e) {
                // Most entries are leftovers (measured); the first twenty belong to installed apps.
                const int app = e < 20 ? e : e + 1000;
                // Entry 3 becomes org.vendor3.app3, the identifier application 3 gets below. Entry
                // 20 becomes org.vendor20.app1020, which no application has, as they stop at 199,
                // though its vendor part does occur among them.
                const QString entry = base + QStringLiteral("/org.vendor%1.app%2").arg(app % 50).arg(app);
                for (int d = 0; d < 4; ++d) {
                    const QString sub = entry + QStringLiteral("/d%1").arg(d);
                    QDir().mkpath(sub);
                    for (int f = 0; f < 16 && files < 100000; ++f, ++files)
                        file(sub + QStringLiteral("/f%1").arg(f), 100 + f * 10);
                }
                for (int f = 0; f < 2 && files < 100000; ++f, ++files)
                    file(entry + QStringLiteral("/top%1").arg(f), 50);
            }
        }
        // The loops above make 6 x 250 x 66 = 99,000 files, so this adds the last 1,000 straight
        // into Caches, extra99000 to extra99999.
        while (files < 100000)
            file(root + QStringLiteral("/home/Library/Caches/extra%1").arg(files++), 10);
        // 200 applications, half in each folder, a quarter in vendor sub-folders; each with an
        // extension and an XPC service; 100 files inside each.
        const QStringList appDirs = {root + QStringLiteral("/Applications"),
                                     root + QStringLiteral("/home/Applications")};
        for (int a = 0; a < 200; ++a) {
            // Only odd numbers can leave 1 when divided by 4, so all 50 vendor sub-folders lie
            // under home/Applications: application 5 goes to Vendor5/App5.app there, application 3
            // directly into the folder.
            const QString folder =
                appDirs.at(a % 2) + (a % 4 == 1 ? QStringLiteral("/Vendor%1").arg(a) : QString());
            const QString app = folder + QStringLiteral("/App%1.app").arg(a);
            info(app, QStringLiteral("org.vendor%1.app%2").arg(a % 50).arg(a));
            info(app + QStringLiteral("/Contents/PlugIns/Ext.appex"),
                 QStringLiteral("org.vendor%1.ext%2").arg(a % 50).arg(a));
            info(app + QStringLiteral("/Contents/XPCServices/Svc.xpc"),
                 QStringLiteral("org.vendor%1.svc%2").arg(a % 50).arg(a));
            const QString resources = app + QStringLiteral("/Contents/Resources");
            QDir().mkpath(resources);
            // 97 files and the three Info.plist files above make the 100 of each application.
            for (int f = 0; f < 97; ++f)
                file(resources + QStringLiteral("/r%1").arg(f), 200);
        }
        QStringList scanRoots;
        for (const QString& r : roots)
            scanRoots << root + QStringLiteral("/home/Library/") + r;
        // du() reads its folders back from these same two lists, which keeps both sides on the
        // same eight.
        made->environment = {scanRoots, appDirs, [](const QString&) {}};
        return made;
    }();
    return *t;
}

void du() {
    std::vector<QByteArray> words = {"/usr/bin/du", "-s", "--apparent-size"};
    for (const QString& p : tree().environment.roots + tree().environment.appDirs)
        words.push_back(p.toUtf8());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    // The pointers lead into the buffers of `words`, so they are taken once the list is complete,
    // and it must stay unchanged until the spawn. The closing null marks the end of the arguments.
    for (QByteArray& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Discards du's totals; its error output still shows.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        // Waiting here makes the caller's timed span cover du's whole run, from process start to
        // exit.
        waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
}

void scan() {
    const OrphanedAppScanner::Result result = OrphanedAppScanner::scan(tree().environment);
    // Marks the total as used, so the compiler cannot drop the work that leads to it.
    benchmark::DoNotOptimize(result.totalBytes);
}

void BM_Du(benchmark::State& state) {
    for (auto _ : state)
        du();
}
// Real time is needed because du works in a child process, whose CPU time is not counted as this
// thread's.
BENCHMARK(BM_Du)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(rounds(5));

void BM_Scan(benchmark::State& state) {
    for (auto _ : state)
        scan();
}
BENCHMARK(BM_Scan)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(rounds(5));

// Both in turn within one loop, so drift of the machine's load hits both alike.
void BM_SideBySide(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Clock::duration bare{};
    Clock::duration ours{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        du();
        // One reading ends du's span and starts the scan's, so nothing falls between them.
        const auto t1 = Clock::now();
        scan();
        const auto t2 = Clock::now();
        bare += t1 - t0;
        ours += t2 - t1;
    }
    const double n = double(state.iterations());
    state.counters["du_ms"] = std::chrono::duration<double, std::milli>(bare).count() / n;
    state.counters["scan_ms"] = std::chrono::duration<double, std::milli>(ours).count() / n;
    // Taken from the sums over all rounds: 3,600 ms of scanning against 3,000 ms of du gives 1.2,
    // within the goal.
    state.counters["ratio"] = double(ours.count()) / double(bare.count());
    state.counters["ratio_goal"] = 1.5;
}
BENCHMARK(BM_SideBySide)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(rounds(10));

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Builds the tree before any benchmark starts, so no timed round includes writing 120,000
    // files. It follows the argument check, so a mistyped flag ends the run without that work.
    tree();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
