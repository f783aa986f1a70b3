/*
 * Puts bytes where the benchmark history lives, then checks what a load returns, what a save
 * leaves in the folder and what reaches the error log. The store finds its path through the
 * support folder, so a TemporaryHome has to be alive before url(), load() or save() is called.
 * Synchronous tests look at the folder straight after a call; background tests wait for the last
 * future asked for and then look at the file.
 */
#include "BenchmarkEngineFixture.h"

#include "core/Brand.h"
#include "support/OddFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <limits>

namespace {

using Trigger = BenchmarkRecord::Trigger;

const QByteArray kGood =
    R"~({"date":"2025-03-05T09:04:12Z","disk":1000,"id":"0F8FAD5B-D9CB-469F-A165-70867728950E",)~"
    R"~("memoryBandwidth":20000,"multiCore":50,"singleCore":10,"trigger":"manual"})~";

// Swaps each match of from, then wraps the record in an array; with no arguments the record stays
// valid. An empty to deletes text: taking out "disk":1000, with its comma leaves valid JSON that
// merely lacks a key.
QByteArray good(const QByteArray& from = {}, const QByteArray& to = {}) {
    QByteArray object = kGood;
    if (!from.isEmpty()) object.replace(from, to);
    return '[' + object + ']';
}

// ASSERT needs a void function and ends just this helper, so the caller carries on after a failed
// write. The folder is made here because it does not exist before the first save.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "<missing>";
    return file.readAll();
}

QStringList folderEntries() {
    return QDir(Brand::supportDir()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The date is today's by the local clock, not a record's. The first name of a day has no number,
// so n = 3 on 5 March 2025 gives benchmark-history.json.unreadable-2025-03-05-3.
QString asideName(int n = 1) {
    const QString stem =
        QStringLiteral("benchmark-history.json.unreadable-") + QDate::currentDate().toString(u"yyyy-MM-dd");
    return n == 1 ? stem : stem + QLatin1Char('-') + QString::number(n);
}

BenchmarkRecord record(const char* date, double disk = 1, Trigger trigger = Trigger::manual) {
    return {QUuid::createUuid(), utc(date), trigger, 1, 2, 3, disk};
}

class BenchmarkHistoryStoreTest : public ::testing::Test {
protected:
    TemporaryHome home;
    LogCapture log;
};

TEST_F(BenchmarkHistoryStoreTest, FixtureFilesLoadAllOrNothingAndUnreadableOnesAreKept) {
    struct Row {
        const char* name;
        std::optional<QByteArray> bytes; // none: no file
        qsizetype loads;
        bool setAside;
    };
    const Row rows[] = {
        {"missing", std::nullopt, 0, false},
        {"empty", QByteArray(""), 0, false},
        {"an empty array", QByteArray("[]"), 0, false},
        {"not JSON", QByteArray("benchmark history"), 0, true},
        {"invalid UTF-8", good("\"manual\"", "\"manu\xff\xfe\""), 0, true},
        {"cut off mid-record", good().chopped(1) + ",{\"date\":\"2025-03-0", 0, true},
        {"an object, not an array", kGood, 0, true},
        {"an element that is no object", QByteArray("[1]"), 0, true},
        {"a bad trigger", good("\"manual\"", "\"weekly\""), 0, true},
        {"a missing key", good("\"disk\":1000,", ""), 0, true},
        {"a score given as a string", good("\"disk\":1000", "\"disk\":\"1000\""), 0, true},
        {"a null score", good("\"disk\":1000", "\"disk\":null"), 0, true},
        {"a score of 1e400", good("\"disk\":1000", "\"disk\":1e400"), 0, true},
        {"a fractional-second date", good("09:04:12Z", "09:04:12.250Z"), 0, true},
        {"a date without a zone", good("09:04:12Z", "09:04:12"), 0, true},
        {"a blank for the T", good("T09:04", " 09:04"), 0, true},
        {"a date without seconds", good("09:04:12Z", "09:04Z"), 0, true},
        {"hour 24", good("09:04:12Z", "24:00:00Z"), 0, true},
        {"an id in braces",
         good("\"0F8FAD5B-D9CB-469F-A165-70867728950E\"", "\"{0F8FAD5B-D9CB-469F-A165-70867728950E}\""), 0,
         true},
        {"an id with a letter that is no hex digit",
         good("\"0F8FAD5B-D9CB-469F-A165-70867728950E\"", "\"0F8FAD5B-D9CB-469F-A165-70867728950G\""), 0,
         true},
        {"a date in other digits", good("2025-03-05", "\u0662025-03-05"), 0, true},
        {"an offset of 24 hours", good("09:04:12Z", "09:04:12+24:00"), 0, true},
        {"an id without hyphens",
         good("\"0F8FAD5B-D9CB-469F-A165-70867728950E\"", "\"0F8FAD5BD9CB469FA16570867728950E\""), 0, true},
        {"an extra eighth key", good("\"disk\":1000,", "\"disk\":1000,\"note\":\"hand edit\","), 1, false},
        {"a lower-case id",
         good("\"0F8FAD5B-D9CB-469F-A165-70867728950E\"", "\"0f8fad5b-d9cb-469f-a165-70867728950e\""), 1,
         false},
        {"a date with an offset", good("09:04:12Z", "10:04:12+01:00"), 1, false},
    };
    const BenchmarkRecord fresh = record("2025-03-06T08:00:00");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TemporaryHome rowHome;
        const LogCapture rowLog;
        const QString path = BenchmarkHistoryStore::url();
        if (row.bytes) writeFile(path, *row.bytes);

        const QList<BenchmarkRecord> loaded = BenchmarkHistoryStore::load();
        ASSERT_EQ(loaded.size(), row.loads);
        if (row.loads == 1) {
            EXPECT_EQ(loaded[0].id,
                      QUuid::fromString(QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E")));
            EXPECT_EQ(loaded[0].date, utc("2025-03-05T09:04:12"));
            EXPECT_EQ(loaded[0].trigger, Trigger::manual);
            EXPECT_EQ(loaded[0].disk, 1000);
        }

        // This is the moment old bytes could be lost: the save must replace the history with the
        // one new record and still leave an unreadable file under its set-aside name.
        BenchmarkHistoryStore::save({fresh});
        EXPECT_EQ(BenchmarkHistoryStore::load(), QList<BenchmarkRecord>{fresh});
        if (row.setAside) {
            EXPECT_EQ(folderEntries(), (QStringList{QStringLiteral("benchmark-history.json"), asideName()}));
            EXPECT_EQ(readFile(Brand::supportDir() + QLatin1Char('/') + asideName()), *row.bytes);
            const QStringList errors = rowLog.messages(QStringLiteral("ERROR"));
            // Two loads and a save have run by now, and together they may log one error.
            ASSERT_EQ(errors.size(), 1);
            EXPECT_TRUE(errors[0].endsWith(Brand::supportDir() + QLatin1Char('/') + asideName()))
                << errors[0].toStdString();
        } else {
            EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("benchmark-history.json")});
            EXPECT_EQ(rowLog.messages(QStringLiteral("ERROR")), QStringList());
        }
    }
}

// A FIFO at the path would hold the engine's start; a device or a huge file would fill memory.
TEST_F(BenchmarkHistoryStoreTest, OnlyARegularFileOfABoundedSizeIsRead) {
    for (const odd::Kind kind : odd::kKinds) {
        const TemporaryHome kindHome;
        const QString path = BenchmarkHistoryStore::url();
        // Joined, the two pieces form a valid one-record array, so the text handed over gives load
        // no reason to refuse it.
        odd::lay(kind, path, '[' + kGood, "]");
        // Starts non-empty, so a load that does not assign its result fails the check for an empty
        // list.
        QList<BenchmarkRecord> loaded{record("2025-01-01T00:00:00")};
        EXPECT_TRUE(odd::returnsUnaided(path, [&] { loaded = BenchmarkHistoryStore::load(); }))
            << odd::name(kind);
        EXPECT_TRUE(loaded.isEmpty()) << odd::name(kind);
    }
}

// Here save meets the unreadable file with no load before it. Each pass puts torn bytes over the
// good file of the pass before, so names 1 and 2 are taken in turn; name 3 is occupied beforehand,
// and the third torn file has to go to 4.
TEST_F(BenchmarkHistoryStoreTest, LaterUnreadableFilesOfTheDayTakeTheNextFreeName) {
    const QString path = BenchmarkHistoryStore::url();
    const QString dir = Brand::supportDir() + QLatin1Char('/');
    const QList<QByteArray> torn = {"first torn", "second torn", "third torn"};
    for (const QByteArray& bad : torn) {
        if (bad == "third torn") writeFile(dir + asideName(3), "already here");
        writeFile(path, bad);
        BenchmarkHistoryStore::save({record("2025-03-06T08:00:00")});
    }
    EXPECT_EQ(readFile(dir + asideName(1)), QByteArray("first torn"));
    EXPECT_EQ(readFile(dir + asideName(2)), QByteArray("second torn"));
    EXPECT_EQ(readFile(dir + asideName(3)), QByteArray("already here"));
    EXPECT_EQ(readFile(dir + asideName(4)), QByteArray("third torn"));
    EXPECT_EQ(BenchmarkHistoryStore::load().size(), 1);
    EXPECT_EQ(log.messages(QStringLiteral("ERROR")).size(), 3);
}

TEST_F(BenchmarkHistoryStoreTest, OneRecordsExactBytes) {
    // Each value tests one step of the writing: the lower-case id comes out upper case,
    // 10:04:12.789+01:00 becomes 09:04:12Z with the milliseconds cut and not rounded up to 13, 0.1
    // + 0.2 needs 17 digits, 50 gets no decimal point and 1e-7 takes a two-digit exponent.
    const BenchmarkRecord r{
        QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e")),
        QDateTime::fromString(QStringLiteral("2025-03-05T10:04:12.789+01:00"), Qt::ISODateWithMs),
        Trigger::scheduled,
        0.1 + 0.2,
        50,
        20'000.5,
        1e-7};
    BenchmarkHistoryStore::save({r});
    const QByteArray expected = "[\n"
                                "    {\n"
                                "        \"date\": \"2025-03-05T09:04:12Z\",\n"
                                "        \"disk\": 1e-07,\n"
                                "        \"id\": \"0F8FAD5B-D9CB-469F-A165-70867728950E\",\n"
                                "        \"memoryBandwidth\": 20000.5,\n"
                                "        \"multiCore\": 50,\n"
                                "        \"singleCore\": 0.30000000000000004,\n"
                                "        \"trigger\": \"scheduled\"\n"
                                "    }\n"
                                "]\n";
    EXPECT_EQ(readFile(BenchmarkHistoryStore::url()), expected);
    const QList<BenchmarkRecord> back = BenchmarkHistoryStore::load();
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].singleCore, 0.1 + 0.2);
    EXPECT_EQ(back[0].disk, 1e-7);
    EXPECT_EQ(back[0].id, r.id);
    EXPECT_EQ(back[0].date, utc("2025-03-05T09:04:12"));
}

// JSON cannot write infinity or NaN, so one such score calls off the whole save: no file appears
// where there was none, and an existing one keeps its bytes. The valid record in the last save has
// a new id, so writing it alone would also change the file.
TEST_F(BenchmarkHistoryStoreTest, NonFiniteScoreWritesNothing) {
    const QString path = BenchmarkHistoryStore::url();
    BenchmarkHistoryStore::save({record("2025-03-05T09:00:00", std::numeric_limits<double>::infinity())});
    EXPECT_FALSE(QFile::exists(path));

    BenchmarkHistoryStore::save({record("2025-03-05T09:00:00")});
    const QByteArray before = readFile(path);
    BenchmarkHistoryStore::save({record("2025-03-05T09:00:00"),
                                 record("2025-03-06T09:00:00", std::numeric_limits<double>::quiet_NaN())});
    EXPECT_EQ(readFile(path), before);
}

TEST_F(BenchmarkHistoryStoreTest, DateBeyondTheYear9999WritesNothing) {
    const QString path = BenchmarkHistoryStore::url();
    BenchmarkRecord last = record("2025-03-05T09:00:00");
    last.date = QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC);
    BenchmarkHistoryStore::save({last});
    const QByteArray before = readFile(path);
    EXPECT_EQ(BenchmarkHistoryStore::load(), QList<BenchmarkRecord>{last});

    BenchmarkRecord later = record("2025-03-06T09:00:00");
    later.date = QDateTime(QDate(12000, 1, 1), QTime(0, 0), Qt::UTC);
    // One date in a five-digit year stops the save for both records.
    BenchmarkHistoryStore::save({last, later});
    EXPECT_EQ(readFile(path), before);
}

// The disk scores 1 to 4 give the order saved. The sort must be stable: tieA and tieB share a
// date, and tieA comes first just because it was saved first.
TEST_F(BenchmarkHistoryStoreTest, LoadSortsByDateKeepingFileOrderForTies) {
    const BenchmarkRecord later = record("2025-03-07T09:00:00", 1);
    const BenchmarkRecord tieA = record("2025-03-05T09:00:00", 2);
    const BenchmarkRecord middle = record("2025-03-06T09:00:00", 3);
    const BenchmarkRecord tieB = record("2025-03-05T09:00:00", 4);
    BenchmarkHistoryStore::save({later, tieA, middle, tieB});
    EXPECT_EQ(BenchmarkHistoryStore::load(), (QList<BenchmarkRecord>{tieA, tieB, middle, later}));
}

// With 401 records the first in the list, i = 0, is dropped; exactly 400 are kept whole. The dates
// are equal, so the cut goes by place in the list and sorting leaves the order alone.
TEST_F(BenchmarkHistoryStoreTest, WritesTheLast400) {
    QList<BenchmarkRecord> records;
    for (int i = 0; i < 401; ++i)
        records.append(record("2025-01-01T00:00:00", i));
    BenchmarkHistoryStore::save(records);
    EXPECT_EQ(BenchmarkHistoryStore::load(), records.mid(1));
    records.removeLast();
    BenchmarkHistoryStore::save(records);
    EXPECT_EQ(BenchmarkHistoryStore::load(), records);
}

TEST_F(BenchmarkHistoryStoreTest, FolderIsMadeAndKept) {
    EXPECT_FALSE(QFileInfo::exists(Brand::supportDir()));
    BenchmarkHistoryStore::deleteFile(); // nothing there: nothing happens
    EXPECT_FALSE(QFileInfo::exists(Brand::supportDir()));

    BenchmarkHistoryStore::save({record("2025-03-05T09:00:00")});
    EXPECT_TRUE(QFile::exists(BenchmarkHistoryStore::url()));
    BenchmarkHistoryStore::deleteFile();
    EXPECT_FALSE(QFile::exists(BenchmarkHistoryStore::url()));
    EXPECT_TRUE(QFileInfo(Brand::supportDir()).isDir());
    EXPECT_EQ(log.messages(QStringLiteral("ERROR")), QStringList());
}

// Sixty jobs are queued, 61 with the closing save, and just the last future is awaited, which is
// enough if jobs run one after another in the order asked. A save running late would bring the
// file back after the closing delete. The delete round starts with the file the save round left.
TEST_F(BenchmarkHistoryStoreTest, BackgroundSavesAndDeletesLandInTheOrderAsked) {
    for (const bool endWithSave : {true, false}) {
        SCOPED_TRACE(endWithSave ? "last asked: a save" : "last asked: a delete");
        QList<BenchmarkRecord> records;
        QFuture<void> last;
        for (int i = 0; i < 30; ++i) {
            records.append(record("2025-03-05T09:00:00", i));
            BenchmarkHistoryStore::saveInBackground(records);
            last = BenchmarkHistoryStore::deleteInBackground();
        }
        if (endWithSave) last = BenchmarkHistoryStore::saveInBackground(records);
        ASSERT_TRUE(await(last));
        EXPECT_EQ(QFile::exists(BenchmarkHistoryStore::url()), endWithSave);
        if (endWithSave) {
            EXPECT_EQ(BenchmarkHistoryStore::load(), records);
        }
    }
}

// Waiting in each pass lets the next pair meet an idle worker, where its two jobs could start side
// by side. Odd i expects the file, even i expects none. From i = 1 on the pass before should have
// left the opposite state, so a pair that did nothing counts as wrong too.
TEST_F(BenchmarkHistoryStoreTest, APairAskedWhileIdleEndsAsLastAsked) {
    const QList<BenchmarkRecord> records{record("2025-03-05T09:00:00")};
    int wrong = 0;
    for (int i = 0; i < 300; ++i) {
        const bool endWithSave = i % 2 == 1;
        QFuture<void> last;
        if (endWithSave) {
            BenchmarkHistoryStore::deleteInBackground();
            last = BenchmarkHistoryStore::saveInBackground(records);
        } else {
            BenchmarkHistoryStore::saveInBackground(records);
            last = BenchmarkHistoryStore::deleteInBackground();
        }
        last.waitForFinished();
        if (QFile::exists(BenchmarkHistoryStore::url()) != endWithSave) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
}

} // namespace
