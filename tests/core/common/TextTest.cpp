// The text helpers: shell words, XML text, user-perceived characters, repaired UTF-8.
#include "core/CommandRunner.h"
#include "core/Graphemes.h"
#include "core/ShellQuote.h"
#include "core/Utf8.h"
#include "core/XmlEscape.h"

#include <gtest/gtest.h>

namespace {

TEST(ShellQuote, SingleQuotesWithInnerQuotesEscaped) {
    // Even a null string gives a pair of quotes, so the shell still sees one empty word instead of
    // no word at all.
    EXPECT_EQ(shellQuote(QString()), QStringLiteral("''"));
    EXPECT_EQ(shellQuote(QStringLiteral("plain")), QStringLiteral("'plain'"));
    // Nothing can be escaped inside single quotes, so each inner quote closes the string, adds a
    // backslashed quote and opens it again: 'it' then \' then 's'.
    EXPECT_EQ(shellQuote(QStringLiteral("it's")), QStringLiteral(R"~('it'\''s')~"));
    EXPECT_EQ(shellQuote(QStringLiteral("''")), QStringLiteral(R"~(''\'''\''')~"));
}

TEST(ShellQuote, ShellReadsBackTheSameText) {
    const QStringList texts = {
        QStringLiteral("a b  c"),          QStringLiteral("$HOME `id` $(id) \\n \\"),
        QStringLiteral("it's \"quoted\""), QStringLiteral("semi; colon | pipe & amp > redirect"),
        QStringLiteral("Grüße 東京 🇩🇪"),   QStringLiteral("*?[x]~"),
    };
    for (const QString& text : texts) {
        // With -r the shell's print leaves backslashes alone, and -- keeps a text that starts with
        // a hyphen from being read as an option. The comparison below also needs the output
        // without the line feed that print adds.
        const CommandResult r = CommandRunner::shell(QStringLiteral("print -r -- ") + shellQuote(text));
        EXPECT_EQ(r.output, text);
    }
}

TEST(CommandResult, DetailIsTheErrorTextElseTheOutput) {
    struct Case {
        const char* output;
        const char* error;
        const char* detail;
    };
    // The error text wins whenever there is one. The third member is 1 in every row, so only the
    // two texts decide the detail.
    const Case cases[] = {
        {"out", "err", "err"},
        {"out", "", "out"},
        {"", "err", "err"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const CommandResult result{QString::fromUtf8(c.output), QString::fromUtf8(c.error), 1};
        EXPECT_EQ(result.detail(), QString::fromUtf8(c.detail)) << c.output << " / " << c.error;
    }
}

TEST(XmlEscape, EscapesMarkupCharacters) {
    EXPECT_EQ(xmlEscape(QStringLiteral(R"~(a<b>&"c" 'd' é)~")),
              QStringLiteral("a&lt;b&gt;&amp;&quot;c&quot; &apos;d&apos; é"));
    // Text that already looks escaped is escaped again, so an XML reader gets back the same five
    // characters and not a lone ampersand.
    EXPECT_EQ(xmlEscape(QStringLiteral("&amp;")), QStringLiteral("&amp;amp;"));
}

TEST(Graphemes, CountAndCut) {
    // An e and a combining accent: two UTF-16 units, one user-perceived character. The family
    // below is three emoji held together by joiners, and the flag is two regional indicators; each
    // counts as one.
    const QString eAcute = QStringLiteral("e\u0301");
    const QString family = QStringLiteral("👨‍👩‍👧");
    const QString flag = QStringLiteral("🇯🇵");
    struct Case {
        QString text;
        qsizetype count;
        qsizetype cut;
        QString prefix;
    };
    // A cut past the end gives the whole text and a cut of 0 gives nothing. The family, x, flag
    // and y count as 4, so a cut at 3 must keep the whole flag and drop only the y.
    const Case cases[] = {
        {QString(), 0, 3, QString()},
        {QStringLiteral("abc"), 3, 2, QStringLiteral("ab")},
        {QStringLiteral("abc"), 3, 5, QStringLiteral("abc")},
        {QStringLiteral("a") + eAcute + QStringLiteral("b"), 3, 2, QStringLiteral("a") + eAcute},
        {family + QStringLiteral("x") + flag + QStringLiteral("y"), 4, 3,
         family + QStringLiteral("x") + flag},
        {QStringLiteral("\r\nx"), 2, 1, QStringLiteral("\r\n")},
        {QStringLiteral("abc"), 3, 0, QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(graphemeCount(c.text), c.count) << c.text.toStdString();
        EXPECT_EQ(graphemePrefix(c.text, c.cut), c.prefix) << c.text.toStdString();
    }
}

TEST(Utf8, OneReplacementPerBadSequence) {
    struct Case {
        QByteArray bytes;
        QString text;
    };
    // A truncated sequence that began well gives one replacement, while a byte that cannot
    // continue its lead starts a new one: after ED only 80 to 9F may follow, so ED A0 80 gives
    // three. Literals are split where a following letter such as b would be read as part of the
    // hex escape. The row with a NUL passes its length, 3 + 1 + 4 = 8, because a plain C string
    // would end at the NUL.
    const Case cases[] = {
        {QByteArray(), QString()},
        {QByteArray("plain"), QStringLiteral("plain")},
        {QByteArray("Gr\xc3\xbc\xc3\x9f"
                    "e \xe6\x9d\xb1 \xf0\x9f\x98\x80"),
         QStringLiteral("Grüße 東 😀")},
        {QByteArray("a\xff"
                    "b"),
         QStringLiteral("a\uFFFDb")},
        {QByteArray("a\x80\x80"
                    "b"),
         QStringLiteral("a\uFFFD\uFFFDb")}, // stray continuation bytes
        {QByteArray("a\xe2\x82"
                    "b"),
         QStringLiteral("a\uFFFDb")},                                       // truncated three-byte sequence
        {QByteArray("end\xf0\x9f\x98"), QStringLiteral("end\uFFFD")},       // truncated at the very end
        {QByteArray("\xc0\x80"), QStringLiteral("\uFFFD\uFFFD")},           // overlong form
        {QByteArray("\xed\xa0\x80"), QStringLiteral("\uFFFD\uFFFD\uFFFD")}, // encoded surrogate
        {QByteArray("\xf4\x90\x80\x80"), QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD")}, // beyond U+10FFFF
        {QByteArray("\xf5z"), QStringLiteral("\uFFFDz")},
        {QByteArray("nul\0kept", 8), QStringLiteral("nul") + QChar(0) + QStringLiteral("kept")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeUtf8Repaired(c.bytes), c.text) << c.bytes.toHex().toStdString();
}

} // namespace
