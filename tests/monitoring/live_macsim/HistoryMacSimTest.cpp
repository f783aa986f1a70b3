// The benchmark history's save against what the simulated Mac may hold at its path: a full disk
// (the records already saved stay, and the log says why the new run is missing) and files that
// are no history the load would read (a link to a device is only ever laid in here).
#include "core/Brand.h"
#include "monitoring/BenchmarkHistoryStore.h"

#include "support/MacSim.h"
#include "support/OddFiles.h"
#include "support/SimFiles.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QUuid>

namespace {

using HistorySave = MacSimTest;

QList<BenchmarkRecord> records(int count) {
    QList<BenchmarkRecord> list;
    for (int i = 0; i < count; ++i)
        list << BenchmarkRecord{QUuid::createUuid(),
                                QDateTime(QDate(2025, 3, 1 + i), QTime(9, 0), Qt::UTC),
                                BenchmarkRecord::Trigger::manual,
                                1.5,
                                2.5,
                                3.5,
                                4.5};
    return list;
}

TEST_F(HistorySave, AFullDiskKeepsTheSavedRecordsAndLogsTheFailure) {
    TemporaryHome home;
    sim::SmallDisk disk(Brand::supportDir());
    ASSERT_TRUE(disk.ready());
    const QString path = BenchmarkHistoryStore::url();
    const QList<BenchmarkRecord> eleven = records(11);
    BenchmarkHistoryStore::save(eleven.first(10));
    const QByteArray old = sim::read(path);
    ASSERT_EQ(BenchmarkHistoryStore::load().size(), 10);

    disk.fill();
    {
        LogCapture log;
        BenchmarkHistoryStore::save(eleven);
        EXPECT_EQ(log.messages(QStringLiteral("ERROR")),
                  QStringList{QStringLiteral("Benchmark history not saved: ") + path});
    }
    EXPECT_EQ(sim::read(path), old);
    EXPECT_EQ(BenchmarkHistoryStore::load(), eleven.first(10));

    disk.freeSpace();
    LogCapture log;
    BenchmarkHistoryStore::save(eleven);
    EXPECT_EQ(BenchmarkHistoryStore::load(), eleven);
    EXPECT_EQ(log.messages(QStringLiteral("ERROR")), QStringList());
}

// The save takes the old file in as the load does: what the load cannot read is moved aside,
// never replaced, and never read whole into memory.
TEST_F(HistorySave, WhatTheLoadDoesNotReadIsMovedAsideFirst) {
    const QByteArray record = BenchmarkHistoryStore::encode(records(1)).value();
    const QList<BenchmarkRecord> fresh = records(2).mid(1);
    for (const odd::Kind kind : odd::kKinds) {
        SCOPED_TRACE(odd::name(kind));
        TemporaryHome home;
        const QString path = BenchmarkHistoryStore::url();
        odd::lay(kind, path, record.chopped(2), "]");
        EXPECT_TRUE(odd::returnsUnaided(path, [&] { BenchmarkHistoryStore::save(fresh); }));
        const QString aside = QStringLiteral("benchmark-history.json.unreadable-") +
                              QDate::currentDate().toString(u"yyyy-MM-dd");
        EXPECT_EQ(QDir(Brand::supportDir()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral("benchmark-history.json"), aside}));
        EXPECT_EQ(BenchmarkHistoryStore::load(), fresh);
    }
}

} // namespace
