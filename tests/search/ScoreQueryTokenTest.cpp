#include "search/FeatureSearchEngine.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

FeatureSearchEngine::TokenScore score(const QString& query, const QString& title, const QString& body) {
    FeatureSearchEngine engine;
    const auto& doc = engine.document({QStringLiteral("item"), title, body});
    return engine.scoreQueryToken(engine.queryToken(query), doc);
}

struct Row {
    const char* query;
    const char* title;
    const char* body;
    double score;
    const char* matched; // nullptr: no match
};

void expectRows(std::initializer_list<Row> rows) {
    for (const Row& r : rows) {
        const auto result = score(r.query, QString::fromUtf8(r.title), QString::fromUtf8(r.body));
        EXPECT_DOUBLE_EQ(result.score, r.score) << r.query << " / " << r.title << " / " << r.body;
        if (r.matched)
            EXPECT_EQ(result.matched, std::optional<QString>(r.matched)) << r.query;
        else
            EXPECT_FALSE(result.matched.has_value()) << r.query;
    }
}

} // namespace

TEST(ScoreQueryToken, OneRowPerRule) {
    expectRows({
        {"dock", "", "dock", 1.0, "dock"},
        {"dock", "", "docker", 0.9, "docker"},
        {"doc", "", "docker", 0.9, "docker"},
        // Prefix credit needs three letters; one or two match whole words only.
        {"do", "", "docker", 0.0, nullptr},
        {"do", "", "do it", 1.0, "do"},
        // Same lemma, and no prefix relation.
        {"apps", "", "app", 0.8, "app"},
        {"caches", "", "cache", 0.8, "cache"},
        {"batteries", "", "battery", 0.8, "battery"},
        {"running", "", "run", 0.8, "run"},
        {"disabled", "", "disable", 0.8, "disable"},
        // One typo: a third of the smaller trigram set is shared.
        {"memry", "", "memory", 0.75, "memory"},
        // Trigram overlap of 3 in 5.
        {"blocker", "", "adblock", 0.7 * 0.6, "adblock"},
        // A swap of neighbours sharing a quarter of the trigrams, and a four-letter word whose
        // middle letters are wrong, share too little.
        {"mmeory", "", "memory", 0.0, nullptr},
        {"dsik", "", "disk", 0.0, nullptr},
        {"dosk", "", "disk", 0.0, nullptr},
        // A three-letter word gets no typo credit, only its trigram overlap; with four it counts.
        {"cat", "", "scat", 0.7, "scat"},
        {"cats", "", "scats", 0.75, "scats"},
        {"xyz", "", "memory", 0.0, nullptr},
    });
}

TEST(ScoreQueryToken, HighestScoreWinsAndTheFirstFoundAmongEquals) {
    expectRows({
        // A prefix in the title gives way to an exact word in the body.
        {"dock", "docker", "dock", 1.0, "dock"},
        // Equal scores: the title's match stays.
        {"dock", "docker", "dockyard", 0.9, "docker"},
        // Within one text the first token in reading order is met first.
        {"dock", "", "dockyard docker", 0.9, "dockyard"},
        {"apps", "", "application app", 0.8, "app"},
        // Prefix beats stem even when the stem is in the title.
        {"apps", "app", "appstore", 0.9, "appstore"},
    });
}
