/*
 * Starts a child with posix_spawn, hands the caller the reading ends of its output pipes, and
 * later turns its wait status into an exit code. An ended child stays a zombie until reap collects
 * it, whether called directly or through waitForExit or reapLater, so a pid must be reaped once
 * and not signalled afterwards. ExitWatch only reports the end through a pollable descriptor and
 * leaves the reaping to its user.
 */
#include "core/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Resets each entry to -1, so a second call, or one on a pipe that was never made, closes nothing.
void closeBoth(int fds[2]) {
    for (int i = 0; i < 2; ++i) {
        if (fds[i] >= 0) ::close(fds[i]);
        fds[i] = -1;
    }
}

} // namespace

std::optional<ChildProcess> ChildProcess::launch(const QString& executable, const QStringList& arguments,
                                                 ErrorOutput errorOutput, QString* errorDescription,
                                                 Group group) {
    auto fail = [&](int code) -> std::optional<ChildProcess> {
        if (errorDescription) *errorDescription = QString::fromLocal8Bit(std::strerror(code));
        return std::nullopt;
    };

    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    if (::pipe2(out, O_CLOEXEC) != 0) return fail(errno);
    if (errorOutput == ErrorOutput::pipe && ::pipe2(err, O_CLOEXEC) != 0) {
        // Saved first, because the closes may overwrite errno.
        const int code = errno;
        closeBoth(out);
        return fail(code);
    }

    const QByteArray path = executable.toLocal8Bit();
    // argv will point into these byte arrays, so they must all be in place before the pointers are
    // taken and must outlive the spawn.
    std::vector<QByteArray> storage;
    storage.reserve(size_t(arguments.size()) + 1);
    storage.push_back(path);
    for (const QString& argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    argv.reserve(storage.size() + 1);
    for (QByteArray& bytes : storage)
        argv.push_back(bytes.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate loses close-on-exec, so it survives into the new program while the original
    // pipe ends vanish there.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    if (errorOutput == ErrorOutput::pipe)
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    // The child starts with no blocked signals and with SIGPIPE at its default, whatever the
    // calling thread has set up.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (group == Group::ownGroup) {
        // Zero makes the child's own pid the group id, so kill(-pid) reaches the whole group.
        posix_spawnattr_setpgroup(&attributes, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&attributes, flags);

    pid_t pid = -1;
    // posix_spawn returns its error number instead of setting errno, so the cleanup below cannot
    // disturb it.
    const int code = ::posix_spawn(&pid, path.constData(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);

    ::close(out[1]);
    // Marked as closed so that closeBoth on the failure path does not close a number another
    // thread may have reused.
    out[1] = -1;
    if (err[1] >= 0) {
        ::close(err[1]);
        err[1] = -1;
    }
    if (code != 0) {
        closeBoth(out);
        closeBoth(err);
        return fail(code);
    }
    return ChildProcess{pid, out[0], err[0]};
}

ChildProcess::Ending ChildProcess::endingOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) return {WEXITSTATUS(waitStatus), 0};
    // Death by SIGKILL gives {9, 9}, while a plain exit with status 9 gives {9, 0}.
    if (WIFSIGNALED(waitStatus)) return {WTERMSIG(waitStatus), WTERMSIG(waitStatus)};
    return {waitStatus, 0};
}

ChildProcess::Ending ChildProcess::reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        // An interrupted wait is retried; any other error, such as ECHILD for a pid already
        // reaped, ends it.
        if (errno != EINTR) return {-1, 0};
    }
    return endingOf(status);
}

qint32 ChildProcess::waitForExit(pid_t pid) {
    return reap(pid).exitCode;
}

void ChildProcess::reapLater(pid_t pid) {
    try {
        std::thread([pid] { reap(pid); }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the zombie stays until this process ends.
    }
}

struct ChildProcess::ExitWatch::Pipe {
    int fds[2] = {-1, -1};
    ~Pipe() { closeBoth(fds); }
};

ChildProcess::ExitWatch::ExitWatch(pid_t pid, Kind kind) {
#ifdef SYS_pidfd_open
    if (kind == Kind::best) {
        // A kernel without this call returns -1, and the helper thread below takes over.
        m_processFd = int(::syscall(SYS_pidfd_open, pid, 0));
        if (m_processFd >= 0) return;
    }
#endif
    auto pipe = std::make_shared<Pipe>();
    if (::pipe2(pipe->fds, O_CLOEXEC) != 0) return;
    try {
        // The thread holds the pipe, so its write never meets a closed reading end. It does not
        // reap: the caller may still signal the process group, whose id the zombie keeps.
        std::thread([pid, pipe] {
            siginfo_t info{};
            while (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
            }
            const char byte = 0;
            if (::write(pipe->fds[1], &byte, 1) < 0) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // m_pipe stays empty, so fd() reports -1.
        return;
    }
    m_pipe = std::move(pipe);
}

ChildProcess::ExitWatch::~ExitWatch() {
    // The pipe is not closed here: its last owner, watch or helper thread, does that.
    if (m_processFd >= 0) ::close(m_processFd);
}

int ChildProcess::ExitWatch::fd() const {
    return m_processFd >= 0 ? m_processFd : m_pipe ? m_pipe->fds[0] : -1;
}
