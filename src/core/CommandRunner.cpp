#include "core/CommandRunner.h"

#include "core/ChildProcess.h"
#include "core/Graphemes.h"
#include "core/Log.h"
#include "core/Utf8.h"

#include <QMutex>
#include <QMutexLocker>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <memory>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QMutex reactivationMutex;
std::shared_ptr<std::function<void()>> reactivationStep;

// Stops a process group that outlives its time limit: SIGTERM at the limit, SIGKILL two
// seconds later, and two seconds after that the pipes are no longer waited for (a process
// that left the group may hold them open for ever). Inactive without a limit.
class GroupStopper {
public:
    using Clock = std::chrono::steady_clock;

    GroupStopper(pid_t group, std::optional<std::chrono::milliseconds> limit) : m_group(group) {
        if (limit) m_next = Clock::now() + *limit;
    }

    // How long poll may wait before the next step is due (-1: no step left).
    int pollTimeoutMs() const {
        if (!m_next) return -1;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*m_next - Clock::now());
        return int(std::clamp<std::chrono::milliseconds::rep>(
            left.count(), 0, std::chrono::milliseconds::rep{60} * 60 * 1000));
    }

    // Takes the step that is due, if any.
    void step() {
        if (!m_next || Clock::now() < *m_next) return;
        switch (m_stage) {
        case Stage::running:
            m_stage = Stage::terminated;
            ::kill(-m_group, SIGTERM);
            m_next = Clock::now() + std::chrono::seconds(2);
            break;
        case Stage::terminated:
            m_stage = Stage::killed;
            ::kill(-m_group, SIGKILL);
            m_next = Clock::now() + std::chrono::seconds(2);
            break;
        case Stage::killed:
            m_stage = Stage::pipesAbandoned;
            m_next.reset();
            break;
        case Stage::pipesAbandoned:
            break;
        }
    }

    // Ends the whole group at once; its pipes are no longer read.
    void killNow() {
        ::kill(-m_group, SIGKILL);
        m_stage = Stage::pipesAbandoned;
        m_next.reset();
    }

    bool stopped() const { return m_stage != Stage::running; }
    bool pipesAbandoned() const { return m_stage == Stage::pipesAbandoned; }

    // Reaps the process, still taking the due steps: it may have closed its pipes and run on.
    // A stopped group is killed whole before its leader is reaped (its zombie keeps the group's
    // id from being reused), so a member that ignored SIGTERM and let go of the pipes does not
    // outlive the run; the run returns once the group is gone (for at most two seconds).
    ChildProcess::Ending waitForExit(pid_t pid) {
        for (;;) {
            siginfo_t info{};
            const int r = ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT);
            if (r < 0 && errno != EINTR) return {-1, 0};
            if (r == 0 && info.si_pid == pid) {
                if (!stopped()) return ChildProcess::reap(pid);
                ::kill(-m_group, SIGKILL);
                const ChildProcess::Ending ending = ChildProcess::reap(pid);
                // While a member lives the group's id is not reused, so asking is safe.
                const auto until = Clock::now() + std::chrono::seconds(2);
                while (::kill(-m_group, 0) == 0 && Clock::now() < until)
                    ::usleep(1000);
                return ending;
            }
            step();
            ::usleep(useconds_t(std::clamp(pollTimeoutMs(), 1, 20)) * 1000);
        }
    }

private:
    enum class Stage { running, terminated, killed, pipesAbandoned };

    pid_t m_group;
    std::optional<Clock::time_point> m_next;
    Stage m_stage = Stage::running;
};

// Reads every fd to end of file at once, so a child that fills one pipe never stalls while
// the other is drained. Closes the fds. The stopper's steps run while the pipes stay open;
// once it abandons them, what was read is all there is. With a cap, reading stops as soon as
// either output passes it (the sink then holds exactly `cap` bytes) and false is returned.
bool drain(int outFd, int errFd, QByteArray& out, QByteArray& err, GroupStopper& stopper,
           std::optional<qint64> cap) {
    struct pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    QByteArray* sinks[2] = {&out, &err};
    char buffer[65536];
    int open = 0;
    bool withinCap = true;
    for (auto& p : fds)
        open += p.fd >= 0 ? 1 : 0;
    while (open > 0 && withinCap && !stopper.pipesAbandoned()) {
        const int ready = ::poll(fds, 2, stopper.pollTimeoutMs());
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        stopper.step();
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, n);
                if (cap && sinks[i]->size() > *cap) {
                    sinks[i]->truncate(*cap);
                    withinCap = false;
                }
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (auto& p : fds)
        if (p.fd >= 0) ::close(p.fd);
    return withinCap;
}

QString stoppedText(std::chrono::milliseconds limit) {
    const bool whole = limit.count() % 1000 == 0;
    const auto n = whole ? limit.count() / 1000 : limit.count();
    const QString unit = whole ? QStringLiteral(" second") : QStringLiteral(" millisecond");
    return QStringLiteral("the command was stopped after ") + QString::number(n) + unit +
           (n == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

CommandResult CommandRunner::run(const QString& executable, const QStringList& arguments,
                                 std::optional<std::chrono::milliseconds> timeLimit,
                                 std::optional<qint64> outputCap) {
    const bool bounded = timeLimit || outputCap;
    QString reason;
    const std::optional<ChildProcess> child =
        ChildProcess::launch(executable, arguments, ChildProcess::ErrorOutput::pipe, &reason,
                             bounded ? ChildProcess::Group::ownGroup : ChildProcess::Group::inherit);
    if (!child) {
        Log::error(QStringLiteral("process launch failed ") + executable + QStringLiteral(": ") + reason);
        return {QString(), QStringLiteral("launch failed: ") + reason, -1};
    }
    QByteArray out;
    QByteArray err;
    GroupStopper stopper(child->pid, timeLimit);
    const bool withinCap = drain(child->stdoutFd, child->stderrFd, out, err, stopper, outputCap);
    if (!withinCap) stopper.killNow();
    const ChildProcess::Ending ending =
        bounded ? stopper.waitForExit(child->pid) : ChildProcess::reap(child->pid);
    const qint32 exitCode = ending.exitCode;
    CommandResult result;
    result.output = decodeUtf8Repaired(out).trimmed();
    result.signal = ending.signal;
    if (!withinCap) {
        result.error = QStringLiteral("the command was stopped: its output passed ") +
                       QString::number(*outputCap) + QStringLiteral(" bytes");
        result.exitCode = exitCode != 0 ? exitCode : SIGKILL;
        result.capped = true;
    } else if (stopper.stopped()) {
        // A child that caught SIGTERM and exited 0 still ran out of time.
        result.error = stoppedText(*timeLimit);
        result.exitCode = exitCode != 0 ? exitCode : SIGTERM;
        result.stopped = true;
    } else {
        result.error = decodeUtf8Repaired(err).trimmed();
        result.exitCode = exitCode;
    }
    return result;
}

CommandResult CommandRunner::shell(const QString& command) {
    return run(QStringLiteral("/bin/zsh"), {QStringLiteral("-c"), command});
}

CommandResult CommandRunner::shellWithin(const QString& command, std::chrono::seconds timeLimit) {
    return run(QStringLiteral("/bin/zsh"), {QStringLiteral("-c"), command}, timeLimit);
}

bool CommandRunner::hasPasswordlessAdmin() {
    return run(QStringLiteral("/usr/bin/sudo"), sudoShellArguments(rootShellLine(QStringLiteral("true"))))
               .exitCode == 0;
}

CommandResult CommandRunner::admin(const QString& command) {
    const bool passwordless = hasPasswordlessAdmin();
    Log::info(adminStartLine(passwordless, command));
    CommandResult result = passwordless ? runPasswordless(command) : runWithPrompt(command);
    Log::info(adminDoneLine(result));
    return result;
}

QString CommandRunner::rootShellLine(const QString& command) {
    return QLatin1String(kRootPath) + QStringLiteral("; ") + command;
}

QStringList CommandRunner::sudoShellArguments(const QString& rootLine) {
    return {QStringLiteral("-n"), QStringLiteral("/bin/zsh"), QStringLiteral("-f"), QStringLiteral("-c"),
            rootLine};
}

QString CommandRunner::rootPayload(const QString& command) {
    // The inner shell inherits the exported PATH; the prompt road's /bin/sh reads no startup
    // file of the user.
    return rootShellLine(QStringLiteral("/bin/echo ") + QString::fromLatin1(command.toUtf8().toBase64()) +
                         QStringLiteral(" | /usr/bin/base64 -D | /bin/zsh -f"));
}

QString CommandRunner::promptSource(const QString& command) {
    // Without the last clause the prompt road hands back output with carriage returns where
    // the command wrote line feeds.
    return QStringLiteral("do shell script \"") + rootPayload(command) +
           QStringLiteral("\" with administrator privileges without altering line endings");
}

void CommandRunner::setReactivationStep(std::function<void()> step) {
    auto shared = step ? std::make_shared<std::function<void()>>(std::move(step)) : nullptr;
    QMutexLocker lock(&reactivationMutex);
    reactivationStep = std::move(shared);
}

void CommandRunner::reactivate() {
    std::shared_ptr<std::function<void()>> step;
    {
        QMutexLocker lock(&reactivationMutex);
        step = reactivationStep;
    }
    if (step) (*step)();
}

QString CommandRunner::adminStartLine(bool passwordless, const QString& command) {
    return QStringLiteral("admin start (") +
           (passwordless ? QStringLiteral("sudo -n") : QStringLiteral("osascript prompt")) +
           QStringLiteral("): ") + graphemePrefix(command, 80);
}

QString CommandRunner::adminDoneLine(const CommandResult& result) {
    return QStringLiteral("admin done exit=") + QString::number(result.exitCode) + QStringLiteral(" out=") +
           graphemePrefix(result.output, 60) + QStringLiteral(" err=") + graphemePrefix(result.error, 120);
}

CommandResult CommandRunner::runPasswordless(const QString& command) {
    return run(QStringLiteral("/usr/bin/sudo"), sudoShellArguments(rootPayload(command)));
}

CommandResult CommandRunner::runWithPrompt(const QString& command) {
    CommandResult result =
        run(QStringLiteral("/usr/bin/osascript"), {QStringLiteral("-e"), promptSource(command)});
    reactivate();
    return result;
}
