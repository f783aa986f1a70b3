/*
 * Checks the calculations and texts behind the benchmark panel: changes against a baseline, the
 * recent and timeline slices of the history, the run button's title and hint, the hour list, and
 * the chart axes. Small builders make results, snapshots and records holding just the values a
 * case needs, and the tests pass these to the BenchmarkLogic functions and compare mostly exact
 * strings and values. The fixture repeats the cases under a German locale, so a decimal comma or a
 * grouping dot slipping into a text such as "+12.3%" fails the comparison. Each test builds its
 * own input, so their order does not matter.
 */
#include "panels/tools/benchmark/BenchmarkLogic.h"
#include "panels/tools/PanelLocale.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

using namespace BenchmarkLogic;
using Trigger = BenchmarkRecord::Trigger;

// Metrics left out stay 0, and a metric whose baseline is 0 has no change to show. A case can
// therefore name single-core alone and expect "none" for the other three.
BenchmarkResult result(qint64 id, double singleCore, double multiCore = 0, double memory = 0,
                       double disk = 0) {
    return {id, QStringLiteral("R%1").arg(id), singleCore, multiCore, memory, disk};
}

// A record whose overall score is `overall` (all of it single-core).
BenchmarkRecord record(double overall, Trigger trigger = Trigger::manual, int day = 1) {
    // Single-core counts four times in the overall score, so record(500) stores 125 and leaves the
    // other metrics unset.
    BenchmarkRecord r;
    r.id = QUuid::createUuid();
    // UTC keeps the date independent of the machine's time zone. The day must exist in March, 1 to
    // 31, or the QDate is invalid.
    r.date = QDateTime(QDate(2025, 3, day), QTime(10, 0), QTimeZone::utc());
    r.trigger = trigger;
    r.singleCore = overall / 4;
    return r;
}

// Scores rise by one from 100, so neighbours always differ. All the records carry the same date
// because the default day is used, which leaves list position as the only sign of age: the last is
// the newest.
QList<BenchmarkRecord> records(int count) {
    QList<BenchmarkRecord> list;
    for (int i = 0; i < count; ++i)
        list << record(100 + i);
    return list;
}

// Only the results are filled in; the other snapshot fields keep their defaults, so a test that
// depends on them must set them itself.
BenchmarkSnapshot withResults(QList<BenchmarkResult> results) {
    BenchmarkSnapshot s;
    s.results = std::move(results);
    return s;
}

// Folds the optional, its text and its direction into one string, such as "-4% down", so one
// comparison covers all three and a failure prints readably.
std::string text(const std::optional<Change>& c) {
    return c ? c->text.toStdString() + (c->up ? " up" : " down") : "none";
}

class BenchmarkLogicTest : public PanelLocaleTest {};
// Supplies the parameter values; without it the TEST_P cases below would have nothing to run with.
PANEL_LOCALES(BenchmarkLogicTest);

TEST_P(BenchmarkLogicTest, GainAndMetricChangesAgainstTheBaseline) {
    struct Row {
        const char* name;
        QList<BenchmarkResult> results;
        std::string gain;
        std::array<std::string, 4> deltas; // single, multi, memory, disk
    };
    const std::string none = "none";
    // The first result is the baseline and the last is the latest. The overall gain keeps one
    // decimal while a metric's change is rounded to a whole percent: 100 to 112.34 gives "+12.3%"
    // and "+12%". No change counts as up, and a baseline of 0 gives none, as there is nothing to
    // divide by.
    const Row rows[] = {
        {"no results", {}, none, {none, none, none, none}},
        {"one result", {result(1, 100, 100, 100, 100)}, none, {none, none, none, none}},
        {"baseline scoring 0", {result(1, 0), result(2, 50)}, none, {none, none, none, none}},
        {"a rise of 12.34 %",
         {result(1, 100, 0, 0, 0), result(2, 112.34, 0, 0, 0)},
         "+12.3% overall vs baseline up",
         {"+12% up", none, none, none}},
        {"equal scores",
         {result(1, 10, 10, 10, 10), result(2, 10, 10, 10, 10)},
         "+0.0% overall vs baseline up",
         {"+0% up", "+0% up", "+0% up", "+0% up"}},
        {"a fall of 4 %",
         {result(1, 100, 100, 100, 100), result(2, 96, 96, 96, 96)},
         "-4.0% overall vs baseline down",
         {"-4% down", "-4% down", "-4% down", "-4% down"}},
        {"baseline disk of 0",
         {result(1, 10, 10, 10, 0), result(2, 11, 12, 9, 50)},
         "+17.2% overall vs baseline up",
         {"+10% up", "+20% up", "-10% down", none}},
        {"latest against the first, not the one before",
         {result(1, 100), result(2, 50), result(3, 150)},
         "+50.0% overall vs baseline up",
         {"+50% up", none, none, none}},
    };
    for (const Row& row : rows) {
        const BenchmarkSnapshot s = withResults(row.results);
        EXPECT_EQ(text(overallGain(s)), row.gain) << row.name;
        // The order must match the deltas column of the table, since the same index reads both.
        const Field fields[] = {Field::singleCore, Field::multiCore, Field::memoryBandwidth, Field::disk};
        for (int f = 0; f < 4; ++f)
            EXPECT_EQ(text(metricDelta(s, fields[f])), row.deltas[size_t(f)]) << row.name << " field " << f;
    }
    // The text is left empty because the symbol follows the direction alone.
    EXPECT_EQ(gainSymbol({QString(), true}), QStringLiteral("arrow.up.right"));
    EXPECT_EQ(gainSymbol({QString(), false}), QStringLiteral("arrow.down.right"));
    EXPECT_EQ(pillSymbol(true), QStringLiteral("arrow.up"));
    EXPECT_EQ(pillSymbol(false), QStringLiteral("arrow.down"));
}

TEST_P(BenchmarkLogicTest, MetricRowsAndValues) {
    QStringList names;
    for (const MetricRow& row : metricRows())
        names << row.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("Single-core"), QStringLiteral("Multi-core"),
                                  QStringLiteral("Memory"), QStringLiteral("Disk")}));
    const BenchmarkResult r = result(1, 1, 2, 3, 4);
    // Index 2 is Memory in the order checked above, and result() takes memory as its third metric,
    // hence 3.
    EXPECT_EQ(value(r, metricRows()[2].field), 3);
    EXPECT_EQ(metricValue(20'000.5), QStringLiteral("20000")); // ties to even, no grouping
    EXPECT_EQ(metricValue(1234.56), QStringLiteral("1235"));
}

TEST_P(BenchmarkLogicTest, RecentRowsNewestFirstEachAgainstItsPredecessor) {
    // One record: one row without a change.
    const QList<BenchmarkRecord> one = {record(500)};
    EXPECT_EQ(recentRows(one), (QList<RecentRow>{{one[0], std::nullopt}}));

    // Nine: eight rows, the eighth still against the unlisted first record.
    const QList<BenchmarkRecord> nine = records(9); // scores 100 ... 108
    // The newest record comes first, so row i holds nine[8 - i]: row 0 scores 108 and row 7 scores
    // 101.
    const QList<RecentRow> rows = recentRows(nine);
    ASSERT_EQ(rows.size(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(rows[i].record, nine[8 - i]) << i;
    // Asserted rather than expected, because the next lines dereference the optional.
    ASSERT_TRUE(rows[7].deltaPct);
    EXPECT_DOUBLE_EQ(*rows[7].deltaPct, 1.0); // 101 against 100
    EXPECT_EQ(deltaText(*rows[7].deltaPct), QStringLiteral("+1%"));
    EXPECT_EQ(deltaText(-3.4), QStringLiteral("-3%"));

    // A predecessor at 0 gives no change; a fall is shown with its sign.
    const QList<BenchmarkRecord> zero = {record(0), record(80), record(60)};
    // The rows come out as 60, 80, 0. Row 0 compares 60 with 80, giving -25%; row 1 has 0 as its
    // predecessor and so no percentage.
    const QList<RecentRow> zeroRows = recentRows(zero);
    EXPECT_EQ(zeroRows[1].deltaPct, std::nullopt);
    ASSERT_TRUE(zeroRows[0].deltaPct);
    EXPECT_EQ(deltaText(*zeroRows[0].deltaPct), QStringLiteral("-25%"));

    EXPECT_EQ(triggerSymbol(Trigger::scheduled), QStringLiteral("clock"));
    EXPECT_EQ(triggerWord(Trigger::scheduled), QStringLiteral("Scheduled"));
    EXPECT_EQ(triggerSymbol(Trigger::manual), QStringLiteral("hand.tap"));
    EXPECT_EQ(triggerWord(Trigger::manual), QStringLiteral("Manual"));
}

TEST_P(BenchmarkLogicTest, TimelineKeepsTheLastSixty) {
    // Sixty is the limit itself and passes unchanged; with sixty-one only the oldest, at index 0,
    // is dropped.
    const QList<BenchmarkRecord> sixty = records(60);
    EXPECT_EQ(timelinePoints(sixty), sixty);
    const QList<BenchmarkRecord> sixtyOne = records(61);
    EXPECT_EQ(timelinePoints(sixtyOne), sixtyOne.mid(1));
}

TEST_P(BenchmarkLogicTest, RunTitleAndHint) {
    struct Row {
        // Also the index into labels below, so a row may use 0 to 2 only.
        int results;
        bool running;
        QString title;
        bool hint;
    };
    // "Run " is put before a label unless the label already reads that way, so "Run 3" does not
    // become "Run Run 3". A run in progress overrides the title and hides the hint, which
    // otherwise shows until there are two results.
    const Row rows[] = {
        {0, false, QStringLiteral("Run Baseline"), true},
        {1, false, QStringLiteral("Run After tweaks"), true},
        {2, false, QStringLiteral("Run 3"), false},
        {0, true, QStringLiteral("Running…"), false},
        {1, true, QStringLiteral("Running…"), false},
    };
    const QString labels[] = {QStringLiteral("Baseline"), QStringLiteral("After tweaks"),
                              QStringLiteral("Run 3")};
    for (const Row& row : rows) {
        BenchmarkSnapshot s;
        for (int i = 0; i < row.results; ++i)
            s.results << result(i + 1, 10);
        s.isRunning = row.running;
        s.nextLabel = labels[row.results];
        EXPECT_EQ(runTitle(s), row.title) << row.results << (row.running ? " running" : "");
        EXPECT_EQ(showsHint(s), row.hint) << row.results << (row.running ? " running" : "");
    }
}

TEST_P(BenchmarkLogicTest, HourOptions) {
    const QStringList labels = hourLabels();
    ASSERT_EQ(labels.size(), 24);
    EXPECT_EQ(labels.first(), QStringLiteral("00:00"));
    EXPECT_EQ(labels[9], QStringLiteral("09:00"));
    EXPECT_EQ(labels.last(), QStringLiteral("23:00"));
    // An hour is its own index in the list; one outside 0 to 23 selects nothing instead of being
    // clamped or wrapped.
    EXPECT_EQ(hourIndex(0), 0);
    EXPECT_EQ(hourIndex(23), 23);
    EXPECT_EQ(hourIndex(30), std::nullopt);
    EXPECT_EQ(hourIndex(-1), std::nullopt);
}

TEST_P(BenchmarkLogicTest, WholeNumbersAndValueAxes) {
    // The fraction is cut off, unlike metricValue, which rounds: 565.9 gives 565. A small negative
    // must not leave "-0", and 1e19 lies beyond a signed 64-bit integer, so it must not be
    // narrowed to one.
    EXPECT_EQ(wholeNumber(565.9), QStringLiteral("565"));
    EXPECT_EQ(wholeNumber(0), QStringLiteral("0"));
    EXPECT_EQ(wholeNumber(-0.5), QStringLiteral("0"));
    EXPECT_EQ(wholeNumber(1e19), QStringLiteral("10000000000000000000"));

    // The values are the top of the axis, the step and the ticks. A maximum of 0 still gets a span
    // of 1, and 565 rises to 600, the next multiple of its step of 200.
    EXPECT_EQ(niceAxis(0), (ValueAxis{1, 1, {0, 1}}));
    EXPECT_EQ(niceAxis(565), (ValueAxis{600, 200, {0, 200, 400, 600}}));
    EXPECT_EQ(niceAxis(1e6), (ValueAxis{1e6, 2e5, {0, 2e5, 4e5, 6e5, 8e5, 1e6}}));
    EXPECT_EQ(tickLabel(400, 200), QStringLiteral("400"));
    EXPECT_EQ(tickLabel(1e6, 2e5), QStringLiteral("1000000"));
    // The decimals follow the step: 0.25 needs two, while the whole steps above print none, and no
    // exponent even at a million.
    EXPECT_EQ(tickLabel(0.75, 0.25), QStringLiteral("0.75"));
}

TEST_P(BenchmarkLogicTest, DateMarks) {
    const QTimeZone berlin("Europe/Berlin");
    const auto at = [&](int month, int day, int hour) {
        return QDateTime(QDate(2025, month, day), QTime(hour, 0), berlin);
    };

    // One record: padded by 12 hours each side, marked at its local midnight.
    const DateAxis single = dateAxis(at(3, 5, 10), at(3, 5, 10), berlin);
    // 10:00 less 12 hours is 22:00 the day before, and plus 12 is 22:00 the same day. The only
    // midnight between them is that of 5 March.
    EXPECT_EQ(single.from, at(3, 4, 22));
    EXPECT_EQ(single.to, at(3, 5, 22));
    EXPECT_EQ(single.marks, QList<QDateTime>{at(3, 5, 0)});

    // Nineteen days: about four marks, at local midnights, evenly spaced, inside the span.
    const DateAxis days = dateAxis(at(3, 1, 9), at(3, 20, 18), berlin);
    // A span of more than one moment is not padded: it starts at the first record.
    EXPECT_EQ(days.from, at(3, 1, 9));
    ASSERT_GE(days.marks.size(), 3);
    ASSERT_LE(days.marks.size(), 5);
    for (const QDateTime& mark : days.marks) {
        EXPECT_EQ(mark.toTimeZone(berlin).time(), QTime(0, 0));
        EXPECT_TRUE(mark >= days.from && mark <= days.to);
    }
    // daysTo counts calendar dates, not hours, so the spacing is compared in whole days.
    for (qsizetype i = 1; i < days.marks.size(); ++i)
        EXPECT_EQ(days.marks[i - 1].daysTo(days.marks[i]), days.marks[0].daysTo(days.marks[1]));

    // Two years: firsts of months.
    const DateAxis years = dateAxis(at(1, 10, 0), QDateTime(QDate(2027, 1, 10), QTime(0, 0), berlin), berlin);
    // The count is checked as a range, so the choice of month step may change as long as three to
    // five marks remain.
    ASSERT_GE(years.marks.size(), 3);
    ASSERT_LE(years.marks.size(), 5);
    // The day is read in Berlin time, because a local midnight on the first still falls on the
    // previous day in UTC.
    for (const QDateTime& mark : years.marks)
        EXPECT_EQ(mark.toTimeZone(berlin).date().day(), 1);
}

} // namespace
