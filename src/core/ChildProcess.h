#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <sys/types.h>

// One started child process with pipes on its standard output and (optionally) standard error.
// The parent's ends of the pipes are close-on-exec, so a child started at the same time on
// another thread never holds them open.
struct ChildProcess {
    enum class ErrorOutput { pipe, discard };
    // ownGroup starts the child as the leader of a new process group, so the whole group
    // (its own children too) can be signalled at once.
    enum class Group { inherit, ownGroup };

    pid_t pid = -1;
    int stdoutFd = -1; // reading end, owned by the caller
    int stderrFd = -1; // reading end, -1 when discarded

    // Starts `executable` (an absolute path) with `arguments`; standard input, environment and
    // working directory are inherited. On failure returns nothing and sets `errorDescription`.
    static std::optional<ChildProcess> launch(const QString& executable, const QStringList& arguments,
                                              ErrorOutput errorOutput, QString* errorDescription,
                                              Group group = Group::inherit);

    // Waits for the process to end and reaps it. The exit status, or the signal number when a
    // signal ended it (never 0 then).
    static qint32 waitForExit(pid_t pid);

    // The same translation of a waitpid status.
    static qint32 exitCodeFromStatus(int status);
};
