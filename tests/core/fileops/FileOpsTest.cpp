/*
 * Exercises the file helpers on real files, folders and symbolic links beneath a temporary home:
 * listing, measuring, removing, writing, clearing leftovers and moving. The fixture lays out each
 * scene from relative names, and path() turns them into the full paths that the helpers under test
 * receive. A link counts as an entry of its own and not as a way to its target, so several scenes
 * point links at a folder outside the tree and then check that it was neither counted nor touched.
 * Expected sizes are read from the file system at run time, because a folder's own size differs
 * between file systems.
 */
#include "core/FileOps.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileOpsTest : public ::testing::Test {
protected:
    TemporaryHome home;

    QString path(const QString& relative) const { return home.file(relative); }
    // Makes missing parent folders first. The file closes when it leaves scope, so the bytes are
    // written out before a helper looks at them. A failed ASSERT here returns from this function
    // only; the calling test goes on.
    void makeFile(const QString& relative, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void makeDir(const QString& relative) { ASSERT_TRUE(QDir().mkpath(path(relative))); }
    // The target is a full path and need not exist, while the link's own place is relative to the
    // home.
    void makeLink(const QString& target, const QString& relative) {
        ASSERT_EQ(
            ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path(relative)).constData()),
            0);
    }
    // lstat measures a link itself, not what it points to. A failure gives -1, so a missing entry
    // upsets an expected sum instead of passing as an empty file.
    static qint64 ownSize(const QString& p) {
        struct stat info {};
        return ::lstat(QFile::encodeName(p).constData(), &info) == 0 ? qint64(info.st_size) : -1;
    }
    // The marker keeps a file that cannot be opened apart from one that is empty.
    QString read(const QString& relative) const {
        QFile file(path(relative));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<none>");
    }
};

TEST_F(FileOpsTest, ListsEveryNameButTheDotsAndNothingThroughALink) {
    makeFile(QStringLiteral("d/.DS_Store"), "x");
    makeFile(QStringLiteral("d/plain"), "");
    makeDir(QStringLiteral("d/org.example.A"));
    makeFile(QStringLiteral("d/Name With Space"), "");
    // Nothing is ever made at the target, so a listing that looked through links would lose this
    // name.
    makeLink(path(QStringLiteral("elsewhere")), QStringLiteral("d/dangling"));
    const QStringList names = FileOps::entryNames(path(QStringLiteral("d")));
    EXPECT_EQ(
        QSet<QString>(names.begin(), names.end()),
        (QSet<QString>{QStringLiteral(".DS_Store"), QStringLiteral("plain"), QStringLiteral("org.example.A"),
                       QStringLiteral("Name With Space"), QStringLiteral("dangling")}));
    // The set above ignores order but would also hide a name listed twice; the count catches that.
    EXPECT_EQ(names.size(), 5);

    // The link leads to a folder with five entries, so an empty answer shows that it was not
    // followed. A missing path and a plain file give an empty list as well.
    makeLink(path(QStringLiteral("d")), QStringLiteral("link-to-d"));
    EXPECT_TRUE(FileOps::entryNames(path(QStringLiteral("link-to-d"))).isEmpty());
    EXPECT_TRUE(FileOps::entryNames(path(QStringLiteral("missing"))).isEmpty());
    EXPECT_TRUE(FileOps::entryNames(path(QStringLiteral("d/plain"))).isEmpty());
}

TEST_F(FileOpsTest, SizeIsTheSumOfOwnSizesBeneathWithoutFollowingLinks) {
    // Large enough to stand out in the sum if the link to its folder were followed.
    makeFile(QStringLiteral("outside/big"), QByteArray(100000, 'b'));
    makeFile(QStringLiteral("t/a"), QByteArray(1234, 'a'));
    makeFile(QStringLiteral("t/sub/deeper/b"), QByteArray(4321, 'b'));
    makeDir(QStringLiteral("t/empty"));
    makeLink(path(QStringLiteral("outside")), QStringLiteral("t/sub/link"));
    qint64 expected = 0;
    // The folder t itself is left out, since only what lies beneath it counts. Subfolders and the
    // link add their own sizes.
    for (const char* p : {"t/a", "t/sub", "t/sub/deeper", "t/sub/deeper/b", "t/empty", "t/sub/link"})
        expected += ownSize(path(QString::fromLatin1(p)));
    EXPECT_EQ(FileOps::sizeBeneath(path(QStringLiteral("t"))), expected);
    // The two files hold 5,555 bytes; the sum must be larger because folders and the link count
    // too.
    EXPECT_GT(expected, 1234 + 4321);

    // Nothing beneath: a plain file, an empty folder, a link to a full folder, a missing path.
    for (const char* p : {"t/a", "t/empty", "t/sub/link", "missing"})
        EXPECT_EQ(FileOps::sizeBeneath(path(QString::fromLatin1(p))), 0) << p;

    // A folder that cannot be read, or read but not searched, adds its own entry only; the rest
    // is still counted.
    if (::geteuid() != 0) {
        const QByteArray deeper = QFile::encodeName(path(QStringLiteral("t/sub/deeper")));
        // Taken before the mode changes, because lstat on b fails once its folder cannot be
        // searched.
        const qint64 unreadable = ownSize(path(QStringLiteral("t/sub/deeper/b")));
        // Mode 0000 keeps the folder from being opened; 0444 lets its names be read but not their
        // sizes. Either way only b is lost from the sum. Root passes over such modes, hence the
        // check on the user above. The mode is put back each round so that the folder can be
        // reached again.
        for (mode_t mode : {0000, 0444}) {
            ASSERT_EQ(::chmod(deeper.constData(), mode), 0);
            EXPECT_EQ(FileOps::sizeBeneath(path(QStringLiteral("t"))), expected - unreadable) << mode;
            ::chmod(deeper.constData(), 0755);
        }
    }
}

// Nested folders whose paths run far past PATH_MAX, each holding a small file, laid and
// measured from descriptors alone; gives the sum of the own sizes of everything beneath `root`.
qint64 layDeepTree(const QString& root, int levels) {
    const int top = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY);
    EXPECT_GE(top, 0);
    // A name takes 22 to 24 bytes and a slash, so 300 levels make a path of more than 7,000 bytes.
    // No single call could take that, which is why each step opens the next folder relative to the
    // last.
    auto name = [](int level) { return "level-" + std::to_string(level) + "-of-a-deep-tree"; };
    // The loop closes each folder as it goes down, so it works on a copy and leaves top open for
    // the second pass.
    int dir = ::dup(top);
    for (int level = 0; level < levels && dir >= 0; ++level) {
        const int file = ::openat(dir, "notes.txt", O_CREAT | O_WRONLY, 0644);
        EXPECT_EQ(::write(file, "a line at every level\n", 22), 22);
        ::close(file);
        EXPECT_EQ(::mkdirat(dir, name(level).c_str(), 0755), 0);
        const int next = ::openat(dir, name(level).c_str(), O_RDONLY | O_DIRECTORY);
        ::close(dir);
        dir = next;
    }
    ::close(dir);
    qint64 total = 0;
    // Sizes are read in a second pass, once the tree is complete, because a folder's own size may
    // grow as entries are added. This loop takes over top and closes it on its first step.
    dir = top;
    for (int level = 0; level < levels && dir >= 0; ++level) {
        // Both entries of a level are counted from their parent, so the root's own size stays out,
        // as it does in sizeBeneath.
        for (const std::string& entry : {std::string("notes.txt"), name(level)}) {
            struct stat info {};
            EXPECT_EQ(::fstatat(dir, entry.c_str(), &info, AT_SYMLINK_NOFOLLOW), 0);
            total += info.st_size;
        }
        const int next = ::openat(dir, name(level).c_str(), O_RDONLY | O_DIRECTORY);
        ::close(dir);
        dir = next;
    }
    ::close(dir);
    return total;
}

TEST_F(FileOpsTest, ATreeFarPastPathMaxIsMeasuredWholeWithFewDescriptors) {
    const int levels = 300; // 7,500 bytes of path, under the 1,024 descriptors a Linux login has
    makeDir(QStringLiteral("deep"));
    const qint64 expected = layDeepTree(path(QStringLiteral("deep")), levels);
    // The notes alone make 22 * 300 = 6,600 bytes; the folders' own sizes must come on top.
    EXPECT_GT(expected, 22 * levels);
    {
        // A walk that held a descriptor for every level would run out after a few.
        struct rlimit before {};
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
        const auto open = std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                        std::filesystem::directory_iterator());
        struct rlimit tight = before;
        // Leaves room for only a handful of new descriptors against 300 levels. Just the soft
        // limit is lowered, so the process may raise it again without privileges.
        tight.rlim_cur = rlim_t(open + 8);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
        // The result is kept and the limit restored before anything is checked, so a failed check
        // cannot leave later code short of descriptors.
        const qint64 measured = FileOps::sizeBeneath(path(QStringLiteral("deep")));
        ::setrlimit(RLIMIT_NOFILE, &before);
        EXPECT_EQ(measured, expected);
    }
    // Runs with the old limit back, so this tests depth and not thrift with descriptors.
    EXPECT_TRUE(FileOps::removeAll(path(QStringLiteral("deep"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("deep"))));
}

TEST_F(FileOpsTest, RemovalTakesALinkNeverItsTarget) {
    makeFile(QStringLiteral("outside/keep"), "k");
    makeDir(QStringLiteral("lib"));
    makeLink(path(QStringLiteral("outside")), QStringLiteral("lib/org.evil.link"));
    makeFile(QStringLiteral("lib/org.example.Gone/x/y"), "y");
    // The link above is removed by its own name; this one is met while its folder is being
    // removed. Both must leave the outside folder alone.
    makeLink(path(QStringLiteral("outside")), QStringLiteral("lib/org.example.Gone/inner-link"));

    EXPECT_TRUE(FileOps::removeAll(path(QStringLiteral("lib/org.evil.link"))));
    EXPECT_TRUE(FileOps::removeAll(path(QStringLiteral("lib/org.example.Gone"))));
    // A path that was never there counts as removed.
    EXPECT_TRUE(FileOps::removeAll(path(QStringLiteral("lib/never-there"))));
    EXPECT_TRUE(FileOps::entryNames(path(QStringLiteral("lib"))).isEmpty());
    EXPECT_EQ(read(QStringLiteral("outside/keep")), QStringLiteral("k"));
}

TEST_F(FileOpsTest, WritesUtf8InOneStep) {
    makeDir(QStringLiteral("w"));
    EXPECT_TRUE(FileOps::writeUtf8(path(QStringLiteral("w/f")), QStringLiteral("old")));
    // The second write replaces the whole old text.
    EXPECT_TRUE(FileOps::writeUtf8(path(QStringLiteral("w/f")), QStringLiteral("Über · ✓\n")));
    EXPECT_EQ(read(QStringLiteral("w/f")), QStringLiteral("Über · ✓\n"));
    // A single name in the folder shows that no temporary file stayed behind.
    EXPECT_EQ(FileOps::entryNames(path(QStringLiteral("w"))), QStringList{QStringLiteral("f")});
    // A missing parent folder is a failure; it is not created.
    EXPECT_FALSE(FileOps::writeUtf8(path(QStringLiteral("no-such-folder/f")), QStringLiteral("x")));
}

// What a write killed midway leaves beside its file; everything else stays.
TEST_F(FileOpsTest, LeftoversOfTheOneFileGoAndNothingElse) {
    const QString agent = path(QStringLiteral("a/job.plist"));
    makeFile(QStringLiteral("a/job.plist"), "agent");
    makeFile(QStringLiteral("outside"), "target");
    // A leftover is the full file name, a dot and exactly six letters or digits, so only the first
    // two go. The others have five or seven characters, a hyphen, no dot, or another file's name.
    for (const char* name : {"job.plist.Ab3xYz", "job.plist.qwerty", "job.plist.Ab3xY", "job.plist.Ab3xYz9",
                             "job.plist.Ab-xYz", "job.plistXAb3xYz", "other.plist.Ab3xYz"})
        makeFile(QStringLiteral("a/") + QLatin1String(name), "x");
    // Folder and Linked are six letters long, so these two names fit the pattern; they stay
    // because they are not plain files.
    makeDir(QStringLiteral("a/job.plist.Folder/inner"));
    makeLink(path(QStringLiteral("outside")), QStringLiteral("a/job.plist.Linked"));

    FileOps::removeWriteLeftovers(agent);
    QStringList left = FileOps::entryNames(path(QStringLiteral("a")));
    left.sort();
    EXPECT_EQ(left, (QStringList{"job.plist", "job.plist.Ab-xYz", "job.plist.Ab3xY", "job.plist.Ab3xYz9",
                                 "job.plist.Folder", "job.plist.Linked", "job.plistXAb3xYz",
                                 "other.plist.Ab3xYz"}));
    EXPECT_EQ(read(QStringLiteral("a/job.plist")), QStringLiteral("agent"));
    EXPECT_EQ(read(QStringLiteral("outside")), QStringLiteral("target"));
    // Nothing to compare here: the call only has to return when the folder does not exist.
    FileOps::removeWriteLeftovers(path(QStringLiteral("missing/job.plist")));
}

TEST_F(FileOpsTest, MoveNeverReplaces) {
    makeFile(QStringLiteral("m/from"), "from");
    makeFile(QStringLiteral("m/taken"), "taken");
    makeDir(QStringLiteral("m/empty-dir"));
    makeFile(QStringLiteral("m/dir-from/x"), "x");

    // A refusal must leave both sides as they were, so both contents are read afterwards.
    EXPECT_FALSE(FileOps::moveNoReplace(path(QStringLiteral("m/from")), path(QStringLiteral("m/taken"))));
    EXPECT_EQ(read(QStringLiteral("m/taken")), QStringLiteral("taken"));
    EXPECT_EQ(read(QStringLiteral("m/from")), QStringLiteral("from"));
    // rename(2) would replace an empty folder; this move refuses.
    EXPECT_FALSE(
        FileOps::moveNoReplace(path(QStringLiteral("m/dir-from")), path(QStringLiteral("m/empty-dir"))));
    EXPECT_EQ(read(QStringLiteral("m/dir-from/x")), QStringLiteral("x"));
    EXPECT_FALSE(FileOps::moveNoReplace(path(QStringLiteral("m/missing")), path(QStringLiteral("m/new"))));

    EXPECT_TRUE(FileOps::moveNoReplace(path(QStringLiteral("m/from")), path(QStringLiteral("m/new"))));
    EXPECT_EQ(read(QStringLiteral("m/new")), QStringLiteral("from"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("m/from"))));
    // A folder moves with everything in it.
    EXPECT_TRUE(FileOps::moveNoReplace(path(QStringLiteral("m/dir-from")), path(QStringLiteral("m/dir-to"))));
    EXPECT_EQ(read(QStringLiteral("m/dir-to/x")), QStringLiteral("x"));
}

} // namespace
