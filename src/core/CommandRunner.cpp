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
// seconds later, and two seconds after that the run gives up waiting, whether or not its
// processes are gone (a root process may refuse the user's signals, and a process that left
// the group may hold the pipes open for ever). Inactive without a limit.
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
            m_next = Clock::now() + kStepDelay;
            m_giveUpAt = *m_next + kStepDelay;
            break;
        case Stage::terminated:
            m_stage = Stage::killed;
            ::kill(-m_group, SIGKILL);
            m_next = Clock::now() + kStepDelay;
            m_giveUpAt = *m_next;
            break;
        case Stage::killed:
            m_stage = Stage::gaveUp;
            m_next.reset();
            break;
        case Stage::gaveUp:
            break;
        }
    }

    // Ends the whole group at once, and gives up waiting for it as after the second signal.
    void killNow() {
        ::kill(-m_group, SIGKILL);
        m_stage = Stage::killed;
        m_next = Clock::now() + kStepDelay;
        m_giveUpAt = *m_next;
    }

    bool stopped() const { return m_stage != Stage::running; }
    bool gaveUp() const { return m_stage == Stage::gaveUp; }

    // After the leader of a stopped group has ended: kills what is left of the group, reaps the
    // leader (only then: its zombie keeps the group's id from being reused) and waits for the
    // group to go until the run gives up. False when a member still lives.
    bool endGroup(pid_t leader, ChildProcess::Ending* ending) {
        ::kill(-m_group, SIGKILL);
        *ending = ChildProcess::reap(leader);
        // While a member lives the group's id is not reused, so asking is safe.
        while (::kill(-m_group, 0) == 0) {
            if (Clock::now() >= m_giveUpAt) return false;
            ::usleep(1000);
        }
        return true;
    }

private:
    enum class Stage { running, terminated, killed, gaveUp };
    static constexpr std::chrono::seconds kStepDelay{2};

    pid_t m_group;
    std::optional<Clock::time_point> m_next;
    Clock::time_point m_giveUpAt;
    Stage m_stage = Stage::running;
};

// True once the child has ended (or is no child to wait for); it is not reaped.
bool hasEnded(pid_t pid) {
    siginfo_t info{};
    const int r = ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    return r == 0 ? info.si_pid == pid : errno != EINTR;
}

struct Drained {
    bool withinCap = true;
    bool ended = false;     // the child has ended; not reaped yet
    bool pipesOpen = false; // given up with a pipe still held
};

// Reads both pipes to end of file at once, so a child that fills one pipe never stalls while
// the other is drained, and closes them. With an exit watch (exitFd, or -1 for a look every
// 20 ms) it also waits for the child to end beside them, taking the stopper's steps, and
// returns once both are done or the stopper gives up. With a cap, reading stops as soon as
// either output passes it (the sink then holds exactly `cap` bytes) and the group is killed.
Drained drain(int outFd, int errFd, std::optional<int> exitFd, pid_t pid, QByteArray& out, QByteArray& err,
              GroupStopper& stopper, std::optional<qint64> cap) {
    Drained result;
    result.ended = !exitFd;
    const bool lookAgain = exitFd && *exitFd < 0;
    struct pollfd fds[3] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}, {exitFd.value_or(-1), POLLIN, 0}};
    QByteArray* sinks[2] = {&out, &err};
    char buffer[65536];
    for (;;) {
        if (fds[0].fd < 0 && fds[1].fd < 0 && result.ended) break;
        if (stopper.gaveUp()) break;
        int timeout = stopper.pollTimeoutMs();
        if (lookAgain && !result.ended) timeout = timeout < 0 ? 20 : std::min(timeout, 20);
        if (::poll(fds, 3, timeout) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        stopper.step();
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, n);
                if (cap && sinks[i]->size() > *cap && result.withinCap) {
                    sinks[i]->truncate(*cap);
                    result.withinCap = false;
                }
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
            }
        }
        if (!result.withinCap) {
            for (int i = 0; i < 2; ++i) {
                if (fds[i].fd >= 0) ::close(fds[i].fd);
                fds[i].fd = -1;
            }
            if (!stopper.stopped()) stopper.killNow();
        }
        if (!result.ended && ((fds[2].fd >= 0 && fds[2].revents != 0) || (lookAgain && hasEnded(pid)))) {
            result.ended = true;
            fds[2].fd = -1;
        }
    }
    for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0) continue;
        result.pipesOpen = true;
        ::close(fds[i].fd);
    }
    return result;
}

// The program and its arguments on one line, for the log.
QString commandName(const QString& executable, const QStringList& arguments) {
    QString line = (QStringList{executable} + arguments).join(QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return graphemePrefix(line, 200);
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
    if (!bounded) {
        drain(child->stdoutFd, child->stderrFd, std::nullopt, child->pid, out, err, stopper, std::nullopt);
        const ChildProcess::Ending ending = ChildProcess::reap(child->pid);
        CommandResult result{decodeUtf8Repaired(out).trimmed(), decodeUtf8Repaired(err).trimmed(),
                             ending.exitCode};
        result.signal = ending.signal;
        return result;
    }

    // The limit is a timed wait for the exit itself, watched beside the pipes.
    const ChildProcess::ExitWatch watch(child->pid);
    const Drained drained =
        drain(child->stdoutFd, child->stderrFd, watch.fd(), child->pid, out, err, stopper, outputCap);
    ChildProcess::Ending ending{SIGKILL, 0};
    bool leftRunning = stopper.gaveUp();
    if (drained.ended && stopper.stopped()) {
        leftRunning = !stopper.endGroup(child->pid, &ending) || leftRunning;
    } else if (drained.ended || !stopper.gaveUp()) {
        ending = ChildProcess::reap(child->pid);
    } else {
        // It may never end for a signal of this user's: whoever ends it, it is reaped then.
        ChildProcess::reapLater(child->pid);
    }
    if (leftRunning)
        Log::error(QStringLiteral("stopped command left running: ") + commandName(executable, arguments));

    CommandResult result;
    result.output = decodeUtf8Repaired(out).trimmed();
    result.signal = ending.signal;
    if (!drained.withinCap) {
        result.error = QStringLiteral("the command was stopped: its output passed ") +
                       QString::number(*outputCap) + QStringLiteral(" bytes");
        result.exitCode = ending.exitCode != 0 ? ending.exitCode : SIGKILL;
        result.capped = true;
    } else if (stopper.stopped()) {
        // A child that caught SIGTERM and exited 0 still ran out of time.
        result.error = stoppedText(*timeLimit);
        result.exitCode = ending.exitCode != 0 ? ending.exitCode : SIGTERM;
        result.stopped = true;
    } else {
        result.error = decodeUtf8Repaired(err).trimmed();
        result.exitCode = ending.exitCode;
    }
    return result;
}

CommandResult CommandRunner::shell(const QString& command) {
    return run(QStringLiteral("/bin/zsh"), {QStringLiteral("-c"), command});
}

CommandResult CommandRunner::shellWithin(const QString& command, std::chrono::seconds timeLimit) {
    return shellFor(command, timeLimit);
}

CommandResult CommandRunner::shellFor(const QString& command, std::chrono::milliseconds timeLimit) {
    return run(QStringLiteral("/bin/zsh"), {QStringLiteral("-c"), command}, timeLimit);
}

Runner CommandRunner::shellRunner(std::chrono::milliseconds timeLimit) {
    return [timeLimit](const QString& command) { return shellFor(command, timeLimit); };
}

CommandResult CommandRunner::probePasswordless(std::chrono::milliseconds timeLimit) {
    return run(QStringLiteral("/usr/bin/sudo"), sudoShellArguments(rootShellLine(QStringLiteral("true"))),
               timeLimit);
}

bool CommandRunner::hasPasswordlessAdmin() {
    return hasPasswordlessAdminWithin(kReadTimeLimit);
}

bool CommandRunner::hasPasswordlessAdminWithin(std::chrono::milliseconds timeLimit) {
    const CommandResult probe = probePasswordless(timeLimit);
    return probe.exitCode == 0 && !probe.stopped;
}

CommandResult CommandRunner::admin(const QString& command) {
    return adminWithin(command, AdminLimits{});
}

CommandResult CommandRunner::adminWithin(const QString& command, const AdminLimits& limits) {
    const CommandResult probe = probePasswordless(limits.probe);
    if (probe.stopped)
        Log::info(QStringLiteral("admin probe: ") + probe.error +
                  QStringLiteral("; using the password prompt"));
    const bool passwordless = probe.exitCode == 0 && !probe.stopped;
    Log::info(adminStartLine(passwordless, command));
    CommandResult result =
        passwordless ? runPasswordless(command, limits.passwordless) : runWithPrompt(command, limits.prompt);
    Log::info(adminDoneLine(result));
    return result;
}

Runner CommandRunner::adminRunner(AdminLimits limits) {
    return [limits](const QString& command) { return adminWithin(command, limits); };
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

CommandResult CommandRunner::runPasswordless(const QString& command, std::chrono::milliseconds timeLimit) {
    return run(QStringLiteral("/usr/bin/sudo"), sudoShellArguments(rootPayload(command)), timeLimit);
}

CommandResult CommandRunner::runWithPrompt(const QString& command, std::chrono::milliseconds timeLimit) {
    CommandResult result =
        run(QStringLiteral("/usr/bin/osascript"), {QStringLiteral("-e"), promptSource(command)}, timeLimit);
    reactivate();
    return result;
}
