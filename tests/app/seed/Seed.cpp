// The seed of the simulated Mac: some tweaks applied through their own commands, favourites,
// onboarding done, launchd jobs of several kinds (some running, with their processes, one of
// them listening on a port), the priority targets' processes (their applications installed)
// and one priority login agent, caches of a few megabytes,
// the leftovers of an uninstalled application and a benchmark history. Everything it writes
// lies inside the sandbox and vanishes with it.
//
//   zenlar_seed [--scale-to-host]
//
// --scale-to-host (the live demo) brings the history to the scores one run of the benchmark
// measures on this machine; without it (the galleries, the tests) the scores are fixed.
#include "core/CommandRunner.h"
#include "core/Defaults.h"
#include "core/ShellQuote.h"
#include "managers/PriorityAgent.h"
#include "managers/PriorityCatalog.h"
#include "managers/PriorityManager.h"
#include "monitoring/Bench.h"
#include "monitoring/BenchmarkHistoryStore.h"
#include "tweaks/TweakCatalog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cstdio>
#include <cstdlib>

namespace {

bool insideSandbox() {
    return qgetenv("MACSIM") == "1" && QFileInfo::exists(QStringLiteral("/etc/macsim-sandbox"));
}

void say(const QString& line) {
    std::fprintf(stderr, "seed: %s\n", qPrintable(line));
}

bool write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(bytes) == bytes.size();
}

CommandResult run(const QString& command, bool asRoot = false) {
    // The fake sudo marks its commands this way; the seed plays root the same way.
    if (asRoot) qputenv("MACSIM_ROOT", "1");
    CommandResult result = CommandRunner::shell(command);
    if (asRoot) qunsetenv("MACSIM_ROOT");
    return result;
}

QByteArray plist(const QString& label, const QString& program) {
    return QStringLiteral(R"~(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>Label</key>
    <string>%1</string>
    <key>ProgramArguments</key>
    <array>
        <string>%2</string>
    </array>
    <key>RunAtLoad</key>
    <true/>
</dict>
</plist>
)~")
        .arg(label, program)
        .toUtf8();
}

void applyTweaks() {
    const QStringList keys = {"disable-window-anim", "fast-key-repeat", "crashreporter-silent",
                              "disable-powernap",    "firewall-enable", "reduce-transparency"};
    for (const Tweak& t : TweakCatalog::all()) {
        if (!keys.contains(t.key)) continue;
        const CommandResult result = run(t.applyCommand, t.privilege == Privilege::admin);
        say(QStringLiteral("applied %1 (exit %2)").arg(t.key).arg(result.exitCode));
    }
}

QString stateFile(const QString& name) {
    return qEnvironmentVariable("MACSIM_STATE", QStringLiteral("/var/macsim")) + QStringLiteral("/tools/") +
           name;
}

// launchd runs the loaded job as `pid`: its line in the fake launchctl's table (label, pid,
// last status, property list) names the process.
void markRunning(bool system, const QString& label, int pid) {
    QFile f(stateFile(system ? QStringLiteral("launchctl/system/loaded")
                             : QStringLiteral("launchctl/gui/loaded")));
    if (!f.open(QIODevice::ReadOnly)) return;
    QList<QByteArray> rows = f.readAll().split('\n');
    f.close();
    for (QByteArray& row : rows) {
        QList<QByteArray> fields = row.split('\t');
        if (fields.size() < 2 || fields[0] != label.toUtf8()) continue;
        fields[1] = QByteArray::number(pid);
        row = fields.join('\t');
    }
    write(f.fileName(), rows.join('\n'));
}

void launchdJobs() {
    const QString home = QDir::homePath();
    struct Job {
        QString label;
        QString program;
        bool system;
        int pid; // 0: not running; else its process in processes()
    };
    const QList<Job> jobs = {
        {"homebrew.mxcl.postgresql@16", "/opt/homebrew/opt/postgresql@16/bin/postgres", false, 1320},
        {"homebrew.mxcl.redis", "/opt/homebrew/opt/redis/bin/redis-server", false, 0},
        {"com.google.keystone.agent", "/Library/Google/GoogleSoftwareUpdate/GoogleSoftwareUpdateAgent", false,
         0},
        {"com.docker.vmnetd", "/Library/PrivilegedHelperTools/com.docker.vmnetd", true, 1302},
        {"com.sentinelone.sentineld", "/Library/Sentinel/sentinel-agent.bundle/Contents/MacOS/sentineld",
         true, 1330},
        {"org.example.backupd", "/usr/local/libexec/backupd", true, 0},
    };
    for (const Job& job : jobs) {
        const QString folder = job.system ? QStringLiteral("/Library/LaunchDaemons")
                                          : home + QStringLiteral("/Library/LaunchAgents");
        const QString path = folder + QLatin1Char('/') + job.label + QStringLiteral(".plist");
        write(path, plist(job.label, job.program));
        run(QStringLiteral("launchctl load ") + shellQuote(path), job.system);
        if (job.pid > 0) markRunning(job.system, job.label, job.pid);
        say(QStringLiteral("job %1").arg(job.label));
    }
}

void processes() {
    // pid ppid user nice %cpu rss(KiB) cputime comm args, appended to the fakes' process table.
    const QString login = qEnvironmentVariable("USER", QStringLiteral("tester"));
    QFile f(stateFile(QStringLiteral("processes")));
    if (!f.open(QIODevice::Append)) return;
    // Each row is one literal over two lines. NOLINTBEGIN(bugprone-suspicious-missing-comma)
    const QStringList rows = {
        "1201\t1\t" + login +
            "\t0\t12.5\t412000\t93000\t/Applications/Firefox.app/Contents/MacOS/firefox\t"
            "/Applications/Firefox.app/Contents/MacOS/firefox",
        "1240\t1\t" + login +
            "\t0\t8.1\t380000\t51000\t/Applications/Google Chrome.app/Contents/MacOS/Google Chrome\t"
            "/Applications/Google Chrome.app/Contents/MacOS/Google Chrome",
        "1302\t1\troot\t0\t2.4\t96000\t12000\t/Library/PrivilegedHelperTools/com.docker.vmnetd\t"
        "/Library/PrivilegedHelperTools/com.docker.vmnetd",
        "1311\t1\troot\t0\t0.3\t8000\t900\t/usr/sbin/sshd\t/usr/sbin/sshd -D",
        "1320\t1\t" + login +
            "\t0\t1.1\t64000\t4000\t/opt/homebrew/opt/postgresql@16/bin/postgres\t"
            "/opt/homebrew/opt/postgresql@16/bin/postgres -D /opt/homebrew/var/postgresql@16",
        "1321\t1320\t" + login +
            "\t0\t0.2\t12000\t600\t/opt/homebrew/opt/postgresql@16/bin/postgres\t"
            "postgres: checkpointer",
        "1330\t1\troot\t0\t4.2\t150000\t30000\t/Library/Sentinel/sentinel-agent.bundle/Contents/MacOS/"
        "sentineld\t"
        "/Library/Sentinel/sentinel-agent.bundle/Contents/MacOS/sentineld",
    };
    // NOLINTEND(bugprone-suspicious-missing-comma)
    for (const QString& row : rows)
        f.write(row.toUtf8() + '\n');
}

// The bundles of the applications whose processes run, so that their caches are no leftovers.
void applications() {
    const QList<std::pair<QString, QString>> apps = {{"Firefox", "org.mozilla.firefox"},
                                                     {"Google Chrome", "com.google.Chrome"}};
    for (const auto& [name, id] : apps) {
        const QString contents = QStringLiteral("/Applications/%1.app/Contents").arg(name);
        write(contents + QStringLiteral("/Info.plist"),
              QStringLiteral(R"~(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
    <key>CFBundleIdentifier</key>
    <string>%1</string>
    <key>CFBundleName</key>
    <string>%2</string>
</dict>
</plist>
)~")
                  .arg(id, name)
                  .toUtf8());
        say(QStringLiteral("app %1").arg(name));
    }
}

void listeningPorts() {
    // pid fd family address port, as the fake lsof lists them: postgres on its own port.
    QFile f(stateFile(QStringLiteral("lsof/sockets")));
    QDir().mkpath(QFileInfo(f.fileName()).absolutePath());
    if (!f.open(QIODevice::Append)) return;
    f.write("1320\t7\tIPv4\t127.0.0.1\t5432\n1320\t8\tIPv6\t::1\t5432\n");
}

void priorityAgent() {
    PriorityManager manager;
    for (const PriorityTarget& target : PriorityCatalog::targets()) {
        if (target.id != QLatin1String("firefox")) continue;
        const QString path = manager.plistPath(target.id);
        write(path, PriorityAgent::agentPlistText(target.id, target.pattern, target.suggestedNice).toUtf8());
        run(QStringLiteral("launchctl load ") + shellQuote(path));
    }
}

void cachesAndLeftovers() {
    const QString home = QDir::homePath();
    const QByteArray megabyte(qsizetype{1024} * 1024, 'z');
    write(home + QStringLiteral("/Library/Caches/com.apple.Safari/Cache.db"), megabyte.repeated(3));
    write(home + QStringLiteral("/Library/Caches/org.mozilla.firefox/cache2/entries/A1"),
          megabyte.repeated(2));
    write(home + QStringLiteral("/Library/Caches/Homebrew/downloads/redis.tar.gz"), megabyte.repeated(4));
    write(home + QStringLiteral("/Library/Logs/DiagnosticReports/Finder.crash"), megabyte);
    // An editor that was dragged to the bin, its folders left behind.
    write(home + QStringLiteral("/Library/Application Support/Quillwright/state.json"), megabyte.repeated(2));
    write(home + QStringLiteral("/Library/Caches/com.quillwright.editor/blob"), megabyte);
    write(home + QStringLiteral("/Library/Preferences/com.quillwright.editor.plist"), "<plist/>");
}

// Each measurement's series times what one run measures here over the series' latest score, so
// the first real run in the demo lands beside the history whatever the machine.
void scaleToThisMachine(QList<BenchmarkRecord>& records) {
    struct Series {
        const char* name;
        double BenchmarkRecord::*field;
        double measured;
    };
    const Series series[] = {
        {"single-core", &BenchmarkRecord::singleCore, Bench::singleCore()},
        {"multi-core", &BenchmarkRecord::multiCore, Bench::multiCore()},
        {"memory", &BenchmarkRecord::memoryBandwidth, Bench::memoryBandwidth()},
        {"disk", &BenchmarkRecord::disk, Bench::disk()},
    };
    const BenchmarkRecord latest = records.last();
    for (const Series& s : series) {
        // A measurement that failed keeps its fixed series.
        if (!(s.measured > 0) || !(latest.*s.field > 0)) continue;
        const double factor = s.measured / (latest.*s.field);
        for (BenchmarkRecord& r : records)
            r.*s.field *= factor;
        say(QStringLiteral("history %1 scaled to %2").arg(QLatin1String(s.name)).arg(s.measured, 0, 'f', 1));
    }
}

void benchmarkHistory(bool scaleToHost) {
    QList<BenchmarkRecord> records;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int day = 9; day >= 0; --day) {
        BenchmarkRecord r;
        r.id = QUuid::createUuid();
        r.date = now.addDays(-day).addSecs(-3600);
        r.trigger = day % 3 == 0 ? BenchmarkRecord::Trigger::manual : BenchmarkRecord::Trigger::scheduled;
        // Fixed scores (an overall score near a thousand), rising a little; the live demo
        // scales them to this machine.
        r.singleCore = 60 + 0.4 * (9 - day) + (day % 2) * 1.5;
        r.multiCore = 82 + 0.6 * (9 - day);
        r.memoryBandwidth = 31'000 + 400 * (day % 4);
        r.disk = 170 - 2 * day;
        records << r;
    }
    if (scaleToHost) scaleToThisMachine(records);
    BenchmarkHistoryStore::save(records);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (!insideSandbox()) {
        std::fprintf(stderr, "seed: refuses to run outside the simulated Mac\n");
        return 1;
    }
    applyTweaks();
    Defaults standard = Defaults::standard();
    standard.setStringList(QStringLiteral("tweak.favorites"),
                           {QStringLiteral("disable-window-anim"), QStringLiteral("fast-key-repeat"),
                            QStringLiteral("firewall-enable")});
    standard.setBool(QStringLiteral("didOnboard"), true);
    launchdJobs();
    processes();
    applications();
    listeningPorts();
    priorityAgent();
    cachesAndLeftovers();
    benchmarkHistory(QCoreApplication::arguments().contains(QStringLiteral("--scale-to-host")));
    say(QStringLiteral("done"));
    return 0;
}
