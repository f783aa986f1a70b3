#pragma once

#include "search/SearchableItem.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Ranks searchable items against a query as the user types it, forgiving typos, word forms,
// accents, case, camel-case and separated identifiers. Pure computation on the main thread: the
// prepared form of each item is made once per id and kept for the life of the engine.
class FeatureSearchEngine {
public:
    // The index of one normalised text.
    struct TokenIndex {
        struct Entry {
            QString token;
            QString stem;
            QSet<QString> trigrams;
            qsizetype length = 0; // in user-perceived characters
        };
        QList<Entry> entries;          // one per token, in order of first occurrence
        QSet<QString> tokens;
        QSet<QString> stems;
        QSet<QString> trigramSuperset; // union of every token's trigrams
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
        QSet<QString> trigrams;
        qsizetype length = 0;
    };

    struct TokenScore {
        double score = 0;
        std::optional<QString> matched;
    };

    // Ids of the matching items, best first; every id in input order for a blank query.
    QStringList rank(const QString& query, const QList<SearchableItem>& items);

    static TokenIndex buildIndex(const QString& normalizedText);
    static QueryToken queryToken(const QString& token);

    // The cached form of the item's id, made from these texts on first sight. The reference
    // stays valid until the next call.
    const Doc& document(const SearchableItem& item);

    // The best grade of one query token against the title, then the body, of a document.
    static TokenScore scoreQueryToken(const QueryToken& token, const Doc& doc);

private:
    QHash<QString, Doc> cache;
};
