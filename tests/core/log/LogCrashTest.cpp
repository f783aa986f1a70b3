// Crash lines and the launch and quit lines, in a child process that really ends.
#include "core/ChildProcess.h"
#include "core/Log.h"
#include "support/TestSupport.h"

#include <QFile>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// When the launch fails the defaults stay: pid -1, an empty log and a status that reads as a clean
// exit. runChild has then already recorded a failure.
struct ChildRun {
    int status = 0;
    pid_t pid = -1;
    QByteArray log; // the child's whole log file
};

// Runs the probe program to its end and gives back how it ended and what it logged. The temporary
// home has to live until the log is read, since the file lies inside it.
ChildRun runChild(const QStringList& arguments) {
    TemporaryHome home; // the child's HOME, so its log file is its own
    ChildRun run;
    QString reason;
    auto child = ChildProcess::launch(QStringLiteral(ZENLAR_LOG_CHILD), arguments,
                                      ChildProcess::ErrorOutput::discard, &reason);
    if (!child) {
        ADD_FAILURE() << reason.toStdString();
        return run;
    }
    char buffer[4096];
    // Reading until the pipe closes keeps the child from blocking on a full pipe; the output
    // itself is not used.
    while (::read(child->stdoutFd, buffer, sizeof buffer) > 0) {
    }
    ::close(child->stdoutFd);
    run.pid = child->pid;
    // A wait interrupted by a signal fails without an answer, so it is tried again.
    while (::waitpid(child->pid, &run.status, 0) < 0) {
    }
    QFile file(home.file(QStringLiteral("Library/Logs/zenlar/zenlar.log")));
    if (file.open(QIODevice::ReadOnly)) run.log = file.readAll();
    return run;
}

// Cuts the time stamp from each line that has one, so tests can compare whole messages. The hyphen
// at 4 and the blank at 23 mark a stamp; other lines, such as the later part of a broken message,
// stay as they are.
QStringList linesOf(const QByteArray& bytes) {
    QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    // "2025-03-04 09:05:07.042 " is 24 characters.
    for (QString& line : lines)
        if (line.size() > 24 && line.at(4) == QLatin1Char('-') && line.at(23) == QLatin1Char(' '))
            line = line.mid(24);
    return lines;
}

TEST(CrashHandlers, FatalSignalLeavesTheCrashLineLastAndStillKills) {
    const QByteArray crash = Log::crashLine();
    // Counted in bytes: the dash takes three of the 62, and the line feeds at both ends are
    // included.
    ASSERT_EQ(crash.size(), 62);
    EXPECT_EQ(crash, QByteArray("\n*** zenlar: fatal signal \xE2\x80\x94 aborting (see crash report) ***\n"));

    // The overflows run out of stack, on the main thread, a pool's and a queue's: the handler
    // has no room but the thread's own signal stack.
    for (const char* mode : {"segv", "overflow", "overflow-pool", "overflow-queue"}) {
        SCOPED_TRACE(mode);
        const ChildRun run = runChild({QString::fromLatin1(mode)});
        ASSERT_TRUE(WIFSIGNALED(run.status)) << "status " << run.status;
        // The handler must write its line and still let the process die of the original signal, so
        // that the parent sees the true cause.
        EXPECT_EQ(WTERMSIG(run.status), SIGSEGV);
        ASSERT_GT(run.log.size(), 62);
        // The very end of the file: nothing may be written after the crash line.
        ASSERT_EQ(run.log.right(62), crash);

        const QStringList lines = linesOf(run.log.chopped(62));
        EXPECT_TRUE(lines.contains(QStringLiteral("[INFO] before the crash")));
    }
}

struct ThrowCase {
    const char* mode;
    const char* firstLine;
};

class UncaughtException : public ::testing::TestWithParam<ThrowCase> {};

// An exception that nobody catches ends in abort, hence SIGABRT. The log must then hold the queued
// lines, two lines marked [CRASH] and, at the very end, the fixed crash line.
TEST_P(UncaughtException, WritesBothCrashLinesAfterEveryQueuedLine) {
    const ThrowCase& c = GetParam();
    const ChildRun run = runChild({QString::fromLatin1(c.mode)});
    ASSERT_TRUE(WIFSIGNALED(run.status)) << "status " << run.status;
    EXPECT_EQ(WTERMSIG(run.status), SIGABRT);
    EXPECT_TRUE(run.log.endsWith(Log::crashLine()));

    const QStringList lines = linesOf(run.log.chopped(Log::crashLine().size()));
    // The whole line has to match. An int carries no message, so its line ends right after the
    // colon and blank.
    const qsizetype first = lines.indexOf(QString::fromUtf8(c.firstLine));
    ASSERT_GE(first, 0) << run.log.right(2000).toStdString();
    ASSERT_LT(first + 1, lines.size());
    EXPECT_TRUE(lines[first + 1].startsWith(QStringLiteral("[CRASH] ")));
    EXPECT_TRUE(lines[first + 1].contains(QStringLiteral(" | "))) << lines[first + 1].toStdString();

    // Every line handed over before the throw is in the file, in order, before the crash.
    qsizetype at = 0;
    for (int i = 0; i < 200; ++i) {
        const qsizetype found = lines.indexOf(QStringLiteral("[INFO] queued %1").arg(i), at);
        ASSERT_GE(found, at) << "line " << i;
        at = found + 1;
    }
    // at is now one past the last queued line, so this says that the last queued line stands
    // before the first crash line.
    EXPECT_LT(at, first + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, UncaughtException,
    ::testing::Values(ThrowCase{"throw-std", "[CRASH] uncaught std::runtime_error: disk on fire"},
                      ThrowCase{"throw-own",
                                "[CRASH] uncaught (anonymous namespace)::ProbeFailure: probe said no"},
                      ThrowCase{"throw-int", "[CRASH] uncaught int: "}),
    [](const auto& tested) {
        // GoogleTest allows only letters, digits and underscores in these names, so throw-std
        // becomes throwstd.
        std::string name = tested.param.mode;
        name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
        return name;
    });

TEST(LaunchAndQuit, LaunchLineNamesVersionAndPidAndQuitIsLogged) {
    struct Case {
        QStringList arguments;
        QString version;
    };
    // Without a second argument the child has no version to report, and the launch line shows a
    // question mark.
    for (const Case& c : {Case{{QStringLiteral("quit"), QStringLiteral("2.4.1")}, QStringLiteral("2.4.1")},
                          Case{{QStringLiteral("quit")}, QStringLiteral("?")}}) {
        const ChildRun run = runChild(c.arguments);
        ASSERT_TRUE(WIFEXITED(run.status));
        EXPECT_EQ(WEXITSTATUS(run.status), 0);
        const QStringList lines = linesOf(run.log);
        const QString launch = QStringLiteral("[INFO] ——— zenlar launched (v") + c.version +
                               QStringLiteral(") pid ") + QString::number(run.pid) + QStringLiteral(" ———");
        // value() gives an empty string when the log is too short, so a missing line fails the
        // check instead of stopping the test program.
        EXPECT_EQ(lines.value(0), launch);
        EXPECT_EQ(lines.value(1), QStringLiteral("[INFO] app willTerminate (clean)"));
    }
}

} // namespace
