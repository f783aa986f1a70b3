#pragma once

#include "search/SearchableItem.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Ranks searchable items against a query as the user types it, forgiving typos, word forms,
// accents, case, camel-case and separated identifiers. Pure computation on the main thread: the
// prepared form of each item is made once per id and kept for the life of the engine.
class FeatureSearchEngine {
public:
    // Trigrams are compared as numbers the engine hands out on first sight, to item and query
    // trigrams alike; a sorted list of distinct numbers stands for a set.
    using TrigramSet = std::vector<quint32>;

    // The index of one normalised text: its tokens in order of first occurrence, each with its
    // stem and trigram set, and the union of those sets. The numbers that ranking reads for
    // every item lie in one store of the engine, item after item in the order they were first
    // seen, so a ranking pass reads memory front to back; the texts are read only where a
    // number matches.
    struct TokenIndex {
        quint32 begin = 0; // in the engine's store: the entries, the trigram sets, their union
        quint32 entryCount = 0;
        quint32 trigramCount = 0;
        quint32 supersetCount = 0;
        QStringList tokens;
        QStringList stems; // the stem of each token, at the same position
    };

    // The prepared form of one item.
    struct Doc {
        TokenIndex title;
        TokenIndex body;
        QString normTitle;
        QString normBody;
    };

    // One query token with what the rules compare it by.
    struct QueryToken {
        QString text;
        QString stem;
        quint32 textHash = 0;
        quint32 stemHash = 0;
        quint32 firstTrigram = 0;
        TrigramSet trigrams;
        qsizetype length = 0;
    };

    struct TokenScore {
        double score = 0;
        std::optional<QString> matched;
    };

    // Ids of the matching items, best first; every id in input order for a blank query.
    QStringList rank(const QString& query, const QList<SearchableItem>& items);

    TokenIndex buildIndex(const QString& normalizedText);
    QueryToken queryToken(const QString& token);

    // The cached form of the item's id, made from these texts on first sight. The reference
    // stays valid until the next call.
    const Doc& document(const SearchableItem& item);

    // The best grade of one query token against the title, then the body, of a document.
    TokenScore scoreQueryToken(const QueryToken& token, const Doc& doc) const;

private:
    struct TokenTrigrams {
        TrigramSet set;
        quint32 first = 0; // of the token's first three characters, or of the short token
        qsizetype length = 0;
    };
    quint32 trigramNumber(QStringView trigram);
    TokenTrigrams trigramsOf(const QString& token);

    std::vector<Doc> docs;           // in the order their ids were first seen
    QHash<QString, qsizetype> cache; // item id -> position in docs
    std::vector<quint32> store;
    QHash<quint64, quint32> shortNumbers; // texts of up to three UTF-16 units, packed
    QHash<QString, quint32> longNumbers;
};
