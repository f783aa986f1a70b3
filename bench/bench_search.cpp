// Feature search: ranking the application's own items as the user types, warm and cold,
// against a plain case-insensitive substring filter over the same items, and ranking larger
// synthetic corpora to show how the cost grows.

#include "BenchSupport.h"
#include "search/FeatureSearchEngine.h"
#include "search/RealItems.h" // tests/search

#include <benchmark/benchmark.h>

#include <QSet>

namespace {

// What a user types on the way to a few features, typos and word forms included.
const QStringList& queries() {
    static const QStringList list = {
        "d",     "dn",       "dns",    "disable spot",      "disable spotlight", "batteries",
        "memry", "darkMode", "Docker", "window animations", "ad block",          "crème",
    };
    return list;
}

// The items stay in three lists because each list is ranked on its own, so one query costs three
// rankings. size() gives the total over all three for the counters.
struct Groups {
    QList<SearchableItem> pages = realPageItems();
    QList<SearchableItem> tweaks = realTweakItems();
    QList<SearchableItem> actions = realActionItems();
    qsizetype size() const { return pages.size() + tweaks.size() + actions.size(); }
};

// Built on the first call and shared afterwards. The benchmarks fetch it before their loops, so
// building the items is not timed.
const Groups& realGroups() {
    static const Groups groups;
    return groups;
}

// Adding up the hits makes the result depend on every ranking, which gives the caller one value to
// keep alive against the optimizer.
qsizetype rankAll(FeatureSearchEngine& engine, const Groups& g) {
    qsizetype found = 0;
    for (const QString& query : queries())
        found += engine.rank(query, g.pages).size() + engine.rank(query, g.tweaks).size() +
                 engine.rank(query, g.actions).size();
    return found;
}

// The yardstick keeps the items' order and scores nothing. A blank query matches every item, and a
// hit in the title saves the look at the body. The query must appear as one unbroken run of
// characters, so a typo such as "memry" finds only texts that contain exactly that.
QStringList substringFilter(const QString& query, const QList<SearchableItem>& items) {
    const QString trimmed = query.trimmed();
    QStringList ids;
    for (const SearchableItem& item : items) {
        if (trimmed.isEmpty() || item.title.contains(trimmed, Qt::CaseInsensitive) ||
            item.body.contains(trimmed, Qt::CaseInsensitive))
            ids.append(item.id);
    }
    return ids;
}

qsizetype filterAll(const Groups& g) {
    qsizetype found = 0;
    for (const QString& query : queries())
        found += substringFilter(query, g.pages).size() + substringFilter(query, g.tweaks).size() +
                 substringFilter(query, g.actions).size();
    return found;
}

// One iteration runs the whole list of 12 queries, so a reported 24 ms means 2 ms per query.
void setCounters(benchmark::State& state, qsizetype items) {
    state.counters["items"] = double(items);
    state.counters["queries"] = double(queries().size());
}

void BM_RealRankWarm(benchmark::State& state) {
    const Groups& g = realGroups();
    FeatureSearchEngine engine;
    // This untimed pass lets the engine prepare the items, so the loop measures ranking alone.
    rankAll(engine, g);
    for (auto _ : state)
        benchmark::DoNotOptimize(rankAll(engine, g));
    setCounters(state, g.size());
}
BENCHMARK(BM_RealRankWarm)->Unit(benchmark::kMillisecond)->Apply(onceInQuickPass);

void BM_RealRankCold(benchmark::State& state) {
    const Groups& g = realGroups();
    for (auto _ : state) {
        FeatureSearchEngine engine; // every item is prepared again
        benchmark::DoNotOptimize(rankAll(engine, g));
    }
    setCounters(state, g.size());
}
BENCHMARK(BM_RealRankCold)->Unit(benchmark::kMillisecond)->Apply(onceInQuickPass);

void BM_RealSubstringFilter(benchmark::State& state) {
    const Groups& g = realGroups();
    for (auto _ : state)
        benchmark::DoNotOptimize(filterAll(g));
    setCounters(state, g.size());
}
BENCHMARK(BM_RealSubstringFilter)->Unit(benchmark::kMillisecond)->Apply(onceInQuickPass);

// Items made of the real items' words in other combinations, so matches are as dense as in the
// application's own texts.
QList<SearchableItem> syntheticItems(qsizetype count) {
    QStringList words;
    // The set only answers whether a word is known, while the list keeps the order of first
    // appearance. Picking from the set's own order would vary between runs, as Qt seeds its hashes
    // randomly. Case counts here, so "DNS" and "dns" are two words.
    QSet<QString> seen;
    const Groups& g = realGroups();
    for (const auto* group : {&g.pages, &g.tweaks, &g.actions}) {
        for (const SearchableItem& item : *group) {
            for (const QString& w : (item.title + u' ' + item.body).split(u' ', Qt::SkipEmptyParts)) {
                if (!seen.contains(w)) {
                    seen.insert(w);
                    words.append(w);
                }
            }
        }
    }
    // The fixed seed yields the same items on every run. As no draw depends on count, the
    // 1000-item corpus equals the first 1000 items of the 10000-item one.
    quint64 state = 0x9E3779B97F4A7C15ull;
    // A linear congruential generator that relies on unsigned arithmetic wrapping at 64 bits. The
    // shift drops the low 33 bits, which repeat after short periods in such a generator. The bound
    // must be above zero, so the word list may not be empty.
    auto next = [&](qsizetype bound) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return qsizetype((state >> 33) % quint64(bound));
    };
    QList<SearchableItem> items;
    items.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        QStringList title, body;
        // Counting down draws the length only once: next(3) gives 0 to 2, so a title has 2 to 4
        // words. The body below gets 10 to 19 in the same way.
        for (qsizetype n = 2 + next(3); n > 0; --n)
            title.append(words.at(next(words.size())));
        for (qsizetype n = 10 + next(10); n > 0; --n)
            body.append(words.at(next(words.size())));
        // The index gives each body a word of its own: item 7 ends in a word that starts with
        // "7-", so no two bodies are equal.
        body.append(QString::number(i) + u'-' + words.at(next(words.size())).toLower());
        items.append({QStringLiteral("item:") + QString::number(i), title.join(u' '), body.join(u' ')});
    }
    return items;
}

void BM_SyntheticRankWarm(benchmark::State& state) {
    const QList<SearchableItem> items = syntheticItems(state.range(0));
    FeatureSearchEngine engine;
    // Every query runs once before the timing, so the items are already prepared when the loop
    // starts.
    for (const QString& query : queries())
        engine.rank(query, items);
    for (auto _ : state) {
        qsizetype found = 0;
        for (const QString& query : queries())
            found += engine.rank(query, items).size();
        benchmark::DoNotOptimize(found);
    }
    setCounters(state, items.size());
}
// The sizes arrive through state.range(0) and differ by a factor of ten, so a tenfold time means
// linear growth.
BENCHMARK(BM_SyntheticRankWarm)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Apply(onceInQuickPass);

void BM_SyntheticRankCold(benchmark::State& state) {
    const QList<SearchableItem> items = syntheticItems(state.range(0));
    for (auto _ : state) {
        // The engine lives inside the timed loop, so each iteration pays for preparing all items;
        // the later queries of the same iteration can reuse that work.
        FeatureSearchEngine engine;
        qsizetype found = 0;
        for (const QString& query : queries())
            found += engine.rank(query, items).size();
        benchmark::DoNotOptimize(found);
    }
    setCounters(state, items.size());
}
BENCHMARK(BM_SyntheticRankCold)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Apply(onceInQuickPass);

void BM_SyntheticSubstringFilter(benchmark::State& state) {
    // The corpus is built before the loop, so only the filtering is timed.
    const QList<SearchableItem> items = syntheticItems(state.range(0));
    for (auto _ : state) {
        qsizetype found = 0;
        for (const QString& query : queries())
            found += substringFilter(query, items).size();
        benchmark::DoNotOptimize(found);
    }
    setCounters(state, items.size());
}
BENCHMARK(BM_SyntheticSubstringFilter)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Apply(onceInQuickPass);

} // namespace

BENCHMARK_MAIN();
