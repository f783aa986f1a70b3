// The runner against real /bin/zsh and real processes.
#include "core/CommandRunner.h"
#include "core/ShellQuote.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Runs real shells and programs through CommandRunner and checks what comes back: both texts, the
// exit code, the signal, the stopped mark and the logged errors. The access struct forwards to
// run() and reactivate(), which the tests call only through it. For leaks and time limits, counts
// taken from /proc and sleeps with a recognisable argument show whether a process or descriptor
// was left behind. The root payload is decoded and run by an ordinary shell, without root rights.
// Working directory, environment and reactivation step belong to the whole process, so the tests
// that change them undo it.
struct CommandRunnerTestAccess {
    static CommandResult run(const QString& executable, const QStringList& arguments) {
        return CommandRunner::run(executable, arguments);
    }
    static void reactivate() { CommandRunner::reactivate(); }
};

namespace {

// The expected result is filled by position: output, error, exit code, two flags, signal. A row
// that names a signal must therefore write out both flags first.
struct ShellCase {
    const char* name;
    const char* command;
    CommandResult expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ShellCase. Without it a failing row would be shown as the raw bytes of the struct.
void PrintTo(const ShellCase& c, std::ostream* os) {
    *os << c.name;
}

class ShellTable : public ::testing::TestWithParam<ShellCase> {};

// The fields are compared one by one so that a failure names the one that differs. The two flags
// are not compared here.
TEST_P(ShellTable, GivesOutputErrorAndExitCode) {
    const ShellCase& c = GetParam();
    const CommandResult result = CommandRunner::shell(QString::fromUtf8(c.command));
    EXPECT_EQ(result.output, c.expected.output);
    EXPECT_EQ(result.error, c.expected.error);
    EXPECT_EQ(result.exitCode, c.expected.exitCode);
    EXPECT_EQ(result.signal, c.expected.signal);
}

// Texts lose white space at both ends only: the third printf keeps its blank lines and the space
// before b. The byte \377 can't occur in UTF-8 and becomes one U+FFFD; \342\202, the start of a
// three-byte character, also becomes just one. A shell killed by TERM gives 15 as exit code and as
// signal, while "exit 9" sets the code alone. The row names become parts of test names, so they
// must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Runs, ShellTable,
    ::testing::Values(
        ShellCase{"silent", "true", {"", "", 0}}, ShellCase{"silentFailure", "exit 3", {"", "", 3}},
        ShellCase{"bothStreams", "echo out; echo err >&2; exit 7", {"out", "err", 7}},
        ShellCase{
            "trimsEndsKeepsInnerBlankLines", R"~(printf ' \t a\n\n\n b  \n\n \t')~", {"a\n\n\n b", "", 0}},
        ShellCase{"trimsError", R"~(printf '\n\nboom \n' >&2; exit 1)~", {"", "boom", 1}},
        ShellCase{"nonAscii", R"~(printf 'Grüße — 東京')~", {"Grüße — 東京", "", 0}},
        ShellCase{"invalidByteRepaired", R"~(printf 'a\377b')~", {"a\uFFFDb", "", 0}},
        ShellCase{"truncatedSequenceRepaired", R"~(printf 'x\342\202')~", {"x\uFFFD", "", 0}},
        ShellCase{"exitStatusPassedThrough", "exit 255", {"", "", 255}},
        ShellCase{"exitCodeOfASignalsNumberIsNoSignal", "exit 9", {"", "", 9}},
        ShellCase{"deathByTermReportsSignal", "kill -TERM $$", {"", "", 15, false, false, 15}},
        ShellCase{
            "deathByKillReportsSignal", "echo before; kill -KILL $$", {"before", "", 9, false, false, 9}}),
    [](const ::testing::TestParamInfo<ShellCase>& tested) { return std::string(tested.param.name); });

// Five million bytes are far more than a pipe holds, so the child can finish only if its error
// stream is read while it runs. A reader that first waited for the end of the output would hang
// here.
TEST(CommandRunner, ReadsManyMegabytesOfErrorWithNothingOnOutput) {
    const CommandResult result = CommandRunner::shell(R"~(head -c 5000000 /dev/zero | tr '\0' e >&2)~");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.output.isEmpty());
    ASSERT_EQ(result.error.size(), 5000000);
    // Size and count together show that no byte was lost, added or changed.
    EXPECT_EQ(result.error.count(QLatin1Char('e')), 5000000);
}

TEST(CommandRunner, ReadsLargeOutputOnBothPipesAtOnce) {
    // Both writers run at the same time; a reader that drained one pipe after the other
    // would leave the second writer blocked on a full pipe for ever.
    const CommandResult result = CommandRunner::shell(
        R"~(head -c 3000000 /dev/zero | tr '\0' o & head -c 2000000 /dev/zero | tr '\0' e >&2; wait)~");
    // This is the code of wait, which also keeps the shell alive until the background writer is
    // done.
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output.size(), 3000000);
    EXPECT_EQ(result.error.size(), 2000000);
    EXPECT_EQ(result.output.count(QLatin1Char('o')), 3000000);
    EXPECT_EQ(result.error.count(QLatin1Char('e')), 2000000);
}

TEST(CommandRunner, ChildInheritsEnvironmentAndWorkingDirectory) {
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    qputenv("ZENLAR_RUNNER_PROBE", "inherited value");
    const CommandResult result = CommandRunner::shell(R"~(print -r -- "$ZENLAR_RUNNER_PROBE"; pwd -P)~");
    // Variable and folder are put back before the check, so later tests find the process as it was
    // even if this one fails.
    qunsetenv("ZENLAR_RUNNER_PROBE");
    QDir::setCurrent(previous);
    // pwd -P prints the path with links resolved, so the temporary folder must be resolved too
    // before comparing.
    EXPECT_EQ(result.output, QStringLiteral("inherited value\n") + QDir(dir.path()).canonicalPath());
}

// No shell stands in between, so blanks, $HOME, quotes and the backslash must arrive unchanged.
// printf repeats its format for each argument: four arguments give four pairs of brackets, the
// last one empty for the empty string.
TEST(CommandRunner, ArgumentsReachTheProgramAsTheyStand) {
    const QStringList arguments{QStringLiteral("a b"), QStringLiteral("$HOME"), QStringLiteral("'\"\\"),
                                QString()};
    const CommandResult result = CommandRunnerTestAccess::run(
        QStringLiteral("/usr/bin/printf"), QStringList{QStringLiteral("[%s]")} + arguments);
    EXPECT_EQ(result.output, QStringLiteral(R"~([a b][$HOME]['"\][])~"));
}

TEST(CommandRunner, ExecutableThatCannotStartGivesMinusOneAndOneErrorLine) {
    QTemporaryDir dir;
    const QString notExecutable = dir.filePath(QStringLiteral("plain-file"));
    {
        // The block closes the file, so its text is on disk before the run. The script itself is
        // valid; it can't start because a newly created file has no execute permission.
        QFile file(notExecutable);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho never\n");
    }
    for (const QString& path : {dir.filePath(QStringLiteral("missing-tool")), notExecutable}) {
        SCOPED_TRACE(path.toStdString());
        LogCapture log;
        const CommandResult result = CommandRunnerTestAccess::run(path, {QStringLiteral("--version")});
        EXPECT_EQ(result.exitCode, -1);
        EXPECT_TRUE(result.output.isEmpty());
        EXPECT_TRUE(result.error.startsWith(QStringLiteral("launch failed: "))) << result.error.toStdString();
        // Some reason must follow the prefix.
        EXPECT_GT(result.error.size(), QStringLiteral("launch failed: ").size());

        const QStringList errors = log.messages(QStringLiteral("ERROR"));
        ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
        EXPECT_TRUE(
            errors[0].startsWith(QStringLiteral("process launch failed ") + path + QStringLiteral(": ")));
        // The reason in the line is the one in the result.
        EXPECT_TRUE(errors[0].endsWith(result.error.mid(QStringLiteral("launch failed: ").size())));
        // The entry under "app" is the same line with the level in front, and there is just one.
        EXPECT_EQ(log.systemEntries(QStringLiteral("app")),
                  QStringList{QStringLiteral("ERROR ") + errors[0]});
    }
}

// Reading the folder opens a descriptor that is counted too, so only the difference between two
// counts means anything. QDir::System is needed for pipes and sockets, whose links point to no
// real file.
int openDescriptors() {
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)
                   .size());
}

int childProcesses() {
    // Every process whose parent is this one, zombies included.
    const QString self = QString::number(::getpid());
    int count = 0;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
        // A process may end between the listing and this open, and folders in /proc that are no
        // process have no such file to read.
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        // The program name stands in brackets and may itself hold blanks or brackets, so only the
        // last ")" surely ends it.
        const qsizetype close = line.lastIndexOf(')');
        if (close < 0) continue;
        // Skipping the bracket and the blank leaves the state as field 0 and the parent's pid as
        // field 1: "12 (a) b) S 7 ..." gives "S" and "7".
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() > 1 && fields[1] == self.toLatin1()) ++count;
    }
    return count;
}

TEST(CommandRunner, ThousandRunsLeakNoDescriptorAndLeaveNoChild) {
    CommandRunner::shell(QStringLiteral("true")); // first-use allocations out of the way
    CommandRunner::shellWithin(QStringLiteral("true"), std::chrono::seconds(20));
    // Counted after one run on each road, so that whatever a first use keeps open belongs to the
    // baseline.
    const int fdsBefore = openDescriptors();
    const int childrenBefore = childProcesses();
    // Failures are counted, so a broken runner gives one message and not a thousand.
    int failures = 0;
    // Both roads: the bounded one holds a descriptor of the process while it waits.
    for (int i = 0; i < 1000; ++i) {
        const CommandResult r =
            i % 2 ? CommandRunner::shell(QStringLiteral("true"))
                  : CommandRunner::shellWithin(QStringLiteral("true"), std::chrono::seconds(20));
        if (r.exitCode != 0) ++failures;
    }
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(openDescriptors(), fdsBefore);
    // Zombies are in the count, so a child that ended but was never reaped shows up here.
    EXPECT_EQ(childProcesses(), childrenBefore);
}

TEST(CommandRunner, TimeLimitStopsTheWholeGroup) {
    // The pid makes the argument this test process's own: with pid 4242 it is 86400.4242, a sleep
    // of about a day. The processes can thus be found by it, and none ends by itself within the
    // test.
    const QByteArray word = "86400." + QByteArray::number(::getpid());
    const QString sleeper = QStringLiteral("sleep ") + QString::fromLatin1(word);
    // A signal ignored with trap '' stays ignored in programs started from that subshell, so the
    // sleeps in it are deaf to SIGTERM as well.
    const struct {
        const char* name;
        QString command;
        QString output;
    } rows[] = {
        // A background child that ignores SIGTERM holds both pipes open: only SIGKILL ends it.
        {"deaf child holds the pipes",
         QStringLiteral("(trap '' TERM; ") + sleeper + QStringLiteral(") & print -r -- partial; ") + sleeper,
         QStringLiteral("partial")},
        // The shell closes its pipes and runs on: the limit still holds while it is reaped.
        {"pipes closed early", QStringLiteral("print -r -- early; exec >&- 2>&-; ") + sleeper,
         QStringLiteral("early")},
        // A member that ignores SIGTERM and holds no pipe goes with the group all the same.
        {"deaf child without pipes",
         QStringLiteral("(trap '' TERM; exec ") + sleeper + QStringLiteral(") >/dev/null 2>&1 & ") + sleeper,
         QString()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        LogCapture log;
        const CommandResult r = CommandRunner::shellWithin(row.command, std::chrono::seconds(1));
        EXPECT_TRUE(r.stopped);
        // The exact code depends on how the shell ended, so only success is ruled out.
        EXPECT_NE(r.exitCode, 0);
        EXPECT_EQ(r.error, QStringLiteral("the command was stopped after 1 second"));
        // What was printed before the limit is kept, though the error text is the runner's own
        // message.
        EXPECT_EQ(r.output, row.output);
        // Checked straight after the return, without waiting: the group must be gone by the time
        // the call ends.
        EXPECT_EQ(processesWithArgument(word), 0);
        // Nothing was left running.
        EXPECT_EQ(log.messages(QStringLiteral("ERROR")), QStringList());
    }
}

// A process no signal of the run reaches: the run still ends two seconds after SIGKILL, with
// what it read so far, says once what it left running, and leaves no zombie once that ends.
TEST(CommandRunner, TimeLimitStopsWaitingForWhatItCannotStop) {
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    // The added 1 sets these sleeps apart from those of the test before: 86400.42421 and not
    // 86400.4242 for pid 4242.
    const QString sleeper =
        QStringLiteral("sleep 86400.") + QString::number(::getpid()) + QStringLiteral("1");
    // Each row writes the pid of the process that will outlive the run to pidFile. In the first,
    // setsid turns into the sleep without changing its pid, so $! is the right one. In the second,
    // $| = 1 makes perl send "partial" at once; otherwise the text would sit in its buffer during
    // the sleep and the run would read nothing.
    const struct {
        const char* name;
        QString command;
    } rows[] = {
        // A descendant that left the group keeps the output pipe open.
        {"pipe held outside the group", QStringLiteral("setsid ") + sleeper +
                                            QStringLiteral(" & print -r -- $! > ") + shellQuote(pidFile) +
                                            QStringLiteral("; print -r -- partial; ") + sleeper},
        // The shell's own process moves to this test's group and ignores SIGTERM, as a root
        // process refuses the user's signals: it cannot even be reaped when the run gives up.
        {"the child itself out of reach",
         QStringLiteral("exec perl -e '$| = 1; $SIG{TERM} = \"IGNORE\"; setpgrp(0, ") +
             QString::number(::getpgrp()) +
             QStringLiteral(") or die; open(my $f, \">\", $ARGV[0]) or die; print $f $$; close $f; "
                            "print \"partial\\n\"; sleep 86400' ") +
             shellQuote(pidFile)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Without this, a row that failed to write its pid would pick up the one from the row
        // before.
        QFile::remove(pidFile);
        const int childrenBefore = childProcesses();
        LogCapture log;
        // The run gets a thread of its own, so a runner that never gives up fails the wait below
        // and does not hang the test.
        const QFuture<CommandResult> run = QtConcurrent::run(
            [&row] { return CommandRunner::shellWithin(row.command, std::chrono::seconds(1)); });
        const bool returned = await(run, 60000);
        QFile file(pidFile);
        const pid_t straggler = file.open(QIODevice::ReadOnly) ? pid_t(file.readAll().trimmed().toInt()) : 0;
        // This must come before the kills: a missing or unreadable pid gives 0, and kill(0,
        // SIGKILL) would hit the test's whole process group.
        ASSERT_GT(straggler, 0);
        // Signal 0 delivers nothing and only tells whether the process exists.
        EXPECT_EQ(::kill(straggler, 0), 0) << "it should have outlived the run";
        ::kill(straggler, SIGKILL);
        // Checked only after the kill, since a failed ASSERT leaves the test at once and the
        // straggler would sleep on for a day.
        ASSERT_TRUE(returned);
        const CommandResult r = run.result();
        EXPECT_TRUE(r.stopped);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_EQ(r.error, QStringLiteral("the command was stopped after 1 second"));
        EXPECT_EQ(r.output, QStringLiteral("partial"));
        const QStringList errors = log.messages(QStringLiteral("ERROR"));
        ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
        EXPECT_TRUE(errors[0].startsWith(QStringLiteral("stopped command left running: /bin/zsh -c ") +
                                         row.command.left(40)))
            << errors[0].toStdString();
        // In the second row the straggler is the runner's own child and stays a zombie until it is
        // reaped, which happens some time after the kill. Hence a wait and not a single count.
        EXPECT_TRUE(awaitCondition([&] { return childProcesses() == childrenBefore; }, 60000));
    }
}

TEST(CommandRunner, TimeLimitLeavesQuickRunsAsTheyAre) {
    const QString command = QStringLiteral("echo out; echo err >&2; exit 7");
    const CommandResult limited = CommandRunner::shellWithin(command, std::chrono::seconds(20));
    // Whole results are compared, flags included: a limit that isn't reached must leave no trace.
    EXPECT_EQ(limited, CommandRunner::shell(command));
    EXPECT_EQ(limited, (CommandResult{QStringLiteral("out"), QStringLiteral("err"), 7}));
    // A command that ends itself with SIGTERM must not look like one stopped by the limit: the
    // signal is reported and both flags stay false.
    EXPECT_EQ(CommandRunner::shellWithin(QStringLiteral("kill -TERM $$"), std::chrono::seconds(20)),
              (CommandResult{QString(), QString(), 15, false, false, 15}));
}

// Every run has its own tag in both streams and its own number as exit code, so anything taken
// from a neighbour shows. Thread 3, run 7 must give "3-7", "e3-7" and 7. The run number doubles as
// exit code and has to stay below 256.
TEST(CommandRunner, ConcurrentRunsShareNothing) {
    constexpr int threads = 8;
    constexpr int runsPerThread = 40;
    std::atomic<int> wrong{0};
    std::vector<std::thread> workers;
    workers.reserve(threads);
    for (int t = 0; t < threads; ++t) {
        // The thread number is copied because the loop goes on changing t; the counter is shared
        // and therefore atomic.
        workers.emplace_back([t, &wrong] {
            for (int i = 0; i < runsPerThread; ++i) {
                const QString tag = QString::asprintf("%d-%d", t, i);
                const CommandResult r =
                    CommandRunner::shell(QStringLiteral("echo ") + tag + QStringLiteral("; echo e") + tag +
                                         QStringLiteral(" >&2; exit ") + QString::number(i));
                if (r.output != tag || r.error != QStringLiteral("e") + tag || r.exitCode != i) ++wrong;
            }
        });
    }
    // The threads use the counter on this stack, so all of them must have ended before it is read
    // or goes away.
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(wrong.load(), 0);
}

// ---- root payload ----

TEST(RootPayload, CarriesTheCommandByteForByte) {
    // The text mixes both kinds of quotes, backslashes, a dollar sign, line ends and non-ASCII
    // characters. The e with a separate accent would show a conversion that merges the two.
    const QString command = QStringLiteral("printf '%s\\n' \"double \\\"quoted\\\"\" 'single "
                                           "'\\''quoted'\\''' \"$HOME\" '$PATH' \\\\back\\\\slash\n"
                                           "echo second line: Grüße — 東京 🇩🇪 e\u0301\n");
    const QString payload = CommandRunner::rootPayload(command);

    // A root shell fixes its PATH first and reads no startup file of the user.
    const QString head = QStringLiteral("export PATH=/usr/bin:/bin:/usr/sbin:/sbin; /bin/echo ");
    const QString tail = QStringLiteral(" | /usr/bin/base64 -D | /bin/zsh -f");
    ASSERT_TRUE(payload.startsWith(head));
    ASSERT_TRUE(payload.endsWith(tail));
    const QString encoded = payload.mid(head.size(), payload.size() - head.size() - tail.size());
    // The encoded text stands unquoted after echo: a line end would cut the command in two, and a
    // blank would split the argument.
    EXPECT_FALSE(encoded.contains(QLatin1Char('\n')));
    EXPECT_FALSE(encoded.contains(QLatin1Char(' ')));

    // GNU base64 stands in for the macOS one here: its decode option is -d.
    QTemporaryDir dir;
    const QString decoded = dir.filePath(QStringLiteral("decoded"));
    // Only the encoded part is run, so the command itself is not executed. The result goes to a
    // file because the runner trims its output, and the line end that closes the command would be
    // lost.
    const CommandResult r = CommandRunner::shell(QStringLiteral("/bin/echo ") + encoded +
                                                 QStringLiteral(" | base64 -d > ") + shellQuote(decoded));
    ASSERT_EQ(r.exitCode, 0) << r.error.toStdString();
    QFile file(decoded);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), command.toUtf8());
}

TEST(RootPayload, RunsExactlyAsWritten) {
    const QString text = QStringLiteral("say \"hi\" it's $HOME \\n `date` Grüße 🇩🇪");
    // The quoted 'END' stops the shell from expanding anything in the text, so a difference in the
    // output can only come from the way the payload carries it.
    const QString command = QStringLiteral("cat <<'END'\n") + text + QStringLiteral("\nEND\n");
    QString payload = CommandRunner::rootPayload(command);
    payload.replace(QStringLiteral("/usr/bin/base64 -D"), QStringLiteral("base64 -d"));
    const CommandResult r = CommandRunner::shell(payload);
    EXPECT_EQ(r.exitCode, 0);
    // cat also prints a final line end, which the runner trims.
    EXPECT_EQ(r.output, text);
}

TEST(RootPayload, PromptSourceKeepsLineEndings) {
    // The payload goes into the AppleScript string unescaped. That holds because it has neither
    // double quotes nor backslashes, whatever the command contains. Without the closing words, do
    // shell script would turn line feeds into carriage returns.
    EXPECT_EQ(CommandRunner::promptSource(QStringLiteral("ls")),
              QStringLiteral("do shell script \"") + CommandRunner::rootPayload(QStringLiteral("ls")) +
                  QStringLiteral("\" with administrator privileges without altering line endings"));
}

// ---- admin log lines ----

QString repeated(char c, int n) {
    return QString(n, QLatin1Char(c));
}

// The limits are 80 characters for a command, 60 for output and 120 for error, and nothing marks
// the cut.
TEST(AdminLines, CutInUserPerceivedCharacters) {
    const QString eAcute = QStringLiteral("e\u0301"); // one character, two code units
    const QString flag = QStringLiteral("🇩🇪");        // one character, four code units
    struct Case {
        const char* name;
        QString line;
        QString expected;
    };
    // In the third row 79 letters and the accented e make 80 characters but 81 code units; a cut
    // by code units would drop the accent. In the last row the flag is the 120th character of the
    // error and stays whole, while "tail" goes.
    const Case cases[] = {
        {"command of 80 whole", CommandRunner::adminStartLine(true, repeated('a', 80)),
         QStringLiteral("admin start (sudo -n): ") + repeated('a', 80)},
        {"command of 81 cut", CommandRunner::adminStartLine(false, repeated('a', 81)),
         QStringLiteral("admin start (osascript prompt): ") + repeated('a', 80)},
        {"cluster kept whole at the cut",
         CommandRunner::adminStartLine(true, repeated('a', 79) + eAcute + QStringLiteral("zz")),
         QStringLiteral("admin start (sudo -n): ") + repeated('a', 79) + eAcute},
        {"flags count as one", CommandRunner::adminStartLine(true, flag.repeated(81)),
         QStringLiteral("admin start (sudo -n): ") + flag.repeated(80)},
        {"short texts whole", CommandRunner::adminDoneLine({QStringLiteral("ok"), QString(), 0}),
         QStringLiteral("admin done exit=0 out=ok err=")},
        {"output 60, error 120", CommandRunner::adminDoneLine({repeated('o', 61), repeated('e', 121), -2}),
         QStringLiteral("admin done exit=-2 out=") + repeated('o', 60) + QStringLiteral(" err=") +
             repeated('e', 120)},
        {"clusters in output and error",
         CommandRunner::adminDoneLine(
             {eAcute.repeated(61), repeated('x', 119) + flag + QStringLiteral("tail"), 1}),
         QStringLiteral("admin done exit=1 out=") + eAcute.repeated(60) + QStringLiteral(" err=") +
             repeated('x', 119) + flag},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.line, c.expected) << c.name;
}

TEST(ReactivationStep, RunsTheInstalledStepUntilRemoved) {
    // Atomic because the second call comes from another thread.
    std::atomic<int> calls{0};
    CommandRunner::setReactivationStep([&calls] { ++calls; });
    CommandRunnerTestAccess::reactivate();
    // The step is installed for the whole process, so a thread other than the installing one must
    // run it too.
    std::thread([] { CommandRunnerTestAccess::reactivate(); }).join();
    EXPECT_EQ(calls.load(), 2);
    // The step refers to the local counter, so it has to be removed before the test ends.
    CommandRunner::setReactivationStep(nullptr);
    CommandRunnerTestAccess::reactivate();
    // With no step installed the call does nothing, and the count stays at 2.
    EXPECT_EQ(calls.load(), 2);
}

} // namespace
