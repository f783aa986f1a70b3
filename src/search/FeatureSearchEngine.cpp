/*
 * Grades every query token against an item's title and body, averages the grades, adds bonuses and
 * keeps the items that reach a threshold. rank() prepares the query, then fetches each item's
 * prepared form through document(), which builds it on first sight and appends its numbers to one
 * shared store. IndexView reads that store through raw pointers, so a view must be made after
 * document() and dropped before the store can grow again. Query and item trigrams can be compared
 * only because both get their numbers from the same engine.
 */
#include "search/FeatureSearchEngine.h"

#include "search/SearchTokenizer.h"

#include <algorithm>
#include <array>
#include <limits>
#include <span>

namespace {

// The order of these grades matters: scoreAgainst() skips a rule when the running score already
// equals or exceeds what that rule can give. The trigram rule yields at most 0.7, just below the
// typo grade.
constexpr double exactScore = 1.0;
constexpr double prefixScore = 0.9;
constexpr double stemScore = 0.8;
constexpr double typoScore = 0.75;
constexpr double trigramWeight = 0.7;
constexpr double titleBonus = 1.15;
constexpr double phraseBonus = 0.2;
constexpr double exactTitleBonus = 0.5;
// Compared with the average after bonuses. With two query tokens, one exact hit and one miss give
// 0.5 and pass; with three tokens, one exact hit gives 0.33, and even the title factor lifts it
// only to 0.38.
constexpr double threshold = 0.45;

using TokenIndex = FeatureSearchEngine::TokenIndex;
using QueryToken = FeatureSearchEngine::QueryToken;
using Numbers = std::span<const quint32>;

// What the store holds of each token, one column per field (a rule that needs one field reads
// only its column), in this order.
enum EntryField : quint32 {
    // These values index the columns in buildIndex() and in the store. entryFields is their count,
    // so a new field goes before it and needs a column filled for each token.
    tokenHashField,
    stemHashField,
    firstTrigramField, // the token's first three characters, or the short token itself
    trigramBeginField, // its trigram set, counted from the start of the index's sets
    trigramCountField,
    lengthField, // in user-perceived characters
    entryFields
};

// The fixed seed gives equal texts equal hashes throughout the process. Cutting to 32 bits makes
// collisions possible, which is why find() also compares the texts.
quint32 hashOf(const QString& text) {
    return quint32(qHash(text, size_t(0)));
}

// A token index read from the engine's store.
struct IndexView {
    const TokenIndex& index;
    const quint32* entries;
    const quint32* trigramSets;
    Numbers superset;

    // The layout must match what buildIndex() appends: all columns, then the trigram sets, then
    // their union. With 3 tokens and 6 fields the sets start 18 numbers after `begin`.
    IndexView(const TokenIndex& source, const std::vector<quint32>& store)
        : index(source), entries(store.data() + source.begin),
          trigramSets(entries + size_t(source.entryCount) * entryFields),
          superset(trigramSets + source.trigramCount, source.supersetCount) {}
    quint32 count() const { return index.entryCount; }
    // Columns lie one after another, each `count()` long. With 4 tokens, field 5 of entry 2 is at
    // 5 * 4 + 2 = 22.
    quint32 field(quint32 entry, EntryField f) const { return entries[f * count() + entry]; }
    Numbers trigrams(quint32 entry) const {
        return {trigramSets + field(entry, trigramBeginField), field(entry, trigramCountField)};
    }
    // The position of a token, or of the first token with this stem; -1 when there is none.
    qsizetype find(EntryField hashField, const QStringList& texts, const QString& text, quint32 hash) const {
        // The texts are read only on a hash match. Tokens are distinct within an index, but
        // several may share a stem, and then the first one wins.
        for (quint32 i = 0; i < count(); ++i) {
            if (field(i, hashField) == hash && texts.at(i) == text) return i;
        }
        return -1;
    }
    qsizetype findToken(const QString& token, quint32 hash) const {
        return find(tokenHashField, index.tokens, token, hash);
    }
    qsizetype findStem(const QString& stem, quint32 hash) const {
        return find(stemHashField, index.stems, stem, hash);
    }
};

// The members two sets share, counted up to `enough`. It walks both sorted lists front to back,
// which costs less than jumping around them once the items outgrow the processor's caches.
qsizetype sharedCount(Numbers a, Numbers b, qsizetype enough = std::numeric_limits<qsizetype>::max()) {
    qsizetype count = 0;
    auto i = a.begin();
    auto j = b.begin();
    // Both lists must be sorted and free of duplicates. {2, 5, 9} and {5, 7, 9} share 2 members.
    // With `enough` at 1 the walk ends at the first hit.
    while (i != a.end() && j != b.end() && count < enough) {
        if (*i < *j) {
            ++i;
        } else if (*j < *i) {
            ++j;
        } else {
            ++count;
            ++i;
            ++j;
        }
    }
    return count;
}

bool sharesAny(Numbers a, Numbers b) {
    return sharedCount(a, b, 1) > 0;
}

void sortUnique(std::vector<quint32>& set) {
    std::sort(set.begin(), set.end());
    set.erase(std::unique(set.begin(), set.end()), set.end());
}

// The running grade of one query token; the matched text is copied out only at the end.
struct Best {
    double score = 0;
    // Borrowed from the query token or from the document's token list, so it must not outlive
    // either.
    const QString* matched = nullptr;

    void offer(double candidate, const QString& token) {
        // Only a strictly higher score replaces the match, so among equals the first one offered
        // stays.
        if (candidate > score) {
            score = candidate;
            matched = &token;
        }
    }
};

// The rules in their order, against one index. A rule is skipped where it cannot raise the
// running score, and the prefix and trigram rules where the text shares no trigram with the
// query token: a token that begins with a query token of three or more characters begins with
// the same trigram.
void scoreAgainst(const QueryToken& query, const IndexView& index, Best& best) {
    // Nothing can beat an exact match, so the other rules are not tried. The query's own text
    // serves as the match, being equal to the token found.
    if (index.findToken(query.text, query.textHash) >= 0) {
        best.offer(exactScore, query.text);
        return;
    }
    const bool sharesTrigram = sharesAny(query.trigrams, index.superset);
    if (query.length > 2 && sharesTrigram && best.score < prefixScore) {
        for (quint32 i = 0; i < index.count(); ++i) {
            // The number comparison rules out most tokens without reading text, but the full test
            // is still needed: "search" and "seat" both begin with "sea".
            if (index.field(i, firstTrigramField) == query.firstTrigram &&
                SearchTokenizer::hasPrefix(index.index.tokens.at(i), query.text)) {
                best.offer(prefixScore, index.index.tokens.at(i));
                // Further prefix matches would score the same and could not replace this one.
                break;
            }
        }
    }
    if (best.score < stemScore) {
        // This rule does not depend on a shared trigram, because two forms with one stem may be
        // spelled quite differently.
        if (const qsizetype at = index.findStem(query.stem, query.stemHash); at >= 0)
            best.offer(stemScore, index.index.tokens.at(at));
    }
    if (!sharesTrigram || best.score >= typoScore) return;
    QStringList queryChars;
    for (quint32 i = 0; i < index.count(); ++i) {
        const Numbers trigrams = index.trigrams(i);
        const qsizetype shared = sharedCount(trigrams, query.trigrams);
        if (shared == 0) continue;
        const QString& token = index.index.tokens.at(i);
        // Divides by the smaller set, so a short token contained in a long one can reach 1.
        // "serch" has ser, erc, rch and "search" has sea, ear, arc, rch: one shared of three gives
        // 0.33. That is too little for the trigram rule but enough to try the typo rule, which
        // grants 0.75.
        const double overlap = double(shared) / double(std::min(trigrams.size(), query.trigrams.size()));
        if (overlap >= 0.5) best.offer(trigramWeight * overlap, token);
        // The cheap tests come first, since splitting into characters costs more. One edit changes
        // the length by at most one, so larger differences are ruled out here.
        if (overlap >= 0.3 && query.length >= 4 &&
            std::abs(qsizetype(index.field(i, lengthField)) - query.length) <= 1 && token != query.text) {
            // The query is split once, when the first candidate needs it, and reused for the other
            // tokens.
            if (queryChars.isEmpty()) queryChars = SearchTokenizer::characters(query.text);
            if (SearchTokenizer::isWithinEditDistanceOne(queryChars, SearchTokenizer::characters(token)))
                best.offer(typoScore, token);
        }
    }
}

Best grade(const QueryToken& token, const FeatureSearchEngine::Doc& doc, const std::vector<quint32>& store) {
    Best best;
    scoreAgainst(token, IndexView(doc.title, store), best);
    // The body continues from the title's result, so it replaces the title's match only with a
    // better grade. After an exact title match it is not read.
    if (best.score < exactScore) scoreAgainst(token, IndexView(doc.body, store), best);
    return best;
}

} // namespace

quint32 FeatureSearchEngine::trigramNumber(QStringView trigram) {
    // Counted over both tables before inserting, so no number is given twice: 5 short and 2 long
    // texts make the next one 7.
    const quint32 next = quint32(shortNumbers.size() + longNumbers.size());
    if (trigram.size() <= 3) {
        // The size goes above three 16-bit slots, filled from the highest down. "ab" is packed as
        // 2, 'a', 'b', 0. Without the size, a short text would equal a longer one that ends in
        // zero units.
        quint64 key = quint64(trigram.size()) << 48;
        for (qsizetype i = 0; i < trigram.size(); ++i)
            key |= quint64(trigram[i].unicode()) << (16 * (2 - i));
        auto it = shortNumbers.constFind(key);
        if (it == shortNumbers.constEnd()) it = shortNumbers.insert(key, next);
        return it.value();
    }
    // Three characters can take more than three UTF-16 units, for example with surrogate pairs,
    // and then no longer fit the packed key.
    const QString text = trigram.toString();
    auto it = longNumbers.constFind(text);
    if (it == longNumbers.constEnd()) it = longNumbers.insert(text, next);
    return it.value();
}

FeatureSearchEngine::TokenTrigrams FeatureSearchEngine::trigramsOf(const QString& token) {
    TokenTrigrams result;
    result.length = SearchTokenizer::length(token);
    for (QStringView run : SearchTokenizer::trigramRuns(token))
        result.set.push_back(trigramNumber(run));
    // Must be read before sorting, which loses the order of the text. There is at least one
    // number, because trigramRuns() returns the token itself when it is too short to cut.
    result.first = result.set.front();
    sortUnique(result.set);
    return result;
}

FeatureSearchEngine::TokenIndex FeatureSearchEngine::buildIndex(const QString& normalizedText) {
    TokenIndex index;
    // Gathered per field first, because the place of a column in the store depends on the final
    // number of tokens.
    std::array<std::vector<quint32>, entryFields> columns;
    std::vector<quint32> trigramSets;
    for (const QString& token : SearchTokenizer::tokens(normalizedText)) {
        const QString stem = SearchTokenizer::stem(token);
        const TokenTrigrams trigrams = trigramsOf(token);
        columns[tokenHashField].push_back(hashOf(token));
        columns[stemHashField].push_back(hashOf(stem));
        columns[firstTrigramField].push_back(trigrams.first);
        // Recorded before this token's set is appended, so it marks where that set begins.
        columns[trigramBeginField].push_back(quint32(trigramSets.size()));
        columns[trigramCountField].push_back(quint32(trigrams.set.size()));
        columns[lengthField].push_back(quint32(trigrams.length));
        trigramSets.insert(trigramSets.end(), trigrams.set.cbegin(), trigrams.set.cend());
        index.tokens.append(token);
        index.stems.append(stem);
    }
    TrigramSet superset = trigramSets;
    sortUnique(superset);
    // Taken before anything is appended. For an empty text all counts stay 0 and the index matches
    // nothing.
    index.begin = quint32(store.size());
    index.entryCount = quint32(index.tokens.size());
    index.trigramCount = quint32(trigramSets.size());
    index.supersetCount = quint32(superset.size());
    for (const auto& column : columns)
        store.insert(store.end(), column.cbegin(), column.cend());
    // IndexView finds the union by skipping `trigramCount` numbers, so the sets have to come
    // first.
    for (const auto* part : {&trigramSets, &superset})
        store.insert(store.end(), part->cbegin(), part->cend());
    return index;
}

FeatureSearchEngine::QueryToken FeatureSearchEngine::queryToken(const QString& token) {
    QueryToken query;
    query.text = token;
    query.stem = SearchTokenizer::stem(token);
    query.textHash = hashOf(query.text);
    query.stemHash = hashOf(query.stem);
    // May hand out new numbers for trigrams that no item has had so far; these match nothing until
    // an item brings the same trigram.
    TokenTrigrams trigrams = trigramsOf(token);
    query.firstTrigram = trigrams.first;
    query.trigrams = std::move(trigrams.set);
    query.length = trigrams.length;
    return query;
}

const FeatureSearchEngine::Doc& FeatureSearchEngine::document(const SearchableItem& item) {
    const auto it = cache.constFind(item.id);
    // The cache holds positions and not pointers, because `docs` moves its elements when it grows.
    if (it != cache.constEnd()) return docs[size_t(it.value())];
    Doc doc;
    doc.normTitle = SearchTokenizer::normalize(item.title);
    doc.normBody = SearchTokenizer::normalize(item.body);
    // The title is built right before the body, so the numbers of one item lie next to each other
    // in the store.
    doc.title = buildIndex(doc.normTitle);
    doc.body = buildIndex(doc.normBody);
    cache.insert(item.id, qsizetype(docs.size()));
    docs.push_back(std::move(doc));
    return docs.back();
}

FeatureSearchEngine::TokenScore FeatureSearchEngine::scoreQueryToken(const QueryToken& token,
                                                                     const Doc& doc) const {
    const Best best = grade(token, doc, store);
    TokenScore result;
    result.score = best.score;
    // Copied, so the result does not depend on the token or the document. It stays empty when no
    // rule matched.
    if (best.matched) result.matched = *best.matched;
    return result;
}

QStringList FeatureSearchEngine::rank(const QString& query, const QList<SearchableItem>& items) {
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty()) {
        QStringList ids;
        ids.reserve(items.size());
        for (const SearchableItem& item : items)
            ids.append(item.id);
        return ids;
    }
    // Tokenised as typed, so the camel-case and separator pieces of the query count.
    const QStringList tokenTexts = SearchTokenizer::tokens(trimmed);
    // A query of punctuation alone has no tokens and finds nothing, unlike a blank one.
    if (tokenTexts.isEmpty()) return {};
    const QString normQuery = SearchTokenizer::normalize(trimmed);
    QList<QueryToken> queryTokens;
    TrigramSet queryTrigrams;
    for (const QString& text : tokenTexts) {
        queryTokens.append(queryToken(text));
        const TrigramSet& own = queryTokens.last().trigrams;
        queryTrigrams.insert(queryTrigrams.end(), own.cbegin(), own.cend());
    }
    sortUnique(queryTrigrams);

    struct Kept {
        double score;
        qsizetype index;
    };
    QList<Kept> kept;
    for (qsizetype i = 0; i < items.size(); ++i) {
        // This call may enlarge both `docs` and `store`. The reference and the views are therefore
        // made afresh for each item, and nothing is added while they are in use.
        const Doc& doc = document(items.at(i));
        const IndexView title(doc.title, store);
        // Quick rejection: no trigram in common with the query.
        if (!sharesAny(queryTrigrams, title.superset) &&
            !sharesAny(queryTrigrams, IndexView(doc.body, store).superset))
            continue;
        double sum = 0;
        double bestScore = 0;
        const QString* bestToken = nullptr;
        for (const QueryToken& token : std::as_const(queryTokens)) {
            const Best graded = grade(token, doc, store);
            sum += graded.score;
            if (graded.score > bestScore) {
                bestScore = graded.score;
                bestToken = graded.matched;
            }
        }
        // Tokens that found nothing count as 0 in the average, so each unmatched word pulls the
        // item down.
        double score = sum / double(queryTokens.size());
        if (score <= 0) continue;
        if (bestToken) {
            // The best match may come from the body and still earn the title bonus. If the body
            // holds "logs" and the title "log", the token is missing from the title but its stem
            // is there.
            bool inTitle = title.findToken(*bestToken, hashOf(*bestToken)) >= 0;
            if (!inTitle) {
                const QString stem = SearchTokenizer::stem(*bestToken);
                inTitle = title.findStem(stem, hashOf(stem)) >= 0;
            }
            if (inTitle) score *= titleBonus;
        }
        if (doc.normTitle.contains(normQuery) || doc.normBody.contains(normQuery)) score += phraseBonus;
        // Comes on top of the phrase bonus. The query "Export" against the title "Export" makes
        // 1.0 * 1.15 + 0.2 + 0.5 = 1.85.
        if (doc.normTitle == normQuery) score += exactTitleBonus;
        if (score >= threshold) kept.append({score, i});
    }
    // The stable sort leaves items with equal scores in their input order.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Kept& a, const Kept& b) { return a.score > b.score; });
    QStringList ids;
    ids.reserve(kept.size());
    for (const Kept& k : std::as_const(kept))
        ids.append(items.at(k.index).id);
    return ids;
}
