// Writes of kept files: on a full disk the old content stays whole and the failure is told;
// once space is free again the next write lands.
#include "core/Defaults.h"
#include "core/FileOps.h"

#include "support/MacSim.h"
#include "support/SimFiles.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"

#include <functional>

namespace {

using KeptWrites = MacSimTest;

// Below and above QSaveFile's 16 KiB buffer: the small one used to reach the disk only in
// commit(), whose failed flush went unreported.
TEST_F(KeptWrites, OnAFullDiskTheWriterKeepsTheOldFileAndSaysSo) {
    for (const qsizetype size : {qsizetype(100), qsizetype(64 * 1024)}) {
        SCOPED_TRACE(size);
        TemporaryHome home;
        sim::SmallDisk disk(home.file(QStringLiteral("kept")));
        ASSERT_TRUE(disk.ready());
        const QString path = disk.folder() + QStringLiteral("/file");
        const QByteArray old(3000, 'o');
        ASSERT_TRUE(FileOps::writeBytes(path, old));

        disk.fill();
        EXPECT_FALSE(FileOps::writeBytes(path, QByteArray(size, 'n')));
        EXPECT_EQ(sim::read(path), old);
        EXPECT_EQ(FileOps::entryNames(disk.folder()).size(), 2) << "the file and the filler, no leftover";

        disk.freeSpace();
        EXPECT_TRUE(FileOps::writeBytes(path, QByteArray(size, 'n')));
        EXPECT_EQ(sim::read(path), QByteArray(size, 'n'));
    }
}

TEST_F(KeptWrites, APreferenceThatAFullDiskCannotTakeLeavesTheFileAndLogsAnError) {
    TemporaryHome home;
    sim::SmallDisk disk(home.file(QStringLiteral("Library/Preferences")));
    ASSERT_TRUE(disk.ready());
    Defaults defaults = Defaults::standard();
    defaults.setStringList(QStringLiteral("tweak.favorites"), {QStringLiteral("a"), QStringLiteral("b")});
    defaults.setInt(QStringLiteral("benchmark.dailyHour"), 9);
    const QByteArray old = sim::read(defaults.filePath());
    ASSERT_FALSE(old.isEmpty());

    // A change that grows the file past what is free, and one that takes a key away.
    const std::function<void()> changes[] = {
        [&] { defaults.setString(QStringLiteral("note"), QString(5000, u'n')); },
        [&] { defaults.remove(QStringLiteral("benchmark.dailyHour")); },
    };
    disk.fill();
    for (const auto& change : changes) {
        LogCapture log;
        change();
        EXPECT_EQ(sim::read(defaults.filePath()), old);
        EXPECT_EQ(log.messages(QStringLiteral("ERROR")),
                  QStringList{QStringLiteral("Preferences not saved: ") + defaults.filePath()});
    }
    EXPECT_EQ(Defaults::standard().intValue(QStringLiteral("benchmark.dailyHour")), 9);

    disk.freeSpace();
    LogCapture log;
    for (const auto& change : changes)
        change();
    EXPECT_EQ(log.messages(QStringLiteral("ERROR")), QStringList());
    const Defaults again = Defaults::standard();
    EXPECT_EQ(again.stringValue(QStringLiteral("note")), QString(5000, u'n'));
    EXPECT_FALSE(again.contains(QStringLiteral("benchmark.dailyHour")));
    EXPECT_EQ(again.stringList(QStringLiteral("tweak.favorites")), (QStringList{"a", "b"}));
}

// Changes of the same size within one millisecond, as this disk allows: a reader never gets the
// one before.
TEST_F(KeptWrites, EveryPreferenceReadsBackAtOnce) {
    TemporaryHome home;
    Defaults defaults = Defaults::standard();
    for (int i = 0; i < 40; ++i) {
        defaults.setInt(QStringLiteral("benchmark.dailyHour"), i % 10);
        ASSERT_EQ(Defaults::standard().intValue(QStringLiteral("benchmark.dailyHour")), i % 10) << i;
    }
}

} // namespace
