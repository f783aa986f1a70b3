/*
 * Puts the benchmark engine at chosen moments, zones, temperatures and loads, and checks whether
 * the daily run starts, waits, is given up or stays idle, and when it is next due. A table row's
 * settings go in before make(), because the engine already holds the stored attempt once it is
 * built; clock, zone and load are fixture members. Moments are given in UTC, while the hour counts
 * in the row's zone. Each table row ends by destroying the engine while its own home still exists.
 */
#include "BenchmarkEngineFixture.h"

namespace {

// With nothing, the stored attempt stays as it was unless the row clears it. Both runs and missed
// record now as the attempt, but only runs adds to the history. With waiting, a note is set and
// the attempt is left alone, so a later check can still run.
enum class Expect { nothing, runs, missed, waiting };

const QString kMissed = QStringLiteral("Missed today's run — the Mac was asleep or busy past the window.");

// Rows name just what differs from a cool, quiet machine with a daily run at 09:00 UTC. Designated
// initialisers have to follow the order of the fields, so moving a field can break the rows.
struct CheckRow {
    const char* name;
    const char* now; // UTC
    int hour = 9;
    const char* zone = "UTC";
    const char* lastAttempt = nullptr; // as stored
    int thermal = ThermalStateSource::Nominal;
    std::optional<double> load = 0.5;
    bool daily = true;
    bool running = false;
    Expect expect = Expect::nothing;
    const char* note = nullptr; // the waiting note
    bool cleared = false;       // the stored attempt is dropped
};

// What counts is the attempt's day, not its hour: one at 08:30 uses up the day though the run is
// due at 09:00. An attempt dated tomorrow blocks today's run too, while one further ahead is taken
// for a clock error: after the due time the run goes ahead, before it the stored attempt is
// dropped.
TEST_F(BenchmarkEngineTest, CheckScheduleTable) {
    // The window is four hours and takes in its end: 13:00:00 runs, 13:00:01 is missed. On 8 cores
    // a load of 4.8, or 0.6 a core, runs, and 5.0, or 0.625, waits. 5.25 is exact in binary, so
    // its tie goes to the even digit, 5.2. On 9 March New York skips from 02:00 to 03:00, so hour
    // 2 falls due at 03:00, 07:00 UTC. On 2 November 01:00 comes twice and the first, 05:00 UTC,
    // is taken. Lord Howe skips half an hour, so 02:00 becomes 02:30, 15:30 UTC.
    const CheckRow rows[] = {
        {.name = "before due", .now = "2025-03-05T08:59:00"},
        {.name = "at due", .now = "2025-03-05T09:00:00", .expect = Expect::runs},
        {.name = "four hours after due", .now = "2025-03-05T13:00:00", .expect = Expect::runs},
        {.name = "past the grace window", .now = "2025-03-05T13:00:01", .expect = Expect::missed},
        {.name = "attempted today", .now = "2025-03-05T10:00:00", .lastAttempt = "2025-03-05T08:30:00Z"},
        {.name = "attempted yesterday",
         .now = "2025-03-05T10:00:00",
         .lastAttempt = "2025-03-04T09:00:00Z",
         .expect = Expect::runs},
        // A clock set back a day would otherwise run today's again, and once more when the real
        // day returns.
        {.name = "attempted on the next day: the clock went back",
         .now = "2025-03-05T10:00:00",
         .lastAttempt = "2025-03-06T09:30:00Z"},
        {.name = "attempted two days ahead: a clock error",
         .now = "2025-03-05T10:00:00",
         .lastAttempt = "2025-03-07T09:00:00Z",
         .expect = Expect::runs},
        {.name = "a clock error before due",
         .now = "2025-03-05T08:00:00",
         .lastAttempt = "2025-03-09T09:00:00Z",
         .cleared = true},
        {.name = "warm",
         .now = "2025-03-05T10:00:00",
         .thermal = ThermalStateSource::Fair,
         .expect = Expect::waiting,
         .note = "Waiting — the Mac is warm. Will retry shortly."},
        {.name = "load 5.0 on 8 cores",
         .now = "2025-03-05T10:00:00",
         .load = 5.0,
         .expect = Expect::waiting,
         .note = "Waiting — the system is busy (load 5.0). Will retry shortly."},
        {.name = "load 5.25 rounds to even",
         .now = "2025-03-05T10:00:00",
         .load = 5.25,
         .expect = Expect::waiting,
         .note = "Waiting — the system is busy (load 5.2). Will retry shortly."},
        {.name = "load 4.8 is not busy", .now = "2025-03-05T10:00:00", .load = 4.8, .expect = Expect::runs},
        {.name = "no load sample",
         .now = "2025-03-05T10:00:00",
         .load = std::nullopt,
         .expect = Expect::runs},
        {.name = "daily off", .now = "2025-03-05T10:00:00", .daily = false},
        {.name = "a run in progress", .now = "2025-03-05T10:00:00", .running = true},
        {.name = "hour 25", .now = "2025-03-05T10:00:00", .hour = 25},
        {.name = "New York spring gap, before",
         .now = "2025-03-09T06:59:59",
         .hour = 2,
         .zone = "America/New_York"},
        {.name = "New York spring gap, due 03:00",
         .now = "2025-03-09T07:00:00",
         .hour = 2,
         .zone = "America/New_York",
         .expect = Expect::runs},
        {.name = "New York repeated hour, before",
         .now = "2025-11-02T04:59:59",
         .hour = 1,
         .zone = "America/New_York"},
        {.name = "New York repeated hour, first occurrence",
         .now = "2025-11-02T05:00:00",
         .hour = 1,
         .zone = "America/New_York",
         .expect = Expect::runs},
        {.name = "Lord Howe half-hour gap, before",
         .now = "2025-10-04T15:29:59",
         .hour = 2,
         .zone = "Australia/Lord_Howe"},
        {.name = "Lord Howe half-hour gap, due 02:30",
         .now = "2025-10-04T15:30:00",
         .hour = 2,
         .zone = "Australia/Lord_Howe",
         .expect = Expect::runs},
    };
    for (const CheckRow& row : rows) {
        SCOPED_TRACE(row.name);
        const TemporaryHome rowHome;
        const LogCapture rowLog;
        Defaults s = settings();
        s.setBool(QStringLiteral("benchmark.daily"), row.daily);
        s.setInt(QStringLiteral("benchmark.dailyHour"), row.hour);
        if (row.lastAttempt)
            s.setString(QStringLiteral("benchmark.lastAttemptDay"), QString::fromLatin1(row.lastAttempt));
        zone = QTimeZone(row.zone);
        ASSERT_TRUE(zone.isValid());
        now = utc(row.now);
        thermal.setState(row.thermal);
        load = row.load;

        BenchmarkEngine& e = make();
        // Kept as the engine read it, for comparison in the rows that must leave it alone.
        const std::optional<QDateTime> stored = BenchmarkEngineTestAccess::lastAttemptDay(e);
        EXPECT_EQ(stored.has_value(), row.lastAttempt != nullptr);
        QFuture<void> held;
        if (row.running) {
            // The manual run is held open so that the check meets a run in progress; it is let go
            // once the row's expectations are checked.
            holding = true;
            held = e.run(QStringLiteral("Baseline"), BenchmarkRecord::Trigger::manual);
        }
        const qsizetype before = e.history().size();

        ASSERT_TRUE(await(BenchmarkEngineTestAccess::checkSchedule(e)));

        const bool ran = e.history().size() > before;
        EXPECT_EQ(ran, row.expect == Expect::runs);
        if (ran) {
            EXPECT_EQ(e.history().last().trigger, BenchmarkRecord::Trigger::scheduled);
        }
        // A missed run uses up the day as well, or a later check that day would report it again.
        const bool attempted = row.expect == Expect::runs || row.expect == Expect::missed;
        EXPECT_EQ(BenchmarkEngineTestAccess::lastAttemptDay(e), attempted     ? std::optional(now)
                                                                : row.cleared ? std::nullopt
                                                                              : stored);
        if (attempted) {
            EXPECT_EQ(s.stringValue(QStringLiteral("benchmark.lastAttemptDay")),
                      QString::fromLatin1(row.now) + QLatin1Char('Z'));
        }
        // A dropped attempt has to leave the settings too, or the next engine would read it back.
        EXPECT_EQ(s.contains(QStringLiteral("benchmark.lastAttemptDay")),
                  attempted || (stored && !row.cleared));
        switch (row.expect) {
        case Expect::missed:
            EXPECT_EQ(e.scheduleNote(), kMissed);
            EXPECT_EQ(rowLog.auditLines(),
                      QStringList{QStringLiteral(
                          R"~(event=benchmark.skipped reason="outside grace window" result=skipped)~")});
            break;
        case Expect::waiting:
            EXPECT_EQ(e.scheduleNote(), QString::fromUtf8(row.note));
            EXPECT_EQ(rowLog.auditLines(), QStringList());
            break;
        case Expect::runs:
            EXPECT_EQ(e.scheduleNote(), std::nullopt);
            EXPECT_EQ(
                rowLog.auditLines(),
                QStringList{QStringLiteral("event=benchmark.run overall=565 trigger=scheduled result=ok")});
            break;
        case Expect::nothing:
            EXPECT_EQ(e.scheduleNote(), std::nullopt);
            EXPECT_EQ(rowLog.auditLines(), QStringList());
            break;
        }
        if (row.running) {
            // The holding flag goes off first, then the gate lets the run go on; it has to finish
            // before the engine is destroyed.
            holding = false;
            gate.release();
            ASSERT_TRUE(await(held));
        }
        engine.reset();
        // History saves can run in the background; one still queued could otherwise be carried out
        // after this row's home is gone.
        flushHistoryWorker();
    }
}

// Had the first check recorded an attempt, the second, five minutes later with the load down to
// 1.0, would take the day as used and the history would stay empty. The run also has to clear the
// note.
TEST_F(BenchmarkEngineTest, WaitingNoteLeavesTheAttemptForTheNextTick) {
    Defaults s = settings();
    s.setBool(QStringLiteral("benchmark.daily"), true);
    s.setInt(QStringLiteral("benchmark.dailyHour"), 9);
    load = 6.0;
    BenchmarkEngine& e = make();
    ASSERT_TRUE(await(BenchmarkEngineTestAccess::checkSchedule(e)));
    ASSERT_NE(e.scheduleNote(), std::nullopt);
    load = 1.0;
    now = now.addSecs(300);
    ASSERT_TRUE(await(BenchmarkEngineTestAccess::checkSchedule(e)));
    EXPECT_EQ(e.scheduleNote(), std::nullopt);
    EXPECT_EQ(e.history().size(), 1);
}

struct DueRow {
    const char* name;
    const char* now; // UTC
    int hour = 9;
    const char* zone = "UTC";
    bool daily = true;
    const char* lastAttempt = nullptr;
    const char* due = nullptr; // UTC; none when null
};

TEST_F(BenchmarkEngineTest, NextDueDateTable) {
    // Inside the window the due date can lie in the past: at 10:00 it is still 09:00 today, and
    // one second after 13:00 it moves to tomorrow. After an attempt on the gap day the next due
    // time is 03:00 on the 10th, 07:00 UTC, and not 02:00, which would be 06:00 UTC. Days are
    // counted in the row's zone: 23:30 UTC on the 5th is 08:30 on the 6th in Tokyo, so the next
    // run is that day's 09:00, midnight UTC.
    const DueRow rows[] = {
        {.name = "off", .now = "2025-03-05T08:00:00", .daily = false},
        {.name = "before due", .now = "2025-03-05T08:00:00", .due = "2025-03-05T09:00:00"},
        {.name = "after due, in the window", .now = "2025-03-05T10:00:00", .due = "2025-03-05T09:00:00"},
        {.name = "the window's last second", .now = "2025-03-05T13:00:00", .due = "2025-03-05T09:00:00"},
        {.name = "past the window", .now = "2025-03-05T13:00:01", .due = "2025-03-06T09:00:00"},
        {.name = "attempted today after due",
         .now = "2025-03-05T10:00:00",
         .lastAttempt = "2025-03-05T09:00:00Z",
         .due = "2025-03-06T09:00:00"},
        {.name = "attempted today before due",
         .now = "2025-03-05T08:00:00",
         .lastAttempt = "2025-03-05T07:00:00Z",
         .due = "2025-03-06T09:00:00"},
        {.name = "attempted yesterday, before due",
         .now = "2025-03-05T08:00:00",
         .lastAttempt = "2025-03-04T09:00:00Z",
         .due = "2025-03-05T09:00:00"},
        {.name = "attempted on the next day, as after the clock went back: tomorrow",
         .now = "2025-03-05T08:00:00",
         .lastAttempt = "2025-03-06T09:00:00Z",
         .due = "2025-03-06T09:00:00"},
        {.name = "attempted further ahead, a clock error: today",
         .now = "2025-03-05T08:00:00",
         .lastAttempt = "2025-03-08T09:00:00Z",
         .due = "2025-03-05T09:00:00"},
        {.name = "spring gap: 03:00 the same day",
         .now = "2025-03-09T05:00:00",
         .hour = 2,
         .zone = "America/New_York",
         .due = "2025-03-09T07:00:00"},
        {.name = "spring gap after its attempt: 03:00 the next day",
         .now = "2025-03-09T08:00:00",
         .hour = 2,
         .zone = "America/New_York",
         .lastAttempt = "2025-03-09T03:00:00-04:00",
         .due = "2025-03-10T07:00:00"},
        {.name = "repeated hour: its first occurrence",
         .now = "2025-11-02T03:00:00",
         .hour = 1,
         .zone = "America/New_York",
         .due = "2025-11-02T05:00:00"},
        {.name = "half-hour gap: 02:30",
         .now = "2025-10-04T14:00:00", // 00:30 on the 5th
         .hour = 2,
         .zone = "Australia/Lord_Howe",
         .due = "2025-10-04T15:30:00"},
        {.name = "half-hour gap one day after due: 02:30",
         .now = "2025-10-04T12:00:00", // 22:30 on the 4th, after its 02:00
         .hour = 2,
         .zone = "Australia/Lord_Howe",
         .due = "2025-10-04T15:30:00"},
        {.name = "a zone east of UTC takes its own day",
         .now = "2025-03-05T23:30:00", // 08:30 on the 6th in Tokyo
         .zone = "Asia/Tokyo",
         .due = "2025-03-06T00:00:00"},
    };
    for (const DueRow& row : rows) {
        SCOPED_TRACE(row.name);
        const TemporaryHome rowHome;
        Defaults s = settings();
        s.setBool(QStringLiteral("benchmark.daily"), row.daily);
        s.setInt(QStringLiteral("benchmark.dailyHour"), row.hour);
        if (row.lastAttempt)
            s.setString(QStringLiteral("benchmark.lastAttemptDay"), QString::fromLatin1(row.lastAttempt));
        zone = QTimeZone(row.zone);
        ASSERT_TRUE(zone.isValid());
        now = utc(row.now);
        BenchmarkEngine& e = make();
        const std::optional<QDateTime> due = e.nextDueDate();
        EXPECT_EQ(due, row.due ? std::optional(utc(row.due)) : std::nullopt);
        // The New York rows with hour 2 are also checked in local time, where the day of the gap
        // and the day after it both give 03:00.
        if (due && row.hour == 2 && QByteArray(row.zone) == "America/New_York") {
            EXPECT_EQ(due->toTimeZone(zone).time(), QTime(3, 0));
        }
        engine.reset();
    }
}

} // namespace
