// Bounded reads of a tool against real /bin/zsh and real processes: the pipeline's first
// command decides, a hung or flooding run ends and leaves nothing of its group behind.
#include "core/ToolRead.h"
#include "support/TestSupport.h"

#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// A word no other process carries, for counting what is left running.
QString uniqueWord(const char* tag) {
    return QStringLiteral("86400.") + QString::number(::getpid()) + QLatin1String(tag);
}

} // namespace

TEST(ToolRead, ThePipelinesFirstCommandDecides) {
    const struct {
        const char* name;
        QString command;
        qint32 exitCode;
        bool fails;
    } rows[] = {
        {"answer through awk", QStringLiteral("echo '7.0M /x' | awk '{print $1}'"), 0, false},
        {"missing tool behind awk", QStringLiteral("zenlar-no-such-tool -sh 2>/dev/null | awk '{print $1}'"),
         127, true},
        {"tool that is no program", QStringLiteral("/dev/null 2>/dev/null | awk '{print $1}'"), 126, true},
        {"tool killed by a signal", QStringLiteral("sh -c 'kill -KILL $$' | awk '{print $1}'"), 128 + 9,
         true},
        // The shell itself ends by a signal: its exit code is the signal's number, no answer.
        {"shell killed by SIGSEGV", QStringLiteral("ulimit -c 0; kill -SEGV $$"), SIGSEGV, true},
        {"shell killed by SIGKILL", QStringLiteral("echo partial; kill -KILL $$"), SIGKILL, true},
        {"tool's own non-zero answer", QStringLiteral("sh -c 'exit 1' | awk '{print $1}'"), 1, false},
        {"only the last stage fails", QStringLiteral("echo x | sh -c 'exit 3'"), 0, false},
        {"a single command", QStringLiteral("sh -c 'exit 113' 2>/dev/null"), 113, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const CommandResult r = CommandRunner::readTool(row.command, kToolReads);
        EXPECT_EQ(r.exitCode, row.exitCode);
        const std::optional<ToolFailure> failure = ToolReader::failureOf(r, QStringLiteral("du"));
        EXPECT_EQ(failure.has_value(), row.fails);
        if (failure) {
            EXPECT_EQ(failure->sentence(QStringLiteral("Couldn't measure X")),
                      QStringLiteral("Couldn't measure X: du failed."));
        }
    }
    EXPECT_EQ(CommandRunner::readTool(QStringLiteral("echo '7.0M /x' | awk '{print $1}'"), kToolReads).output,
              QStringLiteral("7.0M"));
}

TEST(ToolRead, ATimeLimitInMillisecondsEndsTheReadAndItsGroup) {
    const QString word = uniqueWord("1");
    ToolReader reader(&CommandRunner::readTool, {200ms});
    EXPECT_EQ(reader.read(QStringLiteral("sleep ") + word + QStringLiteral(" | awk '{print $1}'")),
              std::nullopt);
    ASSERT_TRUE(reader.failure());
    EXPECT_EQ(*reader.failure(), (ToolFailure{QStringLiteral("sleep"), true}));
    EXPECT_EQ(reader.failure()->sentence(QStringLiteral("Couldn't read the processes")),
              QStringLiteral("Couldn't read the processes: sleep did not answer."));
    EXPECT_EQ(processesWithArgument(word.toLatin1()), 0);
    // Nothing more runs once a read has failed.
    EXPECT_EQ(reader.read(QStringLiteral("echo fine")), std::nullopt);

    const CommandResult r = CommandRunner::readTool(QStringLiteral("sleep ") + word, {200ms});
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.error, QStringLiteral("the command was stopped after 200 milliseconds"));
}

TEST(ToolRead, AFloodStopsAtTheCapWithItsGroup) {
    const QString word = uniqueWord("2");
    constexpr qint64 cap = 1 << 20;
    // An endless writer: only the cap can end this read before its hour is up.
    const CommandResult r =
        CommandRunner::readTool(QStringLiteral("yes ") + word, {std::chrono::hours(1), cap});
    EXPECT_TRUE(r.capped);
    EXPECT_FALSE(r.stopped);
    EXPECT_LE(r.output.size(), cap);
    EXPECT_GT(r.output.size(), cap - word.size() - 2);
    EXPECT_EQ(ToolReader::failureOf(r, QStringLiteral("yes")), (ToolFailure{QStringLiteral("yes"), false}));
    EXPECT_EQ(processesWithArgument(word.toLatin1()), 0);

    // Below the cap a read is whole; the cap is the scan reads' alone.
    const CommandResult small = CommandRunner::readTool(
        QStringLiteral("head -c 100000 /dev/zero | tr '\\0' a"), {std::chrono::hours(1), cap});
    EXPECT_FALSE(small.capped);
    EXPECT_EQ(small.output.size(), 100000);
    EXPECT_EQ(CommandRunner::shell(QStringLiteral("head -c 2000000 /dev/zero | tr '\\0' a")).output.size(),
              2000000);
}
