// One instance per user and home folder: the lock, the request to come forward, the folder.
#include "app/InstanceLock.h"

#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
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

// A folder of the user's own that others may enter is closed to them and used.
TEST(InstanceLock, OpenFolderOfTheUsersOwnIsSetTo0700) {
    QTemporaryDir temporary;
    ASSERT_TRUE(QDir().mkpath(userFolder(temporary)));
    ASSERT_TRUE(QFile::setPermissions(userFolder(temporary), QFile::ReadOwner | QFile::WriteOwner |
                                                                 QFile::ExeOwner | QFile::ReadOther |
                                                                 QFile::WriteOther | QFile::ExeOther));
    InstanceLock lock(temporary.path() + QStringLiteral("/Users/alex"), temporary.path());
    EXPECT_EQ(lock.claim(), Claim::held);
    EXPECT_EQ(lock.unavailableReason(), QString());
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(userFolder(temporary)).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

// A link in the folder's place, another user's folder, or another user's file under the lock's
// name could hand the lock and the requests to someone else: the start goes on without a lock,
// says why, and puts nothing there.
TEST(InstanceLock, FolderThatIsNotTheUsersOwnIsNotUsed) {
    // The lock's name: a hash of the home path.
    QString lockName;
    constexpr uid_t stranger = 4242;
    struct Case {
        const char* name;
        // Lays the case; false when this machine cannot (another owner needs root).
        std::function<bool(const QString& folder, const QString& elsewhere)> make;
        QString reason; // after "<folder>"; <lock> stands for the lock's name
    };
    const Case cases[] = {
        {"a link",
         [](const QString& folder, const QString& elsewhere) { return QFile::link(elsewhere, folder); },
         QStringLiteral(" is a link")},
        {"a file",
         [](const QString& folder, const QString&) { return QFile(folder).open(QIODevice::WriteOnly); },
         QStringLiteral(" is not a folder")},
        {"another user's folder",
         [](const QString& folder, const QString&) {
             return QDir().mkpath(folder) &&
                    ::chown(QFile::encodeName(folder).constData(), stranger, stranger) == 0;
         },
         QStringLiteral(" belongs to another user (uid 4242)")},
        {"another user's lock file in an open folder",
         [&](const QString& folder, const QString&) {
             const QByteArray file = QFile::encodeName(folder + QLatin1Char('/') + lockName);
             return QDir().mkpath(folder) && ::chmod(QFile::encodeName(folder).constData(), 0777) == 0 &&
                    QFile(QString::fromLocal8Bit(file)).open(QIODevice::WriteOnly) &&
                    ::chown(file.constData(), stranger, stranger) == 0;
         },
         QStringLiteral("/<lock> is not a file of this user")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir temporary;
        const QString home = temporary.path() + QStringLiteral("/Users/alex");
        lockName = QString::fromLatin1(
                       QCryptographicHash::hash(home.toUtf8(), QCryptographicHash::Sha256).toHex().left(16)) +
                   QStringLiteral(".lock");
        const QString elsewhere = temporary.path() + QStringLiteral("/elsewhere");
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        QFile::setPermissions(elsewhere, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (!c.make(userFolder(temporary), elsewhere)) {
            ASSERT_NE(::getuid(), 0u) << "root can lay every case";
            continue; // giving a file away needs root
        }
        const QStringList before =
            QDir(userFolder(temporary)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
        InstanceLock lock(home, temporary.path());
        EXPECT_EQ(lock.claim(), Claim::unavailable);
        EXPECT_EQ(lock.unavailableReason(),
                  userFolder(temporary) + QString(c.reason).replace(QStringLiteral("<lock>"), lockName));
        lock.listen([] {});
        EXPECT_TRUE(QDir(elsewhere).isEmpty());
        EXPECT_EQ(QDir(userFolder(temporary)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), before);
    }
}

} // namespace
