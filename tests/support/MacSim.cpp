/*
 * Reads and edits the files through which tests and the simulated Mac's fake tools share state.
 * Under stateDir() lie the knobs, a tab-separated process table, one file per recorded call,
 * markers of waiting fakes and a prompt counter. Edits of the process table go through
 * changeProcesses, which locks, rereads, changes and replaces it. MacSimTest::SetUp fails outside
 * the sandbox; inside, it calls reset, which clears knobs, records and markers and restores
 * missing fakes but leaves the process table as it is.
 */
#include "MacSim.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <sys/file.h>

namespace {

QString knobPath(const QString& name) {
    return MacSim::stateDir() + QStringLiteral("/knobs/") + name;
}

// Removes every entry of a folder, keeping the folder.
void emptyFolder(const QString& path) {
    QDir dir(path);
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        // isDir follows links, so a link to a folder must be removed as a file, or the contents of
        // the folder it points to would be deleted.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
}

QString processTable() {
    return MacSim::stateDir() + QStringLiteral("/tools/processes");
}

// Runs `change` on the table's rows under the state folder's lock, then replaces the file in
// one rename, as the fakes do.
template <typename Change> void changeProcesses(Change change) {
    // The lock sits on a file of its own because commit puts a new file in the table's place, and
    // a lock on the old one would not hold back whoever opens the new one.
    QFile lock(MacSim::stateDir() + QStringLiteral("/lock"));
    if (!lock.open(QIODevice::ReadWrite | QIODevice::Append)) return;
    ::flock(lock.handle(), LOCK_EX);
    // Read only once the lock is held, so rows written just before are not lost when the table is
    // written back.
    std::vector<SimProcess> rows = MacSim::processes();
    change(rows);
    QSaveFile out(processTable());
    if (out.open(QIODevice::WriteOnly)) {
        for (const SimProcess& p : rows) {
            // The field order must match the indexes that processes() reads.
            const QStringList fields = {QString::number(p.pid),
                                        QString::number(p.ppid),
                                        p.user,
                                        QString::number(p.nice),
                                        p.cpuPercent,
                                        QString::number(p.rssKiB),
                                        QString::number(p.cpuTime),
                                        p.comm,
                                        p.args};
            out.write(fields.join(QLatin1Char('\t')).toUtf8() + '\n');
        }
        out.commit();
    }
    ::flock(lock.handle(), LOCK_UN);
}

// The fakes' tree of the checkout the sandbox runs from.
QString fakesDir() {
    // The fakes folder lies beside the link's target: a target of /src/lib gives
    // /src/lib/../fakes, cleaned to /src/fakes.
    return QDir::cleanPath(QFileInfo(QStringLiteral("/opt/macsim/lib")).symLinkTarget() +
                           QStringLiteral("/../fakes"));
}

} // namespace

std::vector<SimProcess> MacSim::processes() {
    std::vector<SimProcess> rows;
    QFile file(processTable());
    if (!file.open(QIODevice::ReadOnly)) return rows;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> f = line.split('\t');
        // The eight fields up to comm are required, and args may be missing. This also drops the
        // empty piece after the final newline.
        if (f.size() < 8) continue;
        SimProcess p;
        p.pid = f[0].toLongLong();
        p.ppid = f[1].toLongLong();
        p.user = QString::fromUtf8(f[2]);
        p.nice = f[3].toInt();
        p.cpuPercent = QString::fromUtf8(f[4]);
        p.rssKiB = f[5].toLongLong();
        p.cpuTime = f[6].toLongLong();
        p.comm = QString::fromUtf8(f[7]);
        p.args = f.size() > 8 ? QString::fromUtf8(f[8]) : QString();
        rows.push_back(p);
    }
    return rows;
}

qint64 MacSim::pidOf(const QString& name) {
    qint64 best = 0;
    for (const SimProcess& p : processes()) {
        // Only the last path component of comm is compared, and the lowest matching pid wins. A
        // result of 0 means no match.
        if (p.comm.section(QLatin1Char('/'), -1) == name && (best == 0 || p.pid < best)) best = p.pid;
    }
    return best;
}

void MacSim::setCpuTime(qint64 pid, qint64 hundredths) {
    changeProcesses([&](std::vector<SimProcess>& rows) {
        for (SimProcess& p : rows)
            if (p.pid == pid) p.cpuTime = hundredths;
    });
}

qint64 MacSim::addProcess(SimProcess row) {
    changeProcesses([&](std::vector<SimProcess>& rows) {
        // A pid of 0 asks for one above the highest in the table: rows 1, 80 and 412 give 413. It
        // is picked under the lock, and row is captured by reference so that the return below sees
        // it.
        if (row.pid == 0) {
            qint64 top = 0;
            for (const SimProcess& p : rows)
                top = std::max(top, p.pid);
            row.pid = top + 1;
        }
        rows.push_back(row);
    });
    return row.pid;
}

void MacSim::setProcesses(const std::vector<SimProcess>& rows) {
    changeProcesses([&](std::vector<SimProcess>& table) { table = rows; });
}

bool MacSim::inside() {
    // The variable alone could be set on any machine, so the marker file is required too; reset
    // and takeAway delete system paths on the strength of this answer.
    return qEnvironmentVariable("MACSIM") == QLatin1String("1") &&
           QFileInfo::exists(QStringLiteral("/etc/macsim-sandbox"));
}

QString MacSim::stateDir() {
    const QString dir = qEnvironmentVariable("MACSIM_STATE");
    return dir.isEmpty() ? QStringLiteral("/var/macsim") : dir;
}

QString MacSim::profile() {
    QFile file(stateDir() + QStringLiteral("/profile"));
    if (file.open(QIODevice::ReadOnly)) return QString::fromUtf8(file.readAll()).trimmed();
    return qEnvironmentVariable("MACSIM_PROFILE");
}

void MacSim::setKnob(const QString& name, const QString& value) {
    QDir().mkpath(stateDir() + QStringLiteral("/knobs"));
    QFile file(knobPath(name));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(value.toUtf8());
}

void MacSim::clearKnob(const QString& name) {
    QFile::remove(knobPath(name));
}

bool MacSim::hasKnob(const QString& name) {
    return QFileInfo::exists(knobPath(name));
}

void MacSim::hold(const QString& tool) {
    setKnob(QStringLiteral("hold-") + tool);
}

void MacSim::release(const QString& tool) {
    clearKnob(QStringLiteral("hold-") + tool);
}

int MacSim::heldCount(const QString& tool) {
    // One marker "<tool>.<pid>" per waiting fake.
    const QStringList names =
        QDir(stateDir() + QStringLiteral("/held")).entryList({tool + QStringLiteral(".*")}, QDir::Files);
    return static_cast<int>(names.size());
}

std::vector<FakeCall> MacSim::calls(const QString& tool) {
    // One file per call, "<microseconds>-<pid>-<tool>[.root]", holding NUL-ended words.
    QDir dir(stateDir() + QStringLiteral("/calls"));
    QStringList names = dir.entryList(QDir::Files);
    // The time leads the name, so with timestamps of equal length name order is call order.
    std::sort(names.begin(), names.end());
    std::vector<FakeCall> result;
    for (const QString& name : names) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) continue;
        QList<QByteArray> words = file.readAll().split('\0');
        // Each word ends in NUL, so ps and aux split into "ps", "aux" and an empty piece. Only
        // that piece goes; an empty last argument has its own NUL and survives.
        if (!words.isEmpty() && words.last().isEmpty()) words.removeLast();
        if (words.isEmpty()) continue;
        FakeCall call;
        call.tool = QString::fromUtf8(words.takeFirst());
        call.asRoot = name.endsWith(QLatin1String(".root"));
        for (const QByteArray& word : words)
            call.arguments << QString::fromUtf8(word);
        if (tool.isEmpty() || call.tool == tool) result.push_back(call);
    }
    return result;
}

std::vector<QStringList> MacSim::argumentsOf(const QString& tool) {
    std::vector<QStringList> result;
    for (const FakeCall& call : calls(tool))
        result.push_back(call.arguments);
    return result;
}

int MacSim::promptCount() {
    QFile file(stateDir() + QStringLiteral("/prompts"));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    return QString::fromUtf8(file.readAll()).trimmed().toInt();
}

void MacSim::reset() {
    if (!inside()) return;
    emptyFolder(stateDir() + QStringLiteral("/knobs"));
    emptyFolder(stateDir() + QStringLiteral("/calls"));
    // The markers of held fakes that were killed while they waited.
    emptyFolder(stateDir() + QStringLiteral("/held"));
    // Passwords the fake sudo remembers for a session.
    emptyFolder(stateDir() + QStringLiteral("/sudo-tickets"));
    QFile prompts(stateDir() + QStringLiteral("/prompts"));
    if (prompts.open(QIODevice::WriteOnly | QIODevice::Truncate)) prompts.write("0\n");
    for (const char* name : {"zenlar", "zenlar.new", "corvanel"})
        QFile::remove(QStringLiteral("/etc/sudoers.d/") + QLatin1String(name));
    // A test may have made a fake unlaunchable or taken it away; link it in again.
    const QString fakes = fakesDir();
    QDirIterator it(fakes, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString fake = it.next();
        const QString target = fake.mid(fakes.size());
        // The fakes tree mirrors the root, so usr/bin/ps below it belongs at /usr/bin/ps. A link
        // already there is kept; anything else is removed first, since QFile::link does not
        // overwrite.
        if (QFileInfo(target).isSymLink()) continue;
        QFile::remove(target);
        QFile::link(fake, target);
    }
}

void MacSim::takeAway(const QString& tool) {
    if (!inside()) return;
    for (const char* dir : {"/usr/local/bin/", "/usr/bin/"}) {
        const QString path = QLatin1String(dir) + tool;
        // Only links into the fakes tree are removed, so another tool of that name stays. The
        // added slash keeps a sibling folder whose name merely starts with fakes from matching.
        if (QFileInfo(path).symLinkTarget().startsWith(fakesDir() + QLatin1Char('/'))) QFile::remove(path);
    }
}

void MacSimTest::SetUp() {
    // GTEST_FAIL returns at once, so reset is not reached, and GoogleTest skips the test body
    // after a fatal failure in SetUp.
    if (!MacSim::inside())
        GTEST_FAIL() << "this test runs only inside the simulated Mac (tests/macsim/macsim -- <test>): "
                        "outside it a root command would really run as root";
    MacSim::reset();
}
