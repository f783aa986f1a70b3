/*
 * Runs tool reads and stops at the first failure. ToolReader::read hands the command to m_run and
 * has failureOf judge the result; a failure stays in m_failure, and later reads return nothing
 * without running.
 */
#include "core/ToolRead.h"

// pipestatus[1] is the exit code of the first command in a zsh pipeline, so "ps | head" reports
// how ps ended, not head.
CommandResult CommandRunner::readTool(const QString& command, ReadBounds bounds) {
    // Its own line, so that a comment ending the command line cannot swallow it.
    return run(QStringLiteral("/bin/zsh"),
               {QStringLiteral("-c"), command + QStringLiteral("\nexit ${pipestatus[1]}")}, bounds.timeLimit,
               bounds.outputCap);
}

QString ToolFailure::sentence(const QString& lead) const {
    return lead + QStringLiteral(": ") + tool +
           (noAnswer ? QStringLiteral(" did not answer.") : QStringLiteral(" failed."));
}

std::optional<CommandResult> ToolReader::read(const QString& command) {
    if (m_failure) return std::nullopt;
    CommandResult result = m_run(command, m_bounds);
    m_failure = failureOf(result, toolOf(command));
    if (m_failure) return std::nullopt;
    return result;
}

std::optional<ToolFailure> ToolReader::failureOf(const CommandResult& result, const QString& tool) {
    // Tested first, so a read that hit its limit counts as unanswered whatever its exit code or
    // signal.
    if (result.stopped) return ToolFailure{tool, true};
    const qint32 code = result.exitCode;
    if (result.capped || result.signal != 0 || code == -1 || code == 126 || code == 127 || code > 128)
        return ToolFailure{tool, false};
    return std::nullopt;
}

QString ToolReader::toolOf(const QString& command) {
    const QString word = command.trimmed().section(QLatin1Char(' '), 0, 0);
    return word.section(QLatin1Char('/'), -1);
}
