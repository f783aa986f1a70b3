#include "core/AdminStream.h"

#include "core/ChildProcess.h"
#include "core/Graphemes.h"
#include "core/LineBuffer.h"
#include "core/Log.h"
#include "platform/SignalStack.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Shared by the handle, the reader thread and the waiter thread; the last of them frees it.
struct CommandRunner::StreamHandle::State {
    pid_t pid = -1;
    int outFd = -1;         // reading end of standard output; the reader closes it
    int wake[2] = {-1, -1}; // written once by stop() to wake the reader's poll
    std::function<void(const QString&)> onLine;
    std::function<void()> onEnd;
    LineBuffer buffer;
    std::atomic<bool> stopped{false};
    // Guards `reaped`: the process is reaped only under it and signalled only before that, so
    // a terminate can never reach another process that inherited the id.
    std::mutex processLock;
    bool reaped = false;
    std::thread reader;

    ~State() {
        if (reader.joinable()) {
            if (reader.get_id() == std::this_thread::get_id())
                reader.detach();
            else
                reader.join();
        }
        for (int fd : wake)
            if (fd >= 0) ::close(fd);
        if (outFd >= 0) ::close(outFd);
    }

    void read() {
        char chunk[65536];
        struct pollfd fds[2] = {{outFd, POLLIN, 0}, {wake[0], POLLIN, 0}};
        while (!stopped.load()) {
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                break;
            }
            if (fds[1].revents != 0) break;
            if (fds[0].revents == 0) continue;
            const ssize_t n = ::read(outFd, chunk, sizeof chunk);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n <= 0) break; // end of file: nothing more will come
            for (const QString& line : buffer.feed(QByteArray(chunk, n))) {
                if (stopped.load()) break;
                if (onLine) onLine(line);
            }
        }
        ::close(outFd);
        outFd = -1;
    }

    void wait() {
        siginfo_t info{};
        // Wait for the end without reaping, so stop() may still signal the id safely.
        while (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
        }
        {
            std::lock_guard<std::mutex> guard(processLock);
            ChildProcess::waitForExit(pid);
            reaped = true;
        }
        Log::info(QStringLiteral("admin stream ended"));
        if (onEnd) onEnd();
    }
};

CommandRunner::StreamHandle::StreamHandle(std::shared_ptr<State> state) : m_state(std::move(state)) {}

CommandRunner::StreamHandle::~StreamHandle() {
    stop();
}

std::shared_ptr<CommandRunner::StreamHandle> CommandRunner::StreamHandle::inert() {
    auto state = std::make_shared<State>();
    state->reaped = true; // nothing to signal, ever
    return std::shared_ptr<StreamHandle>(new StreamHandle(state));
}

bool CommandRunner::StreamHandle::stopped() const {
    return m_state->stopped.load();
}

pid_t CommandRunner::StreamHandle::pid() const {
    return m_state->pid;
}

void CommandRunner::StreamHandle::stop() {
    State& s = *m_state;
    if (s.stopped.exchange(true)) return;
    // Wake the reader and wait until it is past its last onLine call and has closed the
    // reading end; from inside onLine it ends by itself after the current call.
    const char byte = 1;
    while (::write(s.wake[1], &byte, 1) < 0 && errno == EINTR) {
    }
    if (s.reader.joinable() && s.reader.get_id() != std::this_thread::get_id()) s.reader.join();
    std::lock_guard<std::mutex> guard(s.processLock);
    if (!s.reaped) ::kill(s.pid, SIGTERM);
}

std::shared_ptr<CommandRunner::StreamHandle>
CommandRunner::streamAdmin(const QString& command, std::function<void(const QString&)> onLine,
                           std::function<void()> onEnd) {
    if (!hasPasswordlessAdmin()) return nullptr;
    Log::info(QStringLiteral("admin stream start: ") + graphemePrefix(command, 80));

    auto state = std::make_shared<StreamHandle::State>();
    if (::pipe2(state->wake, O_CLOEXEC) != 0) {
        Log::error(QStringLiteral("admin stream launch failed: ") +
                   QString::fromLocal8Bit(std::strerror(errno)));
        return nullptr;
    }
    QString reason;
    const std::optional<ChildProcess> child =
        ChildProcess::launch(QStringLiteral("/usr/bin/sudo"), sudoShellArguments(rootPayload(command)),
                             ChildProcess::ErrorOutput::discard, &reason);
    if (!child) {
        Log::error(QStringLiteral("admin stream launch failed: ") + reason);
        return nullptr;
    }
    state->pid = child->pid;
    state->outFd = child->stdoutFd;
    state->onLine = std::move(onLine);
    state->onEnd = std::move(onEnd);
    // The threads keep the state alive; the waiter is not joined, since a process that
    // ignores the terminate request must not block whoever releases the handle.
    state->reader = std::thread([state] {
        SignalStack::ensureForThisThread();
        state->read();
    });
    std::thread([state] {
        SignalStack::ensureForThisThread();
        state->wait();
    }).detach();
    return std::shared_ptr<StreamHandle>(new StreamHandle(state));
}
