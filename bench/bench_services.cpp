// A full services scan inside the simulated Mac over 300 property lists (half XML, half binary)
// with 100 running jobs: ServicesManager::scan against its four command lines run one after
// another through /bin/zsh -c plus reading the same 300 files, side by side in one loop.
// Goal: scan / bare <= 1.3. Started outside the simulated Mac, it re-runs itself in it.
#include "BenchSupport.h"
#include "InsideMacSim.h"
#include "managers/ServicesCommands.h"
#include "managers/ServicesManager.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <benchmark/benchmark.h>
#include <plist/plist.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Measures a services scan over generated jobs against the same commands and file reads done by
// hand. main lays the fixtures first and keeps the list of their paths in a global, which the bare
// side reads while the manager finds the jobs by itself. The benchmark alternates the two, then
// checks the manager's counts against the fixtures, so that a scan which missed jobs cannot pass
// as a fast one.
extern char** environ;

namespace {

// The jobs are dealt out in turn to three folders, which gives 100 each. The first kRunning of
// them run: 34 user agents, 33 library agents and 33 daemons.
constexpr int kJobs = 300;
constexpr int kRunning = 100;

bool insideMacSim() {
    return qEnvironmentVariable("MACSIM") == QLatin1String("1") &&
           QFileInfo::exists(QStringLiteral("/etc/macsim-sandbox"));
}

// An unset variable and an empty one both lead to the default folder.
QString stateDir() {
    const QString dir = qEnvironmentVariable("MACSIM_STATE");
    return dir.isEmpty() ? QStringLiteral("/var/macsim") : dir;
}

// True only if all bytes were accepted. Appending keeps the entries already in the fakes' files.
bool append(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Append) && f.write(bytes) == bytes.size();
}

// The dictionary takes over every node put into it, so freeing it releases the array and strings
// too. The serialized buffer is separate: it is copied into the result first and then freed on its
// own.
QByteArray binaryPlist(const QString& label, const QString& program) {
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "Label", plist_new_string(label.toUtf8().constData()));
    plist_t args = plist_new_array();
    plist_array_append_item(args, plist_new_string(program.toUtf8().constData()));
    plist_array_append_item(args, plist_new_string("--serve"));
    plist_dict_set_item(dict, "ProgramArguments", args);
    char* bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(dict, &bin, &length);
    QByteArray out(bin, int(length));
    std::free(bin);
    plist_free(dict);
    return out;
}

// Holds the same keys and arguments as the binary form, so the two differ only in format. The
// texts go in unescaped, so label and program must not contain characters such as & or <.
QByteArray xmlPlist(const QString& label, const QString& program) {
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                             "\t<key>Label</key>\n\t<string>") +
           label.toUtf8() +
           QByteArrayLiteral("</string>\n\t<key>ProgramArguments</key>\n\t<array>\n\t\t<string>") +
           program.toUtf8() +
           QByteArrayLiteral("</string>\n\t\t<string>--serve</string>\n\t</array>\n</dict>\n</plist>\n");
}

// The 300 lists across the three folders, launchd's state for them and a process for every
// running one (with a child each, and a listening socket), in the fakes' files.
QStringList layFixtures() {
    const ServicesManager::Paths p = ServicesManager::Paths::standard();
    const QString folders[] = {p.userAgents(), p.libraryAgents, p.libraryDaemons};
    QStringList files;
    QByteArray gui, system, processes, sockets;
    for (int i = 0; i < kJobs; ++i) {
        const QString folder = folders[i % 3];
        // The label is padded to three digits but the program is not: job 7 is
        // com.example.bench007 and runs /usr/local/bin/bench7.
        const QString label = QStringLiteral("com.example.bench%1").arg(i, 3, 10, QLatin1Char('0'));
        const QString program = QStringLiteral("/usr/local/bin/bench%1").arg(i);
        const QString path = folder + QLatin1Char('/') + label + QStringLiteral(".plist");
        QDir().mkpath(folder);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
        // Odd jobs are binary and even ones XML. As the folders cycle by three, each folder gets
        // 50 of either kind.
        f.write(i % 2 ? binaryPlist(label, program) : xmlPlist(label, program));
        files.append(path);
        const bool running = i < kRunning;
        // Steps of two leave the next number free for the child: job 5 has 20010 and its child
        // 20011, so no two processes share an id.
        const int pid = 20000 + i * 2;
        // Daemons belong to the system domain and both kinds of agents to the user's gui domain,
        // so each job's line goes to the matching state text.
        QByteArray& state = folder == p.libraryDaemons ? system : gui;
        // The fields are label, pid, a zero and path, separated by tabs. A job that is not running
        // has "-" in place of its pid.
        state += label.toUtf8() + '\t' + (running ? QByteArray::number(pid) : QByteArray("-")) + "\t0\t" +
                 path.toUtf8() + '\n';
        if (running) {
            const QByteArray user = folder == p.libraryDaemons ? "root" : "tester";
            processes += QByteArray::number(pid) + "\t1\t" + user + "\t0\t1.5\t20480\t100\t" +
                         program.toUtf8() + '\t' + program.toUtf8() + '\n';
            // The child names the job's pid as its parent, which ties its CPU and memory figures
            // to that job in the process table.
            processes += QByteArray::number(pid + 1) + '\t' + QByteArray::number(pid) + '\t' + user +
                         "\t0\t0.5\t4096\t10\t/usr/bin/helper\t/usr/bin/helper\n";
            // Each running job listens on a port of its own, from 10000 to 10099.
            sockets +=
                QByteArray::number(pid) + "\t6\tIPv4\t127.0.0.1\t" + QByteArray::number(10000 + i) + '\n';
        }
    }
    const QString tools = stateDir() + QStringLiteral("/tools");
    // Only the lsof folder is created here. Appending creates a missing file but not its folder,
    // so the launchctl folders must already exist.
    QDir().mkpath(tools + QStringLiteral("/lsof"));
    // The first failed write ends the chain, and the empty list returned then tells main that the
    // fixtures are incomplete.
    if (!append(tools + QStringLiteral("/launchctl/gui/loaded"), gui) ||
        !append(tools + QStringLiteral("/launchctl/system/loaded"), system) ||
        !append(tools + QStringLiteral("/processes"), processes) ||
        !append(tools + QStringLiteral("/lsof/sockets"), sockets))
        return {};
    return files;
}

// Runs one line and waits for its end, so consecutive calls never overlap. Output is discarded,
// and after a failed spawn there is no child to wait for.
void shell(const QByteArray& line) {
    char zsh[] = "/bin/zsh";
    char c[] = "-c";
    QByteArray command = line;
    char* argv[] = {zsh, c, command.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, zsh, &actions, nullptr, argv, environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
}

// The scan's own work with nothing of ours around it: the four commands and the files' bytes.
void bareScan(const QStringList& files) {
    const QByteArray user =
        ServicesCommands::printCommand(ServicesManager::domainTarget(ServiceDomain::user)).toUtf8();
    shell(user);
    shell(ServicesCommands::printCommand(QStringLiteral("system")).toUtf8());
    // This line and the next are spelled out here rather than taken from ServicesCommands, so a
    // change to the scan's own commands has to be repeated here to keep the comparison fair.
    shell("/bin/ps -Ao pid=,ppid=,%cpu=,rss=");
    shell("/usr/sbin/lsof -nP -iTCP -sTCP:LISTEN 2>/dev/null");
    qint64 bytes = 0;
    for (const QString& path : files) {
        QFile f(path);
        // Adding up the sizes gives the reads a result that is used; a file that cannot be opened
        // adds nothing.
        if (f.open(QIODevice::ReadOnly)) bytes += f.readAll().size();
    }
    benchmark::DoNotOptimize(bytes);
}

void managerScan(ServicesManager& manager) {
    QFuture<void> done = manager.scan();
    // The loop serves this thread's events while the scan runs, and sleeps briefly between turns
    // so that waiting does not compete with the child processes.
    while (!done.isFinished()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!done.isFinished()) QThread::usleep(100);
    }
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(manager.services().size());
}

// Benchmark functions receive only their state, so the paths reach them through this global. main
// fills it before any benchmark runs.
QStringList g_files;

// Both in turn within one loop, so drift of the machine's load hits both alike.
void BM_SideBySide(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    ServicesManager manager;
    Clock::duration bare{};
    Clock::duration scan{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        bareScan(g_files);
        auto t1 = Clock::now();
        managerScan(manager);
        auto t2 = Clock::now();
        bare += t1 - t0;
        scan += t2 - t1;
    }
    // Checked after the loop, so it costs no measured time. The counts must match exactly, so a
    // service from elsewhere fails the benchmark just as a missing one does.
    if (manager.services().size() != kJobs || manager.runningCount() != kRunning)
        state.SkipWithError("the scan did not find the fixtures");
    const double n = double(state.iterations());
    state.counters["bare_ms"] = std::chrono::duration<double, std::milli>(bare).count() / n;
    state.counters["scan_ms"] = std::chrono::duration<double, std::milli>(scan).count() / n;
    state.counters["ratio"] = double(scan.count()) / double(bare.count());
    state.counters["ratio_goal"] = 1.3;
}
BENCHMARK(BM_SideBySide)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(rounds(10));

} // namespace

int main(int argc, char** argv) {
    if (!insideMacSim()) {
        // The commands need the simulated Mac's tools: run this program inside it.
        return restartInsideMacSim(argc, argv, "bench_services");
    }
    QCoreApplication app(argc, argv);
    // The fixtures go into the standard launch folders, so they are laid only after the check
    // above has passed.
    g_files = layFixtures();
    if (g_files.size() != kJobs) {
        std::fprintf(stderr, "bench_services: cannot lay the fixtures\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
