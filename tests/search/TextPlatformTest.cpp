/*
 * Checks the language services for text: word segmentation, accent folding, user-perceived
 * characters, letters and lemmas. The tests reach the shared TextPlatform::system() through text()
 * and compare its answers with fixed tables, except for lemmas, which are compared with one
 * another.
 */
#include "platform/TextPlatform.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {
const TextPlatform& text() {
    return TextPlatform::system();
}
} // namespace

// Words keep their case. An underscore, the point in 10.5 and the apostrophe in don't stay inside
// a word, while a hyphen, a slash and the dot in com.docker end one.
TEST(TextPlatform, WordsAreTheSegmentsHoldingALetterOrDigit) {
    const struct {
        const char* text;
        QStringList words;
    } cases[] = {
        {"hosts-adblock", {"hosts", "adblock"}},
        {"com.docker", {"com", "docker"}},
        {"foo_bar", {"foo_bar"}},
        {"darkMode", {"darkMode"}},
        {"a/b", {"a", "b"}},
        {"CPU & disk speed tests", {"CPU", "disk", "speed", "tests"}},
        {"jobs — MySQL, PHP. Stop", {"jobs", "MySQL", "PHP", "Stop"}},
        {"x86_64 10.5 don't", {"x86_64", "10.5", "don't"}},
        {"!!! ... — &", {}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text().words(QString::fromUtf8(c.text)), c.words) << c.text;
}

TEST(TextPlatform, FoldingDropsAccentsAndKeepsEverythingElse) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Écran Über Ñandú", "Ecran Uber Nandu"},
        {"e\xCC\x81t\xC3\xA9", "ete"}, // decomposed and composed accents alike
        {"한국어", "한국어"},          // decomposes into jamo, recomposed afterwards
        {"straße øre", "straße øre"},  // no accent to drop
        {"Plain ASCII", "Plain ASCII"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text().foldDiacritics(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(TextPlatform, CharactersAreUserPerceived) {
    const struct {
        const char* in;
        QStringList chars;
    } cases[] = {
        {"abc", {"a", "b", "c"}},
        {"a\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"
         "b",
         {"a", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", "b"}},
        {"e\xCC\x81x", {"e\xCC\x81", "x"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        const QString in = QString::fromUtf8(c.in);
        EXPECT_EQ(text().characters(in), c.chars) << c.in;
        // The count must agree with the list: the emoji row has three characters although its
        // string holds six UTF-16 code units.
        EXPECT_EQ(text().characterCount(in), c.chars.size()) << c.in;
    }
}

TEST(TextPlatform, LettersAndLemmas) {
    EXPECT_TRUE(text().isLetter(U'a'));
    EXPECT_TRUE(text().isLetter(U'é'));
    EXPECT_TRUE(text().isLetter(U'語'));
    EXPECT_FALSE(text().isLetter(U'3'));
    EXPECT_FALSE(text().isLetter(U'-'));
    EXPECT_FALSE(text().isLetter(U'\U0001F44D'));

    EXPECT_EQ(text().lemma("Running"), text().lemma("run"));
    EXPECT_EQ(text().lemma("running"), text().lemma("runs"));
    // Without this check, lemmas that came back empty for each form would pass the two comparisons
    // above.
    EXPECT_FALSE(text().lemma("running").isEmpty());
    EXPECT_TRUE(text().lemma("").isEmpty());
}
