// Starts of the application as processes on one home: while one runs, a second start only
// brings it forward; once it is killed, the next start runs as usual.
#include "support/MacSim.h"
#include "support/TestSupport.h"

#include "core/Defaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace {

// The probe, started in a process group of its own, as the application starts.
class Start {
public:
    explicit Start(const QString& mode, const QString& temporaryFolder = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (!temporaryFolder.isEmpty()) env.insert(QStringLiteral("TMPDIR"), temporaryFolder);
        m_process.setProcessEnvironment(env);
        m_process.setChildProcessModifier([] { ::setsid(); });
        m_process.start(binaryDir() + QStringLiteral("/tests/app/probe/zenlar_probe"), {mode});
        m_process.waitForStarted();
        m_pid = m_process.processId();
    }
    ~Start() { kill(); }

    qint64 pid() const { return m_pid; }
    QProcess& process() { return m_process; }

    // Reads output until `line` comes or the process ends; false when it never came.
    bool awaitLine(const QByteArray& line) {
        for (;;) {
            while (m_process.canReadLine())
                if (m_process.readLine().trimmed() == line) return true;
            if (m_process.state() == QProcess::NotRunning) return false;
            if (!m_process.waitForReadyRead(60000) && !m_process.canReadLine()) return false;
        }
    }

    // kill -9 of the whole group: no handler, no clean-up.
    void kill() {
        if (m_process.state() == QProcess::NotRunning) return;
        ::kill(-pid_t(m_pid), SIGKILL);
        m_process.waitForFinished(30000);
    }

private:
    QProcess m_process;
    qint64 m_pid = 0;
};

QString logPath() {
    return QDir::homePath() + QStringLiteral("/Library/Logs/zenlar/zenlar.log");
}

QString formerLog() {
    return QDir::homePath() + QStringLiteral("/Library/Logs/Corvanel/Corvanel.log");
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray launchLine(qint64 pid) {
    return QStringLiteral("[INFO] ——— zenlar launched (v0.1.0) pid %1 ———").arg(pid).toUtf8();
}

qsizetype launches() {
    return readAll(logPath()).count(QByteArrayLiteral("[INFO] ——— zenlar launched"));
}

// What a start would migrate if it ran: the former log, and the marker of a done migration gone.
void pendingMigration() {
    Defaults::standard().remove(QStringLiteral("migrated.from.corvanel"));
    // Where a start migrates it to, left by an earlier run of this test.
    QFile::remove(QFileInfo(logPath()).absolutePath() + QStringLiteral("/Corvanel.log"));
    QDir().mkpath(QFileInfo(formerLog()).absolutePath());
    QFile file(formerLog());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("2025-01-01 00:00:00.000 [INFO] an old line\n");
}

class Instance : public MacSimTest {};

TEST_F(Instance, SecondStartBringsTheFirstForwardAndEndsAfterAKillTheNextRuns) {
    Start first(QStringLiteral("--close"));
    ASSERT_TRUE(first.awaitLine("main closed"));
    pendingMigration();
    const qsizetype launchesBefore = launches();

    Start second(QStringLiteral("--first-paint"));
    ASSERT_TRUE(second.process().waitForFinished(30000));
    EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process().exitCode(), 0);
    EXPECT_TRUE(first.awaitLine("main shown")) << "the running instance did not reopen main";
    EXPECT_FALSE(second.process().readAll().contains("first paint")) << "the second start opened a window";
    // It wrote nothing: no launch line, no migration, no settings.
    EXPECT_FALSE(readAll(logPath()).contains(launchLine(second.pid())));
    EXPECT_EQ(launches(), launchesBefore);
    EXPECT_TRUE(QFileInfo::exists(formerLog()));
    EXPECT_FALSE(Defaults::standard().contains(QStringLiteral("migrated.from.corvanel")));

    first.kill();
    Start third(QStringLiteral("--first-paint"));
    ASSERT_TRUE(third.awaitLine("first paint of main")) << "a killed instance blocked the next start";
    EXPECT_TRUE(readAll(logPath()).contains(launchLine(third.pid())));
    EXPECT_FALSE(QFileInfo::exists(formerLog())) << "the next start did not migrate";
    EXPECT_TRUE(Defaults::standard().contains(QStringLiteral("migrated.from.corvanel")));
}

// A lock folder that a link stands in for is not used: the start runs without a lock and says
// why, once its log is open (the migration before it must find no log file open).
TEST_F(Instance, StartWithAnUnsafeLockFolderRunsAndLogsWhy) {
    QTemporaryDir temporary;
    const QString folder = temporary.path() + QStringLiteral("/zenlar-") + QString::number(::getuid());
    ASSERT_TRUE(QDir().mkpath(temporary.path() + QStringLiteral("/elsewhere")));
    ASSERT_TRUE(QFile::link(temporary.path() + QStringLiteral("/elsewhere"), folder));
    Start start(QStringLiteral("--quit"), temporary.path());
    ASSERT_TRUE(start.awaitLine("first paint of main")) << "the start did not go on";
    ASSERT_TRUE(start.process().waitForFinished(30000));
    const QByteArray log = readAll(logPath());
    const qsizetype launch = log.indexOf(launchLine(start.pid()));
    ASSERT_GE(launch, 0);
    const QByteArray why =
        "[ERROR] instance lock unavailable, starting without one: " + folder.toUtf8() + " is a link\n";
    EXPECT_EQ(log.count(why), 1);
    EXPECT_GT(log.indexOf(why), launch);
    EXPECT_TRUE(QDir(temporary.path() + QStringLiteral("/elsewhere")).isEmpty());
}

} // namespace
