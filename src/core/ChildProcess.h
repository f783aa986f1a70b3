#pragma once

#include <QString>
#include <QStringList>
#include <memory>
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

    // How a reaped process ended: its exit status, or the number of the signal that ended it,
    // which is then the exit code too (never 0). {-1, 0} when it could not be reaped.
    struct Ending {
        qint32 exitCode = 0;
        qint32 signal = 0;
    };
    static Ending endingOf(int waitStatus);

    // Waits for the process to end and reaps it.
    static Ending reap(pid_t pid);
    // reap(pid).exitCode.
    static qint32 waitForExit(pid_t pid);
    // Reaps the process whenever it ends, on a thread of its own, so that one the caller no
    // longer waits for leaves no zombie behind.
    static void reapLater(pid_t pid);

    // A descriptor that poll finds readable once the child has ended, without reaping it: the
    // process's own descriptor where the system has one, else a pipe that a helper thread,
    // blocked in waitid, writes to. fd() is -1 when neither could be had.
    class ExitWatch {
    public:
        enum class Kind { best, helperThread };
        explicit ExitWatch(pid_t pid, Kind kind = Kind::best);
        ~ExitWatch();
        ExitWatch(const ExitWatch&) = delete;
        ExitWatch& operator=(const ExitWatch&) = delete;

        int fd() const;

    private:
        struct Pipe;
        int m_processFd = -1;
        // Shared with the helper thread, which may outlive the watch.
        std::shared_ptr<Pipe> m_pipe;
    };
};
