/*
 * Fills a small disk under the log so that one record is written only in part and the next not at
 * all, then frees space and checks that the following record starts on a line of its own.
 */
#include "core/Log.h"

#include "support/MacSim.h"
#include "support/SimFiles.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"

#include <QFileInfo>

namespace {

using LogFullDisk = MacSimTest;

TEST_F(LogFullDisk, TheRecordAfterACutOneStartsOnALineOfItsOwn) {
    sim::SmallDisk disk(QFileInfo(Log::filePath()).absolutePath(), qint64{64} * 1024);
    ASSERT_TRUE(disk.ready());
    Log::info(QStringLiteral("first"));
    Log::flush();
    ASSERT_TRUE(QFileInfo::exists(Log::filePath())) << "the log was opened before the small disk came";

    disk.fill();
    const QString cut(20000, u'c');
    Log::info(cut); // what is left of the file's last page takes part of it
    Log::error(QStringLiteral("nothing fits"));
    Log::flush();
    disk.freeSpace();
    Log::info(QStringLiteral("after"));
    Log::flush();

    const QStringList lines = QString::fromUtf8(sim::read(Log::filePath())).split(u'\n');
    // Three lines and the empty piece after the last line feed: the error record that met the full
    // disk is absent, and the cut record has been closed with a line feed.
    ASSERT_EQ(lines.size(), 4) << lines.join(u'\n').left(300).toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" [INFO] first")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral(" [INFO] cc")));
    EXPECT_LT(lines[1].size(), cut.size());
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(" [INFO] after"))) << lines[2].left(100).toStdString();
    EXPECT_EQ(lines[2].indexOf(u'['), 24) << "a timestamp, then the level";
    EXPECT_EQ(lines[3], QString());
}

} // namespace
