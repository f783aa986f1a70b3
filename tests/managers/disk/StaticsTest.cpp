/*
 * Checks three static conversions of the cleanup manager: a size text to bytes, bytes to a display
 * text, and a command's output to a one-line summary. The tests walk tables of inputs with exact
 * expected results and print the input of a row that fails. Parsing and summarizing also get the
 * hostile texts from garbage(), where only a general property is expected. No manager object is
 * created, so the tests share no state and can run in any order.
 */
#include "managers/DiskCleanupManager.h"

#include <gtest/gtest.h>

namespace {

// Bytes no size or line should trip over: controls, a very long line, broken UTF-8.
QStringList garbage() {
    QString controls;
    for (char16_t c = 0; c < 0x20; ++c)
        controls += QChar(c);
    // The nines overflow a double before the G is reached. The byte string passes its length, 12,
    // and its "freed" survives the broken bytes around it. In the last text the hex escape ends at
    // G, which is no hex digit, leaving a lone surrogate before a plain G.
    return {controls, QString(10000, QLatin1Char('9')) + QLatin1Char('G'),
            QString::fromUtf8("\xff\xfe\xc3(\xe2\x82 freed", 12), QStringLiteral("\xd800G")};
}

TEST(DiskCleanupStatics, ParseSize) {
    struct Case {
        const char* text;
        // Empty means the text is refused, which is not the same as a size of 0.
        std::optional<double> bytes;
    };
    // Suffixes are decimal, so 512K is 512000 and not 524288. The number must fill the text up to
    // one capital suffix: spaces, a comma, an exponent, hex, inf and nan are refused, while a
    // plain minus sign is accepted.
    const Case cases[] = {
        {"1.5G", 1.5e9}, {"512K", 512000}, {"0B", 0},    {"4.0K", 4000}, {"2T", 2e12},   {"120M", 1.2e8},
        {"4.0k", {}},    {"12", {}},       {"—", {}},    {"", {}},       {"G", {}},      {"1.5 G", {}},
        {" 1.5G", {}},   {"1,5G", {}},     {"infG", {}}, {"nanG", {}},   {"0x1G", {}},   {"1.5GG", {}},
        {"1.5G\n", {}},  {".G", {}},       {"+-1K", {}}, {"3e2K", {}},   {"-1K", -1000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DiskCleanupManager::parseSize(QString::fromUtf8(c.text)), c.bytes) << c.text;
    // The long one is out of a double's range.
    for (const QString& text : garbage())
        EXPECT_EQ(DiskCleanupManager::parseSize(text), std::nullopt);
}

TEST(DiskCleanupStatics, HumanBytes) {
    struct Case {
        double bytes;
        const char* text;
    };
    // The unit is chosen before rounding: 999999999 is below 1e9 and so prints as 1000 MB, not 1.0
    // GB. Whole megabytes round to the nearest, so 499999 gives 0 and 500001 gives 1.
    const Case cases[] = {
        {999999999, "1000 MB"}, {1e9, "1.0 GB"},  {0, "0 MB"},      {2.4e9, "2.4 GB"},
        {1.25e9, "1.2 GB"},     {499999, "0 MB"}, {500001, "1 MB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DiskCleanupManager::humanBytes(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
}

TEST(DiskCleanupStatics, Summarize) {
    const QString emoji =
        QString::fromUtf8("👩‍👩‍👧"); // one user-perceived character, five code points
    // Builds a matching line of the given user-perceived length: single-unit letters up to one
    // less, then the emoji as the last character.
    auto line = [&](int characters) {
        QString text = QStringLiteral("freed ");
        while (text.size() < characters - 1)
            text += QLatin1Char('x');
        return text + emoji;
    };
    // size() counts UTF-16 units and the emoji takes eight, so this line has 127 units but 120
    // characters. A limit that counted units would wrongly refuse it.
    ASSERT_EQ(line(120).size(), 120 - 1 + emoji.size());
    struct Case {
        QString output;
        std::optional<QString> summary;
    };
    // The arrow marks are dropped wherever they stand, and the keyword matches in either case. A
    // line of 121 characters is passed over rather than cut, so a shorter matching line after it
    // is still found.
    const Case cases[] = {
        {QStringLiteral(
             "Removing: /Users/tester/Library/Caches/Homebrew/wget--1.24.5.bottle.tar.gz... (1.5MB)\n"
             "Removing: /Users/tester/Library/Caches/Homebrew/jq--1.7.1.bottle.tar.gz... (1.2GB)\n"
             "==> This operation has freed approximately 1.2GB of disk space.\n\n"),
         QStringLiteral("This operation has freed approximately 1.2GB of disk space.")},
        {QStringLiteral(
             "Deleted Containers:\nabc123\n\nDeleted Images:\nsha256:def\n\nTotal reclaimed space: 2.1GB"),
         QStringLiteral("Total reclaimed space: 2.1GB")},
        {QStringLiteral("\t  Files removed: 3 \t\n"), QStringLiteral("Files removed: 3")},
        {QStringLiteral("==> FREED ==> it"), QStringLiteral("FREED it")},
        {line(120), line(120)},
        {line(121), std::nullopt},
        {line(121) + QStringLiteral("\nalso deleted"), QStringLiteral("also deleted")},
        {QStringLiteral("qlmanage: resetting quicklook server"), std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("\n\n"), std::nullopt},
        {QStringLiteral("==> "), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DiskCleanupManager::summarize(c.output), c.summary) << c.output.toStdString();
    for (const QString& text : garbage()) {
        const std::optional<QString> summary = DiskCleanupManager::summarize(text);
        // Either outcome is accepted, but a summary may only come from the one text that holds the
        // keyword.
        if (summary) {
            EXPECT_TRUE(summary->contains(QStringLiteral("freed")));
        }
    }
}

} // namespace
