#include "MacSim.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

QString knobPath(const QString& name) {
    return MacSim::stateDir() + QStringLiteral("/knobs/") + name;
}

// Removes every entry of a folder, keeping the folder.
void emptyFolder(const QString& path) {
    QDir dir(path);
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
}

} // namespace

bool MacSim::inside() {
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
    std::sort(names.begin(), names.end());
    std::vector<FakeCall> result;
    for (const QString& name : names) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) continue;
        QList<QByteArray> words = file.readAll().split('\0');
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
    QFile prompts(stateDir() + QStringLiteral("/prompts"));
    if (prompts.open(QIODevice::WriteOnly | QIODevice::Truncate)) prompts.write("0\n");
    for (const char* name : {"zenlar", "zenlar.new", "corvanel"})
        QFile::remove(QStringLiteral("/etc/sudoers.d/") + QLatin1String(name));
    // A test may have made the fake sudo unlaunchable; link it in again.
    const QString sudo = QStringLiteral("/usr/bin/sudo");
    if (!QFileInfo(sudo).isSymLink()) {
        const QString fake = QFileInfo(QStringLiteral("/opt/macsim/lib")).symLinkTarget() +
                             QStringLiteral("/../fakes/usr/bin/sudo");
        QFile::remove(sudo);
        QFile::link(QDir::cleanPath(fake), sudo);
    }
}

void MacSimTest::SetUp() {
    if (!MacSim::inside())
        GTEST_FAIL() << "this test runs only inside the simulated Mac (tests/macsim/macsim -- <test>): "
                        "outside it a root command would really run as root";
    MacSim::reset();
}
