#include "core/CommandRunner.h"

#include "core/ChildProcess.h"
#include "core/Graphemes.h"
#include "core/Log.h"
#include "core/Utf8.h"

#include <QMutex>
#include <QMutexLocker>
#include <cerrno>
#include <memory>
#include <poll.h>
#include <unistd.h>

namespace {

QMutex reactivationMutex;
std::shared_ptr<std::function<void()>> reactivationStep;

// Reads every fd to end of file at once, so a child that fills one pipe never stalls while
// the other is drained. Closes the fds.
void drain(int outFd, int errFd, QByteArray& out, QByteArray& err) {
    struct pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    QByteArray* sinks[2] = {&out, &err};
    char buffer[65536];
    int open = 0;
    for (auto& p : fds)
        open += p.fd >= 0 ? 1 : 0;
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, n);
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (auto& p : fds)
        if (p.fd >= 0) ::close(p.fd);
}

} // namespace

CommandResult CommandRunner::run(const QString& executable, const QStringList& arguments) {
    QString reason;
    const std::optional<ChildProcess> child =
        ChildProcess::launch(executable, arguments, ChildProcess::ErrorOutput::pipe, &reason);
    if (!child) {
        Log::error(QStringLiteral("process launch failed ") + executable + QStringLiteral(": ") + reason);
        return {QString(), QStringLiteral("launch failed: ") + reason, -1};
    }
    QByteArray out;
    QByteArray err;
    drain(child->stdoutFd, child->stderrFd, out, err);
    const qint32 exitCode = ChildProcess::waitForExit(child->pid);
    return {decodeUtf8Repaired(out).trimmed(), decodeUtf8Repaired(err).trimmed(), exitCode};
}

CommandResult CommandRunner::shell(const QString& command) {
    return run(QStringLiteral("/bin/zsh"), {QStringLiteral("-c"), command});
}

bool CommandRunner::hasPasswordlessAdmin() {
    return run(QStringLiteral("/usr/bin/sudo"), {QStringLiteral("-n"), QStringLiteral("/bin/zsh"),
                                                 QStringLiteral("-c"), QStringLiteral("true")})
               .exitCode == 0;
}

CommandResult CommandRunner::admin(const QString& command) {
    const bool passwordless = hasPasswordlessAdmin();
    Log::info(adminStartLine(passwordless, command));
    const CommandResult result = passwordless ? runPasswordless(command) : runWithPrompt(command);
    Log::info(adminDoneLine(result));
    return result;
}

QString CommandRunner::rootPayload(const QString& command) {
    return QStringLiteral("/bin/echo ") + QString::fromLatin1(command.toUtf8().toBase64()) +
           QStringLiteral(" | /usr/bin/base64 -D | /bin/zsh");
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
    return run(QStringLiteral("/usr/bin/sudo"), {QStringLiteral("-n"), QStringLiteral("/bin/zsh"),
                                                 QStringLiteral("-c"), rootPayload(command)});
}

CommandResult CommandRunner::runWithPrompt(const QString& command) {
    const CommandResult result =
        run(QStringLiteral("/usr/bin/osascript"), {QStringLiteral("-e"), promptSource(command)});
    reactivate();
    return result;
}
