#include "search/FeatureSearchEngine.h"
#include "RealItems.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QStringList idsOf(const QList<SearchableItem>& items) {
    QStringList ids;
    for (const SearchableItem& item : items)
        ids.append(item.id);
    return ids;
}

QList<QList<SearchableItem>> realGroups() {
    return {realPageItems(), realTweakItems(), realActionItems()};
}

} // namespace

TEST(FeatureSearchEngine, BlankQueryReturnsEveryIdInInputOrder) {
    FeatureSearchEngine engine;
    for (const auto& group : realGroups()) {
        ASSERT_FALSE(group.isEmpty());
        for (const char* query : {"", "   ", " \t\n \r\n"})
            EXPECT_EQ(engine.rank(query, group), idsOf(group)) << '"' << query << '"';
    }
    EXPECT_EQ(engine.rank("   ", {}), QStringList());
}

TEST(FeatureSearchEngine, QueryWithoutWordsReturnsNothing) {
    FeatureSearchEngine engine;
    for (const auto& group : realGroups()) {
        for (const char* query : {"?!", " — … ", "--//::", "&", "“”"})
            EXPECT_EQ(engine.rank(QString::fromUtf8(query), group), QStringList()) << query;
    }
}

TEST(FeatureSearchEngine, FindsRealItemsDespiteTyposFormsCaseAndAccents) {
    const struct {
        int group; // pages, tweaks, actions
        const char* query;
        const char* first;
    } rows[] = {
        {0, "Services", "page:Services"},
        {0, "favourites", "page:Favorites"}, // one letter too many
        {0, "PRIORITY", "page:Process Priority"},
        {1, "hosts-adblock", "tweak:hosts-adblock"},
        {1, "adblock", "tweak:hosts-adblock"},
        {1, "spotlite", "tweak:disable-spotlight"},
        {1, "batteries", "tweak:disable-powernap"}, // the gain label "Better battery"
        {2, "memry", "action:purge-memory"},
        {2, "flush dns", "action:flush-dns"},
        {2, "spotlight", "action:reindex-spotlight"},
    };
    FeatureSearchEngine engine;
    const auto groups = realGroups();
    for (const auto& r : rows) {
        const QStringList ids = engine.rank(QString::fromUtf8(r.query), groups.at(r.group));
        ASSERT_FALSE(ids.isEmpty()) << r.query;
        EXPECT_EQ(ids.first(), r.first) << r.query;
    }
}

TEST(FeatureSearchEngine, ExactTitleRanksFirst) {
    FeatureSearchEngine engine;
    const QStringList tweaks = engine.rank(QString::fromUtf8("DÍSABLE spotlight INDEXING"), realTweakItems());
    ASSERT_FALSE(tweaks.isEmpty());
    EXPECT_EQ(tweaks.first(), "tweak:disable-spotlight");

    // Ahead in the input: the same words in a longer title, and the whole title in a body. Only
    // the exact title gets the last bonus.
    const QList<SearchableItem> items = {
        {"longer", "Disable Spotlight Indexing Now", ""},
        {"mentions", "Notes", "How to disable Spotlight indexing"},
        {"exact", "Disable Spotlight Indexing", "Stops the indexer."},
    };
    EXPECT_EQ(engine.rank("disable spotlight indexing", items), (QStringList{"exact", "longer", "mentions"}));
}

TEST(FeatureSearchEngine, TheMeanCountsEveryQueryWord) {
    // "Flush DNS Cache" holds "resolver" in its body only, so no title bonus: a second word that
    // matches nothing halves the score, which falls under the threshold below 0.9.
    const struct {
        const char* query;
        bool found;
    } rows[] = {
        {"resolvers", true},       // same stem: 0.8
        {"resolver zzzz", true},   // exact, halved: 0.5
        {"resolv zzzz", true},     // prefix, halved: 0.45, just kept
        {"resolvers zzzz", false}, // stem, halved: 0.4
    };
    FeatureSearchEngine engine;
    const QList<SearchableItem> actions = realActionItems();
    for (const auto& r : rows)
        EXPECT_EQ(engine.rank(r.query, actions).contains("action:flush-dns"), r.found) << r.query;
}

TEST(FeatureSearchEngine, EqualScoresKeepInputOrder) {
    // Every tweak with the word "Disable" in its title scores the same for "disable", and they
    // lead the list ahead of those that only mention it.
    QList<SearchableItem> tweaks = realTweakItems();
    QStringList withDisable;
    for (const SearchableItem& item : std::as_const(tweaks)) {
        if (item.title.split(u' ').contains("Disable")) withDisable.append(item.id);
    }
    ASSERT_GT(withDisable.size(), 10);

    FeatureSearchEngine engine;
    EXPECT_EQ(engine.rank("disable", tweaks).mid(0, withDisable.size()), withDisable);
    std::reverse(tweaks.begin(), tweaks.end());
    std::reverse(withDisable.begin(), withDisable.end());
    EXPECT_EQ(engine.rank("disable", tweaks).mid(0, withDisable.size()), withDisable);
}

TEST(FeatureSearchEngine, CamelCaseQueryIsCutButItemTextsAreNot) {
    FeatureSearchEngine engine;
    const QList<SearchableItem> items = {
        {"words", "Appearance", "Switch between dark and light mode"},
        {"identifier", "Interface style", "AppleInterfaceStyle darkMode"},
        {"neither", "Contrast", "Increase contrast"},
    };
    // The whole query as one word also meets the identifier, and as a phrase.
    EXPECT_EQ(engine.rank("darkMode", items), (QStringList{"identifier", "words"}));
    EXPECT_EQ(engine.rank("darkMode", {items.at(0)}), QStringList{"words"});

    // Item texts are lower-cased before they are cut, so the identifier stays one token.
    const auto& doc = engine.document(items.at(1));
    EXPECT_EQ(doc.body.tokens, (QStringList{"appleinterfacestyle", "darkmode"}));
    EXPECT_EQ(doc.title.tokens, (QStringList{"interface", "style"}));
}

TEST(FeatureSearchEngine, AnIdKeepsTheTextsItWasFirstRankedWith) {
    FeatureSearchEngine engine;
    EXPECT_EQ(engine.rank("dns", {{"action:x", "Flush DNS Cache", ""}}), QStringList{"action:x"});
    const QList<SearchableItem> changed = {{"action:x", "Reduce Motion", ""}};
    EXPECT_EQ(engine.rank("dns", changed), QStringList{"action:x"});
    EXPECT_EQ(engine.rank("motion", changed), QStringList());
    // Another id with the new texts is prepared afresh.
    EXPECT_EQ(engine.rank("motion", {{"action:y", "Reduce Motion", ""}}), QStringList{"action:y"});
}

TEST(FeatureSearchEngine, TitleMatchesCountMore) {
    FeatureSearchEngine engine;
    const QList<SearchableItem> items = {
        {"body", "Network", "Shows memory pressure"},
        {"title", "Memory pressure", "Shows it"},
        {"stem", "Caches", "Frees space"},
    };
    EXPECT_EQ(engine.rank("memory", items), (QStringList{"title", "body"}));
    // The best token's stem in the title earns the bonus as well.
    EXPECT_EQ(engine.rank("cache", items), QStringList{"stem"});
}
