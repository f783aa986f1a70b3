#pragma once

#include "search/SearchableItem.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>
#include <vector>

// Ranks searchable items against a query as the user types it, forgiving typos, word forms,
// accents, case, camel-case and separated identifiers. Pure computation on the main thread: the
// prepared form of each item is made once per id and kept for the life of the engine.
class FeatureSearchEngine {
public:
    // Trigrams are compared as numbers the engine hands out on first sight, to item and query
    // trigrams alike; a sorted list of distinct numbers stands for a set.
    using TrigramSet = std::vector<int>;

    // The index of one normalised text: its tokens, each with its stem and trigram set, and the
    // union of those sets. Laid out flat, since ranking walks thousands of them per keystroke.
    struct TokenIndex {
        // What ranking reads of every token; the texts themselves sit apart in `tokens` and
        // `stems` (same positions) and are read only where a number matches.
        struct Entry {
            quint32 tokenHash = 0;
            quint32 stemHash = 0;
            int firstTrigram = 0;     // the token's first three characters, or the short token
            quint32 trigramBegin = 0; // its trigram set, in trigramPool
            quint32 trigramCount = 0;
            quint32 length = 0;       // in user-perceived characters
        };
        std::vector<Entry> entries;   // one per token, in order of first occurrence
        QStringList tokens;
        QStringList stems;
        TrigramSet trigramPool;
        TrigramSet trigramSuperset;

        std::span<const int> trigrams(const Entry& entry) const
        {
            return {trigramPool.data() + entry.trigramBegin, entry.trigramCount};
        }
        // The position of a token, or of the first token with this stem; -1 when there is none.
        qsizetype findToken(const QString& token, quint32 hash) const;
        qsizetype findStem(const QString& stem, quint32 hash) const;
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
        int firstTrigram = 0;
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
    static TokenScore scoreQueryToken(const QueryToken& token, const Doc& doc);

private:
    int trigramNumber(const QString& trigram);
    TrigramSet trigramNumbers(const QString& token);
    int firstTrigramNumber(const QString& token);

    QHash<QString, Doc> cache;
    QHash<QString, int> numbers;
};
