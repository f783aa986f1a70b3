/*
 * Checks the benchmark arithmetic: work over summed time becomes a score, four part scores fold
 * into one overall figure, and a record's trigger converts to and from its text. The tests call
 * the functions directly with fixed inputs, so no benchmark runs.
 */
#include "monitoring/Bench.h"
#include "monitoring/BenchmarkRecord.h"
#include "monitoring/BenchmarkResult.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

using Bench::Span;

TEST(BenchScore, Table) {
    struct Row {
        const char* name;
        double work;
        double scale;
        std::initializer_list<Span> sections;
        bool succeeded;
        double expected;
    };
    // Spans are in nanoseconds: 30e6 units over 2 s at a scale of 1e6 give 30e6 / 2 / 1e6 = 15. A
    // zero total must give 0 instead of a division by zero, and so must a failed run that has
    // valid times.
    const Row rows[] = {
        {"no time at all", 30e6, 1e6, {{5, 5}}, true, 0},
        {"two seconds of the single-core chain", 30e6, 1e6, {{1'000, 2'000'001'000}}, true, 15},
        {"a quarter second of memory copy", 1536, 1, {{0, 250'000'000}}, true, 6144},
        {"disk: write took no time, read one second", 256, 1, {{7, 7}, {0, 1'000'000'000}}, true, 256},
        {"disk: write one second, read no time", 256, 1, {{0, 1'000'000'000}, {3, 3}}, true, 256},
        {"disk: both parts no time", 256, 1, {{7, 7}, {9, 9}}, true, 0},
        {"disk: half a second each", 256, 1, {{0, 500'000'000}, {0, 500'000'000}}, true, 256},
        {"disk failed", 256, 1, {{0, 500'000'000}, {0, 500'000'000}}, false, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Bench::score(row.work, row.scale, row.sections, row.succeeded), row.expected) << row.name;
}

TEST(BenchScore, DifferenceIsUnsigned) {
    // A clock that stepped back wraps to a huge span: a tiny score, never a negative one.
    const double s = Bench::score(256, 1, {{1, 0}});
    // The span is 2^64 - 1 ns, about 1.8e10 s, so 256 units score near 1.4e-8.
    EXPECT_GT(s, 0);
    EXPECT_LT(s, 1e-6);
}

TEST(BenchmarkScores, OverallSumsInOrder) {
    EXPECT_EQ(overallScore(10, 50, 20'000, 1'000), 565);
    // The last four values match the direct call in number and order, so both overloads must
    // agree.
    const BenchmarkResult result{1, QStringLiteral("Baseline"), 10, 50, 20'000, 1'000};
    EXPECT_EQ(overallScore(result), 565);
}

TEST(BenchmarkRecordTrigger, RawValues) {
    EXPECT_EQ(rawValue(BenchmarkRecord::Trigger::manual), QStringLiteral("manual"));
    EXPECT_EQ(rawValue(BenchmarkRecord::Trigger::scheduled), QStringLiteral("scheduled"));
    EXPECT_EQ(fromRaw<BenchmarkRecord::Trigger>(QStringLiteral("scheduled")),
              BenchmarkRecord::Trigger::scheduled);
    // Parsing is exact: a different capital or a null string gives no trigger, not a default.
    EXPECT_EQ(fromRaw<BenchmarkRecord::Trigger>(QStringLiteral("Manual")), std::nullopt);
    EXPECT_EQ(fromRaw<BenchmarkRecord::Trigger>(QString()), std::nullopt);
}

} // namespace
