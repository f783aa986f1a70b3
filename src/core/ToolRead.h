#pragma once
// The reads a scan makes of a tool (ps, pgrep, launchctl, lsof, du), each bounded in time and
// output, and how such a read failed, for the one sentence the scan says about it.

#include "core/CommandRunner.h"

#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>

// ps, pgrep, launchctl and lsof answer in well under a second.
inline constexpr CommandRunner::ReadBounds kToolReads{std::chrono::seconds(30)};

// Reads one tool within its bounds: the role CommandRunner::readTool plays for the seams.
using ToolRunner = std::function<CommandResult(const QString& command, CommandRunner::ReadBounds bounds)>;

// Why a read of a tool gave nothing to publish.
struct ToolFailure {
    QString tool;          // "launchctl"
    bool noAnswer = false; // it reached its time limit; otherwise it failed

    // "<lead>: launchctl did not answer." or "<lead>: launchctl failed."
    QString sentence(const QString& lead) const;
    bool operator==(const ToolFailure&) const = default;
};

// Reads tools one after another for one scan, each within the same bounds; once one has
// failed it runs nothing more.
class ToolReader {
public:
    explicit ToolReader(ToolRunner run, CommandRunner::ReadBounds bounds = kToolReads)
        : m_run(std::move(run)), m_bounds(bounds) {}

    // The result, or nothing when this read or an earlier one failed.
    std::optional<CommandResult> read(const QString& command);
    const std::optional<ToolFailure>& failure() const { return m_failure; }

    // A finished read failed when it reached its time limit or its cap, or when the tool could
    // not be started (the shell's 126 and 127, or the shell itself) or died by a signal (the
    // shell's 128 + n, or the shell itself killed). Any other exit code is the tool's own answer.
    static std::optional<ToolFailure> failureOf(const CommandResult& result, const QString& tool);
    // The base name of the line's first word: "/bin/launchctl print system" gives "launchctl".
    static QString toolOf(const QString& command);

private:
    ToolRunner m_run;
    CommandRunner::ReadBounds m_bounds;
    std::optional<ToolFailure> m_failure;
};
