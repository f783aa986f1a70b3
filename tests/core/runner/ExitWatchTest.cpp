// The exit watch of a child process, on both of its roads.
#include "core/ChildProcess.h"

#include <csignal>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// True for any reported event, a hang-up or error included; a timeout (0) and a failed poll (-1)
// both give false.
bool readable(int fd, int timeoutMs) {
    struct pollfd p = {fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) == 1 && p.revents != 0;
}

TEST(ExitWatch, TurnsReadableWhenTheChildEndsAndLeavesItToBeReaped) {
    for (const auto kind :
         {ChildProcess::ExitWatch::Kind::best, ChildProcess::ExitWatch::Kind::helperThread}) {
        SCOPED_TRACE(kind == ChildProcess::ExitWatch::Kind::best ? "best" : "helper thread");
        QString reason;
        const std::optional<ChildProcess> child =
            ChildProcess::launch(QStringLiteral("/bin/sleep"), {QStringLiteral("86400")},
                                 ChildProcess::ErrorOutput::discard, &reason);
        ASSERT_TRUE(child) << reason.toStdString();
        ::close(child->stdoutFd);
        {
            const ChildProcess::ExitWatch watch(child->pid, kind);
            EXPECT_GE(watch.fd(), 0);
            // A zero timeout only samples the descriptor: the child still sleeps, so nothing may
            // show yet.
            EXPECT_FALSE(readable(watch.fd(), 0));
            ::kill(child->pid, SIGKILL);
            EXPECT_TRUE(readable(watch.fd(), 60000));
            // Not reaped by the watch.
            siginfo_t info{};
            // WNOWAIT leaves the ended child waitable, so the reap below can still collect its
            // status. With WNOHANG, 0 also comes back when no child has ended; only si_pid tells
            // the two apart.
            EXPECT_EQ(::waitid(P_PID, id_t(child->pid), &info, WEXITED | WNOHANG | WNOWAIT), 0);
            EXPECT_EQ(info.si_pid, child->pid);
        }
        const ChildProcess::Ending ending = ChildProcess::reap(child->pid);
        // The bare signal number, 9, not the 128 + 9 = 137 a shell would report.
        EXPECT_EQ(ending.exitCode, SIGKILL);
        EXPECT_EQ(ending.signal, SIGKILL);
    }
}

} // namespace
