// What a benchmark killed during its disk stage left in the temporary folder goes before the
// next run's disk stage; another process's file while it runs, this process's own, another
// user's and anything that is no regular file stay. Another user's file is laid as root here.
#include "monitoring/BenchmarkEngine.h"

#include "support/MacSim.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <unistd.h>

namespace {

using StaleScratch = MacSimTest;

// A failed ASSERT returns from this helper only; the calling test is marked failed but goes on.
void writeFile(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("scratch");
}

TEST_F(StaleScratch, OnlyTheUsersOwnFilesOfEndedProcessesGo) {
    // A folder of its own, so that the listing at the end holds nothing but what this test laid
    // down.
    QTemporaryDir temp(QStringLiteral("/tmp/zenlar-scratch-XXXXXX"));
    ASSERT_TRUE(temp.isValid());
    const QByteArray previous = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    // A guard, because a failing ASSERT returns early and TMPDIR would otherwise stay changed for
    // later tests.
    const auto restore = qScopeGuard([&] { qputenv("TMPDIR", previous); });

    QProcess ended;
    ended.start(QStringLiteral("/bin/true"));
    ASSERT_TRUE(ended.waitForStarted());
    // Taken while the process is still known to QProcess, which reports 0 once it has finished.
    const qint64 gone = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    QProcess running;
    running.start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(running.waitForStarted());
    // The sleep far outlasts the test, so it is killed on every way out.
    const auto stop = qScopeGuard([&] {
        running.kill();
        running.waitForFinished();
    });
    const auto name = [](qint64 pid, const char* rest) {
        return QStringLiteral("zenlar-bench-") + QString::number(pid) + QLatin1String(rest);
    };
    const QString dir = temp.path() + QLatin1Char('/');

    const QStringList removed = {name(gone, ".bin"), name(gone, ".bin.Ab12Cd")};
    // Each name misses removal for one reason: a living pid, this process's pid, a foreign owner,
    // a link, a folder, a pid that is no number, no pid, or a different prefix.
    const QStringList kept = {
        name(running.processId(), ".bin"),   name(QCoreApplication::applicationPid(), ".bin"),
        name(gone, ".bin.other-user"),       name(gone, ".bin.link"),
        name(gone, ".bin.folder"),           QStringLiteral("zenlar-bench-12ab.bin"),
        QStringLiteral("zenlar-bench-.bin"), QStringLiteral("other-") + name(gone, ".bin"),
    };
    // The link and the folder are made further down, as they must not be regular files.
    for (const QString& file : removed + kept)
        if (!file.endsWith(QLatin1String(".link")) && !file.endsWith(QLatin1String(".folder")))
            writeFile(dir + file);
    ASSERT_EQ(::chown(QFile::encodeName(dir + name(gone, ".bin.other-user")).constData(), 4321, 4321), 0);
    writeFile(dir + QStringLiteral("target"));
    ASSERT_TRUE(QFile::link(dir + QStringLiteral("target"), dir + name(gone, ".bin.link")));
    ASSERT_TRUE(QDir().mkpath(dir + name(gone, ".bin.folder")));

    BenchmarkEngine::system().removeStaleScratch();

    // The link's target must survive too.
    QStringList expected = kept + QStringList{QStringLiteral("target")};
    expected.sort();
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name),
              expected);
}

} // namespace
