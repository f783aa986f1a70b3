#include "core/NumberFormat.h"
#include "support/ScopedLocale.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

struct Row {
    double value;
    int decimals;
    FixedFormat format;
    const char* expected;
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Every digit of the double nearest to 1e300.
constexpr const char* kE300 =
    "1000000000000000052504760255204420248704468581108159154915854115511802457988908195"
    "7863713750804478640437044438328838781769425232353604305756447921847867069828483872"
    "0092657580373783023379478809005936895323497079994508111903896764088007465274278014"
    "2494579258788820056842838115669472196386865459400540160";

const Row kRows[] = {
    // exact ties go to the even neighbour; values just off a tie round as their binary value
    {0.125, 2, {}, "0.12"},
    {564.5, 0, {}, "564"},
    {5.25, 1, {}, "5.2"},
    {-0.5, 0, {}, "-0"},
    {2.5, 0, {}, "2"},
    {0.375, 2, {}, "0.38"},
    {2.675, 2, {}, "2.67"},
    {99.95, 1, {}, "100.0"},
    {1.005, 2, {}, "1.00"},
    // negative zero, and negatives that round to zero, keep their sign
    {-0.0, 1, {}, "-0.0"},
    {-1e-7, 3, {}, "-0.000"},
    {1e300, 0, {}, kE300},
    {12.3456, 3, {}, "12.346"},
    {7.0, 0, {}, "7"},
    // widths wider and narrower than the text
    {3.14159, 2, {.width = 8}, "    3.14"},
    {42.25, 1, {.width = 5}, " 42.2"},
    {123456.789, 1, {.width = 3}, "123456.8"},
    {-4.5, 1, {.width = 6}, "  -4.5"},
    // the sign, on zero too
    {0.0, 0, {.sign = true}, "+0"},
    {-0.0, 0, {.sign = true}, "-0"},
    {12.5, 0, {.sign = true}, "+12"},
    {-3.75, 1, {.sign = true}, "-3.8"},
    {2.5, 1, {.sign = true, .width = 6}, "  +2.5"},
    // NaN and infinities as printf prints them
    {kNaN, 1, {}, "nan"},
    {-kNaN, 2, {}, "-nan"},
    {kInf, 0, {}, "inf"},
    {-kInf, 1, {}, "-inf"},
    {kInf, 1, {.sign = true}, "+inf"},
    {kNaN, 1, {.width = 5}, "  nan"},
};

std::string printfText(const Row& row) {
    std::string format = "%";
    if (row.format.sign) format += '+';
    if (row.format.width > 0) format += std::to_string(row.format.width);
    format += ".*f";
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format.c_str(), row.decimals, row.value);
    return buffer;
}

void expectTable() {
    for (const Row& row : kRows)
        EXPECT_EQ(formatFixed(row.value, row.decimals, row.format).toStdString(), row.expected)
            << "row with expected text " << row.expected;
}

} // namespace

TEST(NumberFormatTest, TablePrintsAsPrintfInTheCLocale) {
    ScopedLocale locale("C");
    ASSERT_TRUE(locale.ok());
    for (const Row& row : kRows)
        EXPECT_EQ(printfText(row), row.expected) << "the table's own literal disagrees with printf";
    expectTable();
}

TEST(NumberFormatTest, TableHoldsUnderAGermanLocale) {
    ZENLAR_UNDER_GERMAN_LOCALE(locale);
    // The locale really is in force: printf now writes a decimal comma.
    ASSERT_EQ(printfText({5.25, 1, {}, ""}), "5,2");
    expectTable();
}

TEST(NumberFormatTest, NegativeDecimalsCountAsNone) {
    EXPECT_EQ(formatFixed(2.71828, -3), QStringLiteral("3"));
}

TEST(NumberFormatTest, WholeNumbersSaturate) {
    constexpr qint64 top = std::numeric_limits<qint64>::max(), bottom = std::numeric_limits<qint64>::min();
    constexpr double past = 9223372036854775808.0; // 2^63
    struct Case {
        double value;
        qint64 towardZero, rounded;
    };
    const Case cases[] = {
        {0, 0, 0},
        {-0.0, 0, 0},
        {1.5, 1, 2},
        {-1.5, -1, -2},
        {2.5, 2, 3},
        {-0.4, 0, 0},
        {0.5, 0, 1},
        {99.99, 99, 100},
        {kNaN, 0, 0},
        {-kNaN, 0, 0},
        {kInf, top, top},
        {-kInf, bottom, bottom},
        {1e300, top, top},
        {-1e300, bottom, bottom},
        {past, top, top},
        {-past, bottom, bottom},
        // the largest double below 2^63 fits and is kept
        {std::nextafter(past, 0), 9223372036854774784LL, 9223372036854774784LL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wholeTowardZero(c.value), c.towardZero) << c.value;
        EXPECT_EQ(wholeRounded(c.value), c.rounded) << c.value;
    }
    // A caller may show -inf as something else; nothing else changes for it.
    EXPECT_EQ(wholeTowardZero(-kInf, 0), 0);
    EXPECT_EQ(wholeTowardZero(-1e300, 0), bottom);
    EXPECT_EQ(wholeTowardZero(kInf, 0), top);
}
