#include "search/FeatureSearchEngine.h"

#include "search/SearchTokenizer.h"

#include <algorithm>

namespace {

constexpr double exactScore = 1.0;
constexpr double prefixScore = 0.9;
constexpr double stemScore = 0.8;
constexpr double typoScore = 0.75;
constexpr double trigramWeight = 0.7;
constexpr double titleBonus = 1.15;
constexpr double phraseBonus = 0.2;
constexpr double exactTitleBonus = 0.5;
constexpr double threshold = 0.45;

using TokenIndex = FeatureSearchEngine::TokenIndex;
using QueryToken = FeatureSearchEngine::QueryToken;
using TokenScore = FeatureSearchEngine::TokenScore;

quint32 hashOf(const QString& text)
{
    return quint32(qHash(text, size_t(0)));
}

qsizetype sharedCount(std::span<const int> a, std::span<const int> b)
{
    qsizetype count = 0;
    auto i = a.begin();
    auto j = b.begin();
    while (i != a.end() && j != b.end()) {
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

// A walk through both sorted lists: it reads the item's list front to back, which costs less
// than jumping around it once the prepared items outgrow the processor's caches.
bool sharesAny(std::span<const int> a, std::span<const int> b)
{
    auto i = a.begin();
    auto j = b.begin();
    while (i != a.end() && j != b.end()) {
        if (*i < *j)
            ++i;
        else if (*j < *i)
            ++j;
        else
            return true;
    }
    return false;
}

void sortUnique(std::vector<int>& set)
{
    std::sort(set.begin(), set.end());
    set.erase(std::unique(set.begin(), set.end()), set.end());
}

void offer(TokenScore& best, double score, const QString& matched)
{
    if (score > best.score) {
        best.score = score;
        best.matched = matched;
    }
}

// The rules in their order, against one index. A rule is skipped where it cannot raise the
// running score, and the prefix and trigram rules where the text shares no trigram with the
// query token: a token that begins with a query token of three or more characters begins with
// the same trigram.
void scoreAgainst(const QueryToken& query, const TokenIndex& index, TokenScore& best)
{
    if (index.findToken(query.text, query.textHash) >= 0) {
        offer(best, exactScore, query.text);
        return;
    }
    const bool sharesTrigram = sharesAny(query.trigrams, index.trigramSuperset);
    if (query.length > 2 && sharesTrigram && best.score < prefixScore) {
        for (size_t i = 0; i < index.entries.size(); ++i) {
            if (index.entries[i].firstTrigram == query.firstTrigram
                && SearchTokenizer::hasPrefix(index.tokens.at(i), query.text)) {
                offer(best, prefixScore, index.tokens.at(i));
                break;
            }
        }
    }
    if (best.score < stemScore) {
        if (const qsizetype at = index.findStem(query.stem, query.stemHash); at >= 0)
            offer(best, stemScore, index.tokens.at(at));
    }
    if (!sharesTrigram || best.score >= typoScore)
        return;
    QStringList queryChars;
    for (size_t i = 0; i < index.entries.size(); ++i) {
        const TokenIndex::Entry& entry = index.entries[i];
        const std::span<const int> trigrams = index.trigrams(entry);
        if (trigrams.empty())
            continue;
        const qsizetype shared = sharedCount(trigrams, query.trigrams);
        if (shared == 0)
            continue;
        const double overlap = double(shared) / double(std::min(trigrams.size(), query.trigrams.size()));
        if (overlap >= 0.5)
            offer(best, trigramWeight * overlap, index.tokens.at(i));
        if (overlap >= 0.3 && query.length >= 4
            && std::abs(qsizetype(entry.length) - query.length) <= 1
            && index.tokens.at(i) != query.text) {
            if (queryChars.isEmpty())
                queryChars = SearchTokenizer::characters(query.text);
            if (SearchTokenizer::isWithinEditDistanceOne(
                    queryChars, SearchTokenizer::characters(index.tokens.at(i))))
                offer(best, typoScore, index.tokens.at(i));
        }
    }
}

} // namespace

qsizetype TokenIndex::findToken(const QString& token, quint32 hash) const
{
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].tokenHash == hash && tokens.at(i) == token)
            return qsizetype(i);
    }
    return -1;
}

qsizetype TokenIndex::findStem(const QString& stem, quint32 hash) const
{
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].stemHash == hash && stems.at(i) == stem)
            return qsizetype(i);
    }
    return -1;
}

int FeatureSearchEngine::trigramNumber(const QString& trigram)
{
    auto it = numbers.constFind(trigram);
    if (it == numbers.constEnd())
        it = numbers.insert(trigram, int(numbers.size()));
    return it.value();
}

FeatureSearchEngine::TrigramSet FeatureSearchEngine::trigramNumbers(const QString& token)
{
    TrigramSet set;
    for (const QString& trigram : SearchTokenizer::trigrams(token))
        set.push_back(trigramNumber(trigram));
    sortUnique(set);
    return set;
}

int FeatureSearchEngine::firstTrigramNumber(const QString& token)
{
    const QStringList chars = SearchTokenizer::characters(token);
    return trigramNumber(chars.size() > 2 ? chars.at(0) + chars.at(1) + chars.at(2) : token);
}

FeatureSearchEngine::TokenIndex FeatureSearchEngine::buildIndex(const QString& normalizedText)
{
    TokenIndex index;
    for (const QString& token : SearchTokenizer::tokens(normalizedText)) {
        const TrigramSet trigrams = trigramNumbers(token);
        const QString stem = SearchTokenizer::stem(token);
        TokenIndex::Entry entry;
        entry.tokenHash = hashOf(token);
        entry.stemHash = hashOf(stem);
        entry.firstTrigram = firstTrigramNumber(token);
        entry.trigramBegin = quint32(index.trigramPool.size());
        entry.trigramCount = quint32(trigrams.size());
        entry.length = quint32(SearchTokenizer::length(token));
        index.trigramPool.insert(index.trigramPool.end(), trigrams.cbegin(), trigrams.cend());
        index.entries.push_back(entry);
        index.tokens.append(token);
        index.stems.append(stem);
    }
    index.trigramSuperset = index.trigramPool;
    sortUnique(index.trigramSuperset);
    index.entries.shrink_to_fit();
    index.trigramPool.shrink_to_fit();
    return index;
}

FeatureSearchEngine::QueryToken FeatureSearchEngine::queryToken(const QString& token)
{
    QueryToken query;
    query.text = token;
    query.stem = SearchTokenizer::stem(token);
    query.textHash = hashOf(query.text);
    query.stemHash = hashOf(query.stem);
    query.firstTrigram = firstTrigramNumber(token);
    query.trigrams = trigramNumbers(token);
    query.length = SearchTokenizer::length(token);
    return query;
}

const FeatureSearchEngine::Doc& FeatureSearchEngine::document(const SearchableItem& item)
{
    auto it = cache.find(item.id);
    if (it == cache.end()) {
        Doc doc;
        doc.normTitle = SearchTokenizer::normalize(item.title);
        doc.normBody = SearchTokenizer::normalize(item.body);
        doc.title = buildIndex(doc.normTitle);
        doc.body = buildIndex(doc.normBody);
        it = cache.insert(item.id, std::move(doc));
    }
    return it.value();
}

FeatureSearchEngine::TokenScore FeatureSearchEngine::scoreQueryToken(const QueryToken& token,
                                                                     const Doc& doc)
{
    TokenScore best;
    scoreAgainst(token, doc.title, best);
    if (best.score < exactScore)
        scoreAgainst(token, doc.body, best);
    return best;
}

QStringList FeatureSearchEngine::rank(const QString& query, const QList<SearchableItem>& items)
{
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
    if (tokenTexts.isEmpty())
        return {};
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
        const Doc& doc = document(items.at(i));
        // Quick rejection: no trigram in common with the query.
        if (!sharesAny(queryTrigrams, doc.title.trigramSuperset)
            && !sharesAny(queryTrigrams, doc.body.trigramSuperset))
            continue;
        double sum = 0;
        double bestScore = 0;
        std::optional<QString> bestToken;
        for (const QueryToken& token : std::as_const(queryTokens)) {
            const TokenScore graded = scoreQueryToken(token, doc);
            sum += graded.score;
            if (graded.score > bestScore) {
                bestScore = graded.score;
                bestToken = graded.matched;
            }
        }
        double score = sum / double(queryTokens.size());
        if (score <= 0)
            continue;
        if (bestToken) {
            bool inTitle = doc.title.findToken(*bestToken, hashOf(*bestToken)) >= 0;
            if (!inTitle) {
                const QString stem = SearchTokenizer::stem(*bestToken);
                inTitle = doc.title.findStem(stem, hashOf(stem)) >= 0;
            }
            if (inTitle)
                score *= titleBonus;
        }
        if (doc.normTitle.contains(normQuery) || doc.normBody.contains(normQuery))
            score += phraseBonus;
        if (doc.normTitle == normQuery)
            score += exactTitleBonus;
        if (score >= threshold)
            kept.append({score, i});
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Kept& a, const Kept& b) { return a.score > b.score; });
    QStringList ids;
    ids.reserve(kept.size());
    for (const Kept& k : std::as_const(kept))
        ids.append(items.at(k.index).id);
    return ids;
}
