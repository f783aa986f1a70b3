// The clears of whole folders: crowded, linked, missing, and holding what cannot go.

#include "DiskSim.h"

#include "core/Log.h"
#include "support/SmallDisk.h"

#include <fcntl.h>
#include <list>
#include <unistd.h>

namespace {

using FolderClear = DiskSim;

// The id finds the catalog item, and the path is relative to the home folder.
struct Folder {
    const char* id;
    const char* path;
};

// The items that clear every entry of one folder.
const Folder kFolders[] = {
    {"xcode-derived", "Library/Developer/Xcode/DerivedData"},
    {"xcode-device-support", "Library/Developer/Xcode/iOS DeviceSupport"},
    {"simulator-caches", "Library/Developer/CoreSimulator/Caches"},
    {"crash-reports", "Library/Logs/DiagnosticReports"},
};

// A folder lists its entries in no fixed order, so they are sorted before being compared.
// Dot-files are among them.
QStringList sortedEntries(const QString& dir) {
    QStringList names = FileOps::entryNames(dir);
    names.sort();
    return names;
}

// Builds the expected audit line of one clean, deriving the outcome from the exit code. The
// default "-" stands for a size before that is unknown because no scan ran.
QString auditOf(const CleanupItem& item, const QString& sizeAfter, int exit, const char* sizeBefore = "-") {
    return Log::auditLine(QStringLiteral("cleanup.clean"),
                          {{QStringLiteral("item"), item.id},
                           {QStringLiteral("sizeBefore"), QString::fromLatin1(sizeBefore)},
                           {QStringLiteral("sizeAfter"), sizeAfter},
                           {QStringLiteral("exit"), QString::number(exit)}},
                          exit == 0 ? Log::Outcome::ok : Log::Outcome::failed);
}

TEST_F(FolderClear, SixtyThousandCrashReportsGoAndDotFilesStay) {
    const QString dir = home("Library/Logs/DiagnosticReports");
    ASSERT_TRUE(QDir().mkpath(dir));
    // openat resolves each name against this open folder, which spares walking the whole path
    // sixty thousand times.
    const int fd = ::open(QFile::encodeName(dir).constData(), O_DIRECTORY | O_RDONLY);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < 60000; ++i) {
        const QByteArray name = "Preview-2026-12-17-" + QByteArray::number(i) + ".ips";
        const int file = ::openat(fd, name.constData(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(file, 0) << i;
        ::close(file);
    }
    ::close(fd);
    put("Library/Logs/DiagnosticReports/.keep", 10);
    // A name that begins like an option and holds spaces would be misread by a command that passes
    // it bare or unquoted.
    put("Library/Logs/DiagnosticReports/-rf Name With Space", 10);
    put("Library/Logs/DiagnosticReports/Retired/old.ips", 10);
    // 60000 reports, .keep, the odd name and the folder Retired make 60003; old.ips lies one level
    // down and is not counted.
    ASSERT_EQ(FileOps::entryNames(dir).size(), 60003);

    LogCapture log;
    DiskCleanupManager manager;
    ASSERT_TRUE(await(manager.clean(item("crash-reports")), 120000));
    const QStringList left = sortedEntries(dir);
    EXPECT_EQ(left.size(), 1); // not the names: a failure would print sixty thousand
    EXPECT_TRUE(left.contains(QStringLiteral(".keep")));
    EXPECT_EQ(manager.lastMessage(), QStringLiteral("Crash & Diagnostic Reports: done."));
    // The size after is taken from the manager itself, so this checks that log and manager agree,
    // not what the size is.
    EXPECT_EQ(log.auditLines(),
              QStringList{
                  auditOf(item("crash-reports"), manager.sizes().value(QStringLiteral("crash-reports")), 0)});
}

TEST_F(FolderClear, ALinkedFolderIsNeitherMeasuredNorClearedThroughTheLink) {
    for (const Folder& f : kFolders) {
        SCOPED_TRACE(f.id);
        // Starts each round with a fresh target, so that a loss in one round can't be mistaken for
        // a loss in the next.
        FileOps::removeAll(home("elsewhere"));
        put("elsewhere/project/Build/big.o", 300000);
        put("elsewhere/notes.txt", 5000);
        const QString dir = home(f.path);
        // The real folder must be gone before a link can take its name, and the parent must exist
        // for the link to be made.
        FileOps::removeAll(dir);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(dir).path()));
        ASSERT_TRUE(QFile::link(home("elsewhere"), dir));

        LogCapture log;
        DiskCleanupManager manager;
        ASSERT_TRUE(await(manager.scan()));
        // The target holds 305000 bytes, so 0B shows that the link was not followed.
        EXPECT_EQ(manager.sizes().value(QString::fromLatin1(f.id)), QStringLiteral("0B"));
        ASSERT_TRUE(await(manager.clean(item(f.id))));
        EXPECT_EQ(sortedEntries(home("elsewhere")), (QStringList{"notes.txt", "project"}));
        EXPECT_EQ(QFileInfo(home("elsewhere/project/Build/big.o")).size(), 300000);
        // The link itself stays too: the clear finds nothing to remove, reports success and leaves
        // the folder's name in place.
        EXPECT_TRUE(QFileInfo(dir).isSymLink());
        EXPECT_EQ(manager.sizes().value(QString::fromLatin1(f.id)), QStringLiteral("0B"));
        EXPECT_EQ(manager.lastMessage(), item(f.id).title + QStringLiteral(": done."));
        // Here a scan came first, so the size before is 0B rather than "-".
        EXPECT_EQ(log.auditLines(), QStringList{auditOf(item(f.id), QStringLiteral("0B"), 0, "0B")});
        FileOps::removeAll(dir);
    }
}

TEST_F(FolderClear, WhatIsLeftIsAFailureAndNothingToClearIsNot) {
    struct Case {
        const char* name;
        bool folder;         // the folder is there
        int mountPoints;     // entries that cannot go: rm empties a mount point but cannot remove it
        const char* failure; // nullptr: done
    };
    const Case cases[] = {
        {"missing", false, 0, nullptr},
        {"empty but for a dot-file", true, 0, nullptr},
        {"one mount point", true, 1, "1 entry could not be removed."},
        {"two mount points", true, 2, "2 entries could not be removed."},
    };
    for (const Folder& f : kFolders) {
        // Four folders by four cases give sixteen rounds, and each builds its folder anew.
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(f.id) + ": " + c.name);
            const QString dir = home(f.path);
            FileOps::removeAll(dir);
            // Writing the dot-file also creates the folder. In the missing case nothing is written
            // and the path stays absent.
            if (c.folder) put((std::string(f.path) + "/.DS_Store").c_str(), 10);
            // A list constructs its disks in place and never moves them. They live until the end
            // of the round, so they are still mounted while the clear runs and while the entries
            // are compared.
            std::list<sim::SmallDisk> mounted;
            // Kept in sorted order as it grows: the dot sorts before "Busy 0", and that before
            // "Busy 1", so it can be compared with sortedEntries() directly.
            QStringList left{QStringLiteral(".DS_Store")};
            for (int i = 0; i < c.mountPoints; ++i) {
                const QString busy = QStringLiteral("Busy ") + QString::number(i);
                ASSERT_TRUE(mounted.emplace_back(dir + QLatin1Char('/') + busy).ready());
                put((std::string(f.path) + "/" + busy.toStdString() + "/inside").c_str(), 1000);
                // An ordinary neighbour of the mount point, which must go even though the mount
                // point can't. One stubborn entry may not stop the clear.
                put((std::string(f.path) + "/Old " + busy.toStdString()).c_str(), 1000);
                left << busy;
            }
            const CleanupItem& it = item(f.id);
            LogCapture log;
            DiskCleanupManager manager;
            ASSERT_TRUE(await(manager.clean(it)));
            const QString size = manager.sizes().value(it.id);
            // One or two entries left give the same exit code; only the message tells the count.
            const int exit = c.failure ? 1 : 0;
            EXPECT_EQ(manager.lastMessage(),
                      c.failure ? it.title + QStringLiteral(" failed. ") + QLatin1String(c.failure)
                                : it.title + QStringLiteral(": done."));
            EXPECT_EQ(log.auditLines(), QStringList{auditOf(it, size, exit)});
            // Without a folder there are no entries to compare, and the message and audit line
            // above carry the check.
            if (c.folder) {
                EXPECT_EQ(sortedEntries(dir), left);
            }
        }
    }
}

} // namespace
