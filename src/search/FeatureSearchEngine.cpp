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

qsizetype sharedCount(const QSet<QString>& a, const QSet<QString>& b)
{
    const QSet<QString>& small = a.size() <= b.size() ? a : b;
    const QSet<QString>& large = a.size() <= b.size() ? b : a;
    qsizetype count = 0;
    for (const QString& member : small) {
        if (large.contains(member))
            ++count;
    }
    return count;
}

struct Grade {
    FeatureSearchEngine::TokenScore& best;
    void offer(double score, const QString& matched)
    {
        if (score > best.score) {
            best.score = score;
            best.matched = matched;
        }
    }
};

void scoreAgainst(const FeatureSearchEngine::QueryToken& query,
                  const FeatureSearchEngine::TokenIndex& index, Grade& grade)
{
    using Entry = FeatureSearchEngine::TokenIndex::Entry;
    if (index.tokens.contains(query.text)) {
        grade.offer(exactScore, query.text);
        return;
    }
    if (query.length > 2) {
        const auto it = std::find_if(index.entries.cbegin(), index.entries.cend(),
                                     [&](const Entry& e) { return e.token.startsWith(query.text); });
        if (it != index.entries.cend())
            grade.offer(prefixScore, it->token);
    }
    if (index.stems.contains(query.stem)) {
        const auto it = std::find_if(index.entries.cbegin(), index.entries.cend(),
                                     [&](const Entry& e) { return e.stem == query.stem; });
        grade.offer(stemScore, it != index.entries.cend() ? it->token : query.stem);
    }
    if (query.trigrams.isEmpty())
        return;
    QStringList queryChars;
    for (const Entry& entry : index.entries) {
        if (entry.trigrams.isEmpty())
            continue;
        const double overlap = double(sharedCount(entry.trigrams, query.trigrams))
            / double(std::min(entry.trigrams.size(), query.trigrams.size()));
        if (overlap >= 0.5)
            grade.offer(trigramWeight * overlap, entry.token);
        if (overlap >= 0.3 && entry.token != query.text && query.length >= 4
            && std::abs(entry.length - query.length) <= 1) {
            if (queryChars.isEmpty())
                queryChars = SearchTokenizer::characters(query.text);
            if (SearchTokenizer::isWithinEditDistanceOne(queryChars,
                                                         SearchTokenizer::characters(entry.token)))
                grade.offer(typoScore, entry.token);
        }
    }
}

bool sharesAny(const QSet<QString>& members, const QSet<QString>& a, const QSet<QString>& b)
{
    for (const QString& member : members) {
        if (a.contains(member) || b.contains(member))
            return true;
    }
    return false;
}

} // namespace

FeatureSearchEngine::TokenIndex FeatureSearchEngine::buildIndex(const QString& normalizedText)
{
    TokenIndex index;
    for (const QString& token : SearchTokenizer::tokens(normalizedText)) {
        TokenIndex::Entry entry{token, SearchTokenizer::stem(token), SearchTokenizer::trigrams(token),
                                SearchTokenizer::length(token)};
        index.tokens.insert(token);
        index.stems.insert(entry.stem);
        index.trigramSuperset.unite(entry.trigrams);
        index.entries.append(std::move(entry));
    }
    return index;
}

FeatureSearchEngine::QueryToken FeatureSearchEngine::queryToken(const QString& token)
{
    return {token, SearchTokenizer::stem(token), SearchTokenizer::trigrams(token),
            SearchTokenizer::length(token)};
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
    TokenScore result;
    Grade grade{result};
    scoreAgainst(token, doc.title, grade);
    if (result.score < exactScore)
        scoreAgainst(token, doc.body, grade);
    return result;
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
    QSet<QString> queryTrigrams;
    for (const QString& text : tokenTexts) {
        queryTokens.append(queryToken(text));
        queryTrigrams.unite(queryTokens.last().trigrams);
    }

    struct Kept {
        double score;
        QString id;
    };
    QList<Kept> kept;
    for (const SearchableItem& item : items) {
        const Doc& doc = document(item);
        if (!sharesAny(queryTrigrams, doc.title.trigramSuperset, doc.body.trigramSuperset))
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
        if (bestToken
            && (doc.title.tokens.contains(*bestToken)
                || doc.title.stems.contains(SearchTokenizer::stem(*bestToken))))
            score *= titleBonus;
        if (doc.normTitle.contains(normQuery) || doc.normBody.contains(normQuery))
            score += phraseBonus;
        if (doc.normTitle == normQuery)
            score += exactTitleBonus;
        if (score >= threshold)
            kept.append({score, item.id});
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Kept& a, const Kept& b) { return a.score > b.score; });
    QStringList ids;
    ids.reserve(kept.size());
    for (const Kept& k : std::as_const(kept))
        ids.append(k.id);
    return ids;
}
