#include "core/ToolText.h"

#include <QString>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

namespace {

struct Row {
    const char* text;
    std::optional<qint64> integer32; // checked as a qint32
    std::optional<qint64> integer64;
    std::optional<double> decimal;
};

// Every form a tool's field may take. Rows marked "was" read otherwise in one of the readers
// these replace; the one notation for all of them is the plain one these tools print.
const Row kRows[] = {
    {"12", 12, 12, 12.0},
    {"007", 7, 7, 7.0},
    {"0", 0, 0, 0.0},
    {"+12", 12, 12, 12.0},
    {"-5", -5, -5, -5.0},
    {"-0", 0, 0, -0.0},
    {"+-1", {}, {}, {}}, // was -1 as a services decimal and as a size ("+-1K", -1000 bytes)
    {"-+1", {}, {}, {}},
    {"--1", {}, {}, {}},
    {"++1", {}, {}, {}},
    {"+", {}, {}, {}},
    {"-", {}, {}, {}},
    {"", {}, {}, {}},
    {" 12", {}, {}, {}},
    {"12 ", {}, {}, {}},
    {"\t12", {}, {}, {}},
    {"1 2", {}, {}, {}},
    {"3e2", {}, {}, {}}, // was 300 as a services decimal, a size ("3e2K") and a time piece
    {"1E3", {}, {}, {}},
    {"1e-3", {}, {}, {}},
    {"1.5", {}, {}, 1.5},
    {"+3.25", {}, {}, 3.25},
    {"-0.5", {}, {}, -0.5},
    {".5", {}, {}, 0.5},
    {"5.", {}, {}, 5.0},
    {".", {}, {}, {}},
    {"-.", {}, {}, {}},
    {"1.2.3", {}, {}, {}},
    {"1,5", {}, {}, {}},
    {"1.000,5", {}, {}, {}},
    {"0x10", {}, {}, {}},
    {"ff", {}, {}, {}},
    {"inf", {}, {}, {}},
    {"-infinity", {}, {}, {}},
    {"nan", {}, {}, {}},
    {"12x", {}, {}, {}},
    {"1.0%", {}, {}, {}},
    {"١٢", {}, {}, {}},   // digits of another script
    {"１２", {}, {}, {}}, // full-width digits
    {"2147483647", 2147483647, 2147483647, 2147483647.0},
    {"2147483648", {}, 2147483648LL, 2147483648.0},
    {"-2147483648", -2147483648LL, -2147483648LL, -2147483648.0},
    {"-2147483649", {}, -2147483649LL, -2147483649.0},
    {"9223372036854775807", {}, 9223372036854775807LL, 9223372036854775807.0},
    {"9223372036854775808", {}, {}, 9223372036854775808.0},
    {"-9223372036854775808", {}, std::numeric_limits<qint64>::min(), -9223372036854775808.0},
    {"-9223372036854775809", {}, {}, -9223372036854775809.0},
};

TEST(ToolText, EveryNumberForm) {
    for (const Row& row : kRows) {
        const QString text = QString::fromUtf8(row.text);
        const std::optional<qint32> small = ToolText::integer32(text);
        EXPECT_EQ(small ? std::optional<qint64>(*small) : std::nullopt, row.integer32) << row.text;
        EXPECT_EQ(ToolText::integer64(text), row.integer64) << row.text;
        const std::optional<double> decimal = ToolText::decimal(text);
        EXPECT_EQ(decimal, row.decimal) << row.text;
        if (decimal) {
            EXPECT_EQ(std::signbit(*decimal), std::signbit(*row.decimal)) << row.text;
        }
    }
    // Past a double's range is no reading, never an infinity; many digits within it still read.
    EXPECT_EQ(ToolText::decimal(QString(400, QLatin1Char('9'))), std::nullopt);
    EXPECT_DOUBLE_EQ(ToolText::decimal(QString(70, QLatin1Char('1'))).value_or(0), 1.1111111111111111e69);
    EXPECT_EQ(ToolText::integer64(QString(70, QLatin1Char('0')) + QStringLiteral("42")), 42);
}

TEST(ToolText, TrimLinesAndFields) {
    EXPECT_EQ(ToolText::trimmed(u" \t a b \t "), u"a b");
    EXPECT_EQ(ToolText::trimmed(u"\na\r"), u"\na\r"); // only blanks and tabs go
    EXPECT_EQ(ToolText::trimmed(u" \t "), u"");

    const QList<QStringView> lines = ToolText::lines(u"\none\n\n two \n");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], u"one");
    EXPECT_EQ(lines[1], u" two ");

    const QStringView line = u"  a\tb   c\t ";
    EXPECT_EQ(ToolText::fields(line), (QList<QStringView>{u"a\tb", u"c\t"}));
    EXPECT_EQ(ToolText::fields(line, true), (QList<QStringView>{u"a", u"b", u"c"}));
    EXPECT_TRUE(ToolText::fields(u"   ").isEmpty());
}

} // namespace
