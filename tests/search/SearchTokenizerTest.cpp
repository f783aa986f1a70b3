/*
 * Pins the text rules that search builds on, with tables of inputs and expected results for the
 * SearchTokenizer functions. The results of tokens show how the steps combine: words are cut into
 * parts before they are lower-cased, or darkMode could not yield dark and mode. Trigrams, edit
 * distance and prefixes count user-perceived characters, so an emoji with a skin tone is one unit.
 */
#include "search/SearchTokenizer.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

// The whole word comes first, then each separated piece followed by its own camel-case parts. A
// run of capitals gives its last letter to the next part, so XMLParser splits into XML and Parser.
TEST(SearchTokenizer, SubwordPartsCutSeparatorsThenCamelCase) {
    const struct {
        const char* word;
        QStringList parts;
    } cases[] = {
        {"hosts-adblock", {"hosts-adblock", "hosts", "adblock"}},
        {"darkMode", {"darkMode", "dark", "Mode"}},
        {"XMLParser", {"XMLParser", "XML", "Parser"}},
        {"usesAI", {"usesAI", "uses", "AI"}},
        {"plain", {"plain"}},
        // Each separated piece is cut further; pieces without a boundary add nothing more.
        {"com.apple.DarkMode", {"com.apple.DarkMode", "com", "apple", "DarkMode", "Dark", "Mode"}},
        {"getHTTPResponse", {"getHTTPResponse", "get", "HTTP", "Response"}},
        // A single piece is not repeated, but is still cut.
        {"-fooBar", {"-fooBar", "foo", "Bar"}},
        {"a..b", {"a..b", "a", "b"}},
        {"x86_64", {"x86_64", "x86", "64"}},
        {"---", {"---"}},
        {"ABC", {"ABC"}},
        {"iOS", {"iOS", "i", "OS"}},
        // Only ASCII letters make camel-case boundaries.
        {"écranNoir", {"écranNoir", "écran", "Noir"}},
        {"écranÉtat", {"écranÉtat"}},
        // The same text may come back twice.
        {"a.a", {"a.a", "a", "a"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SearchTokenizer::subwordParts(QString::fromUtf8(c.word)), c.parts) << c.word;
}

// Duplicates are dropped after normalising: Apps, apps and APPS collapse into one token, while app
// stays because tokens are not stemmed here. The parts of a word follow it directly, before the
// next word begins.
TEST(SearchTokenizer, TokensAreDistinctNormalisedPartsInFirstOccurrenceOrder) {
    const struct {
        const char* text;
        QStringList tokens;
    } cases[] = {
        {"", {}},
        {"  -- !! ", {}},
        {"Crème Brûlée", {"creme", "brulee"}},
        {"Apps apps APPS app", {"apps", "app"}},
        {"darkMode", {"darkmode", "dark", "mode"}},
        {"com.docker", {"com", "docker"}},
        {"x86_64 foo_bar", {"x86_64", "x86", "64", "foo_bar", "foo", "bar"}},
        {"CPU & disk speed tests", {"cpu", "disk", "speed", "tests"}},
        {"usesAI privacyFocused", {"usesai", "uses", "ai", "privacyfocused", "privacy", "focused"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SearchTokenizer::tokens(QString::fromUtf8(c.text)), c.tokens) << c.text;
}

// Normalising does not cut the text, so the space in "Dark Mode" stays.
TEST(SearchTokenizer, NormaliseFoldsAccentsThenLowerCases) {
    EXPECT_EQ(SearchTokenizer::normalize("ÉCRAN Ångström Über"), "ecran angstrom uber");
    EXPECT_EQ(SearchTokenizer::normalize("Dark Mode"), "dark mode");
}

TEST(SearchTokenizer, StemSharesOneKeyAcrossWordForms) {
    const struct {
        const char* inflected;
        const char* base;
    } pairs[] = {
        {"apps", "app"},    {"caches", "cache"},     {"batteries", "battery"},
        {"running", "run"}, {"disabled", "disable"},
    };
    // The two stems are compared with each other, so the test does not depend on how the shared
    // key is spelled.
    for (const auto& p : pairs)
        EXPECT_EQ(SearchTokenizer::stem(p.inflected), SearchTokenizer::stem(p.base)) << p.inflected;
    EXPECT_NE(SearchTokenizer::stem("memory"), SearchTokenizer::stem("mode"));

    // Two characters or fewer, or anything but letters: the token itself.
    const char* unchanged[] = {"is", "os", "mp3s", "x86_64", "com.docker", "10.5", "don't"};
    for (const char* token : unchanged)
        EXPECT_EQ(SearchTokenizer::stem(token), token) << token;
}

// A token shorter than three characters yields itself, so the set is not empty for "ab" or "a".
// Repeated runs count once: "aaaa" holds aaa twice but gives one entry.
TEST(SearchTokenizer, TrigramsAreTheDistinctRunsOfThreeCharacters) {
    // Two code points, and four UTF-16 code units, that together form one character; "a" + thumb +
    // "b" is therefore a single trigram.
    const QString thumb = QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"); // one character
    const struct {
        QString token;
        QSet<QString> trigrams;
    } cases[] = {
        {"memory", {"mem", "emo", "mor", "ory"}},
        {"abc", {"abc"}},
        {"aaaa", {"aaa"}},
        {"abab", {"aba", "bab"}},
        {"ab", {"ab"}},
        {"a", {"a"}},
        {"a" + thumb + "b", {"a" + thumb + "b"}},
        {"x" + thumb, {"x" + thumb}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SearchTokenizer::trigrams(c.token), c.trigrams) << qPrintable(c.token);
}

// True means exactly one edit: an insertion, a deletion, a substitution or a swap of neighbours.
// Identical texts give false, so a caller has to test for equality separately.
TEST(SearchTokenizer, EditDistanceOne) {
    const QString thumb = QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD");
    const struct {
        QString a;
        QString b;
        bool within;
    } cases[] = {
        {"memory", "memory", false},  // identical
        {"memory", "memary", true},   // substitution
        {"memory", "meomry", true},   // adjacent swap
        {"memory", "yemorm", false},  // swap of letters that are not neighbours
        {"memory", "mmeroy", false},  // two separate swaps
        {"memory", "mexxry", false},  // two substitutions side by side
        {"memory", "xmemory", true},  // insertion at the start
        {"memory", "memxory", true},  // in the middle
        {"memory", "memoryx", true},  // at the end
        {"memxory", "memory", true},  // longer one first
        {"memory", "mxmxory", false}, // one insertion and one substitution
        {"memory", "memoryxx", false}, {"a" + thumb + "c", "abc", true}, // one character, several code units
        {"ab" + thumb, "ab", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SearchTokenizer::isWithinEditDistanceOne(c.a, c.b), c.within)
            << qPrintable(c.a) << " / " << qPrintable(c.b);
}

// A token counts as its own prefix. Comparing code units alone would wrongly accept the thumb
// without its tone.
TEST(SearchTokenizer, PrefixesEndBetweenCharacters) {
    const QString thumb = QString::fromUtf8("\xF0\x9F\x91\x8D");
    const QString tone = QString::fromUtf8("\xF0\x9F\x8F\xBD");
    const struct {
        QString token;
        QString prefix;
        bool holds;
    } cases[] = {
        {"docker", "dock", true},
        {"dock", "dock", true},
        {"dock", "docker", false},
        {"docker", "ocker", false},
        {"ok" + thumb + tone, "ok" + thumb, false}, // the tone belongs to the thumb
        {"ok" + thumb + tone + "s", "ok" + thumb + tone, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SearchTokenizer::hasPrefix(c.token, c.prefix), c.holds)
            << qPrintable(c.token) << " / " << qPrintable(c.prefix);
}
