// One instance per user and home folder: the lock, the request to come forward, the folder.
#include "app/InstanceLock.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Claim = InstanceLock::Claim;

QString userFolder(const QTemporaryDir& temporary) {
    return temporary.path() + QStringLiteral("/zenlar-") + QString::number(::getuid());
}

struct LaterStart {
    Claim claim;
    bool asked;
};

// What a start in another process finds, and whether its request was taken: the lock is the
// process's own, so only another process can meet it.
LaterStart laterStart(const QString& home, const QString& temporaryFolder) {
    const pid_t child = ::fork();
    if (child == 0) {
        InstanceLock lock(home, temporaryFolder);
        const Claim claim = lock.claim();
        const bool asked = claim == Claim::another && lock.askToFront();
        ::_exit(int(claim) * 2 + (asked ? 1 : 0));
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    if (!WIFEXITED(status)) return {Claim::unavailable, false};
    return {Claim(WEXITSTATUS(status) / 2), WEXITSTATUS(status) % 2 == 1};
}

TEST(InstanceLock, OneHolderPerHomeWhoseRequestsReachItAndAReleasedLockIsTakenAgain) {
    QTemporaryDir temporary;
    const QString home = temporary.path() + QStringLiteral("/Users/alex");
    auto holder = std::make_unique<InstanceLock>(home, temporary.path());
    ASSERT_EQ(holder->claim(), Claim::held);
    LaterStart later = laterStart(home, temporary.path());
    EXPECT_EQ(later.claim, Claim::another);
    EXPECT_FALSE(later.asked) << "nobody listens yet";
    EXPECT_EQ(laterStart(temporary.path() + QStringLiteral("/Users/sam"), temporary.path()).claim,
              Claim::held)
        << "another home folder is never blocked";

    int requests = 0;
    holder->listen([&requests] { ++requests; });
    later = laterStart(home, temporary.path());
    EXPECT_EQ(later.claim, Claim::another);
    EXPECT_TRUE(later.asked);
    EXPECT_TRUE(awaitCondition([&] { return requests == 1; }));

    // Its holder gone (the kernel drops a killed process's lock alike), the lock is free again
    // and the socket it left is replaced.
    holder.reset();
    InstanceLock next(home, temporary.path());
    ASSERT_EQ(next.claim(), Claim::held);
    next.listen([&requests] { ++requests; });
    later = laterStart(home, temporary.path());
    EXPECT_EQ(later.claim, Claim::another);
    EXPECT_TRUE(later.asked);
    EXPECT_TRUE(awaitCondition([&] { return requests == 2; }));

    const QFileInfo folder(userFolder(temporary));
    EXPECT_TRUE(folder.isDir());
    EXPECT_FALSE(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                         QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
}

// A folder the user does not solely own, or a link in its place, could hand the lock and the
// requests to someone else: the start goes on without a lock and puts nothing there.
TEST(InstanceLock, FolderThatIsNotTheUsersOwnIsNotUsed) {
    struct Case {
        const char* name;
        void (*make)(const QString& folder, const QString& elsewhere);
    };
    const Case cases[] = {
        {"open to others",
         [](const QString& folder, const QString&) {
             QDir().mkpath(folder);
             QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ReadOther | QFile::ExeOther);
         }},
        {"a link", [](const QString& folder, const QString& elsewhere) { QFile::link(elsewhere, folder); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir temporary;
        const QString elsewhere = temporary.path() + QStringLiteral("/elsewhere");
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        QFile::setPermissions(elsewhere, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        c.make(userFolder(temporary), elsewhere);
        InstanceLock lock(temporary.path() + QStringLiteral("/Users/alex"), temporary.path());
        EXPECT_EQ(lock.claim(), Claim::unavailable);
        lock.listen([] {});
        EXPECT_TRUE(QDir(elsewhere).isEmpty());
        EXPECT_TRUE(QDir(userFolder(temporary)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }
}

} // namespace
