// Construction with the stored order and favourites, lists, counts and full scans.
#include "support/TweakEngineFixture.h"

#include <QSettings>

namespace {

// Keeps the order and repeats of the list, so comparing its result checks the engine's sorting as
// well as which tweaks it picked.
QStringList keysOf(const QList<Tweak>& tweaks) {
    QStringList keys;
    for (const Tweak& t : tweaks)
        keys << t.key;
    return keys;
}

// The raw stored value, read the way another process would.
QVariant stored(const QString& key) {
    // A missing key comes back as an invalid QVariant, which lets a test tell "never written" from
    // "written but empty".
    QSettings settings(Defaults::standard().filePath(), QSettings::IniFormat);
    return settings.value(key);
}

} // namespace

// The catalog puts a, b and c under power and d under privacy and leaves ai empty, so list and
// count tests have a full, a single and an empty category.
class EngineState : public TweakEngineFixture {
protected:
    QList<Tweak> catalog() const {
        Tweak a = stateTweak(QStringLiteral("a"), QStringLiteral("Alpha"));
        Tweak b = stateTweak(QStringLiteral("b"), QStringLiteral("Beta"));
        Tweak c = stateTweak(QStringLiteral("c"), QStringLiteral("Gamma"));
        Tweak d = stateTweak(QStringLiteral("d"), QStringLiteral("Delta"));
        a.category = b.category = c.category = TweakCategory::power;
        d.category = TweakCategory::privacy;
        d.sipRequired = true;
        return {a, b, c, d};
    }
};

// Construction drops repeats, then appends the catalog keys still missing, in catalog order. For
// c, a, c, b, a the second c and second a go, leaving c, a, b, and d is added at the end.
TEST_F(EngineState, OrderIsCompletedCleanedAndStoredAtConstruction) {
    struct Row {
        // nullopt stands for a key that is absent from the store, as on a first run.
        std::optional<QStringList> stored;
        QStringList expected;
    } rows[] = {
        {std::nullopt, {"a", "b", "c", "d"}},
        {QStringList{"c", "a"}, {"c", "a", "b", "d"}},
        {QStringList{"gone", "d"}, {"gone", "d", "a", "b", "c"}},     // unknown keys stay
        {QStringList{"c", "a", "c", "b", "a"}, {"c", "a", "b", "d"}}, // first position wins
        {QStringList{"b"}, {"b", "a", "c", "d"}},                     // one-element list
    };
    for (const Row& row : rows) {
        // The engine of the previous row wrote its completed order back, so the key has to go or
        // the nullopt row would not start from an absent one.
        Defaults::standard().remove(QStringLiteral("tweak.order"));
        if (row.stored) Defaults::standard().setStringList(QStringLiteral("tweak.order"), *row.stored);
        auto e = engine(catalog());
        EXPECT_EQ(e->order(), row.expected);
        // No setter ran, so a match here means the constructor itself stored the completed order.
        EXPECT_EQ(Defaults::standard().stringList(QStringLiteral("tweak.order")), row.expected);
    }
}

TEST_F(EngineState, ListsFollowTheUsersOrder) {
    // "d" is left out on purpose: construction appends it, and the privacy list below still finds
    // it.
    Defaults::standard().setStringList(QStringLiteral("tweak.order"), {"c", "a", "b"});
    auto e = engine(catalog());
    EXPECT_EQ(keysOf(e->tweaks(TweakCategory::power)), (QStringList{"c", "a", "b"}));
    EXPECT_EQ(keysOf(e->tweaks(TweakCategory::privacy)), QStringList{"d"});
    EXPECT_TRUE(e->tweaks(TweakCategory::ai).isEmpty());

    // Unlike construction, setOrder only removes repeats and does not add missing keys: b, d, b, a
    // becomes b, d, a, and "c" stays out.
    e->setOrder({"b", "d", "b", "a"});
    EXPECT_EQ(e->order(), (QStringList{"b", "d", "a"}));
    EXPECT_EQ(Defaults::standard().stringList(QStringLiteral("tweak.order")), (QStringList{"b", "d", "a"}));
    // "c" is no longer in the order: it counts as position 0, ahead of everyone after "b"
    EXPECT_EQ(keysOf(e->tweaks(TweakCategory::power)), (QStringList{"b", "c", "a"}));
}

TEST_F(EngineState, FavouritesToggleStoreAndSurviveARestart) {
    // The store as a previous run left it: one-element lists come back as plain strings.
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Library/Preferences")));
    {
        // The inner block closes the file, and so flushes it, before the first engine is built and
        // reads the store.
        QFile ini(Defaults::standard().filePath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[General]\ntweak.favorites=c\ntweak.order=b\n");
    }
    {
        auto e = engine(catalog());
        EXPECT_EQ(e->favorites(), QSet<QString>{"c"});
        EXPECT_EQ(e->order(), (QStringList{"b", "a", "c", "d"}));
        // Each call to catalog() builds new Tweak objects, so toggling has to match by key. From
        // {c}, "a" goes in, then "d" goes in and out again, leaving {a, c}.
        e->toggleFavorite(catalog().at(0));
        e->toggleFavorite(catalog().at(3));
        e->toggleFavorite(catalog().at(3)); // twice: as it was
        EXPECT_EQ(e->favorites(), (QSet<QString>{"a", "c"}));
        EXPECT_EQ(QSet<QString>(stored(QStringLiteral("tweak.favorites")).toStringList().cbegin(),
                                stored(QStringLiteral("tweak.favorites")).toStringList().cend()),
                  (QSet<QString>{"a", "c"}));
        // "gone" stays in the favourites set but has no tweak to show. The order at this point is
        // b, a, c, d, hence a before c.
        e->setFavorites({"c", "a", "gone"});
        EXPECT_EQ(keysOf(e->favoriteTweaks()), (QStringList{"a", "c"})); // user order, unknown skipped
        e->setOrder({"c", "b", "a", "d"});
        EXPECT_EQ(keysOf(e->favoriteTweaks()), (QStringList{"c", "a"}));
    }
    // The first engine is destroyed by now, so this one knows only what was stored. "gone" is
    // still there: loading does not prune keys the catalog lacks.
    auto e = engine(catalog());
    EXPECT_EQ(e->favorites(), (QSet<QString>{"a", "c", "gone"}));
}

// The two keys differ: the order is written back at construction, while favourites reach the store
// only once they are changed.
TEST_F(EngineState, FavouritesAreNotWrittenAtConstruction) {
    auto e = engine(catalog());
    EXPECT_TRUE(e->favorites().isEmpty());
    EXPECT_FALSE(stored(QStringLiteral("tweak.favorites")).isValid());
    EXPECT_TRUE(stored(QStringLiteral("tweak.order")).isValid());
}

TEST_F(EngineState, AppliedCountsFollowTheScan) {
    auto e = engine(catalog());
    EXPECT_EQ(e->appliedCount(), 0);
    EXPECT_EQ(e->stateOf(QStringLiteral("a")), TweakState::unknown);
    writeState(QStringLiteral("a"), "ON");
    writeState(QStringLiteral("c"), "ON");
    writeState(QStringLiteral("d"), "ON");
    // With SIP on, "d" still counts as applied because its status prints a marker. That gives a, c
    // and d in total, two of them in power; "b" has no state written.
    sip = true;
    scan(*e);
    EXPECT_EQ(e->appliedCount(), 3);
    EXPECT_EQ(e->appliedCount(TweakCategory::power), 2);
    EXPECT_EQ(e->appliedCount(TweakCategory::privacy), 1);
    EXPECT_EQ(e->appliedCount(TweakCategory::ai), 0);
}

TEST_F(EngineState, ReportingScanPublishesProgressThenSummaryAndChanges) {
    auto e = engine(catalog());
    const QList<Tweak> tweaks = catalog();
    QSet<QString> titles;
    for (const Tweak& t : tweaks)
        titles << t.title;
    writeState(QStringLiteral("a"), "ON");
    writeState(QStringLiteral("b"), "OFF");
    sip = true; // "d" needs SIP off and prints no marker: unavailable

    QList<ScanProgress> progress;
    // Counts the moments when a scan is running but neither progress nor summary is there to show.
    // It must stay 0 through both reporting scans.
    int gaps = 0;
    // The signal may fire again with the same progress, so only a value that differs from the last
    // one is recorded.
    QObject::connect(e.get(), &TweakEngine::changed, [&] {
        if (e->scanProgress() && (progress.isEmpty() || !(progress.last() == *e->scanProgress())))
            progress << *e->scanProgress();
        if (e->isRefreshing() && !e->scanProgress() && !e->scanSummary()) ++gaps;
    });

    scan(*e, true);
    // Five entries: the opening 0 of 4, then one for each of the four tweaks. The titles may come
    // in any order, so only membership is checked below.
    ASSERT_EQ(progress.size(), 5);
    EXPECT_EQ(progress.first(), (ScanProgress{0, 4, QString()}));
    for (qsizetype i = 1; i < progress.size(); ++i) {
        EXPECT_EQ(progress[i].done, i);
        EXPECT_EQ(progress[i].total, 4);
        EXPECT_TRUE(titles.contains(progress[i].current)) << progress[i].current.toStdString();
    }
    EXPECT_FALSE(e->scanProgress());
    EXPECT_FALSE(e->isRefreshing());
    ASSERT_TRUE(e->scanSummary());
    // Four tweaks scanned, one applied ("a") and one unavailable ("d").
    EXPECT_EQ(*e->scanSummary(), (ScanSummary{4, 1, 1, {}})); // first scan: no changes

    // One state flips between two scans: exactly that change is listed.
    writeState(QStringLiteral("a"), "OFF");
    // Without clearing it, the old summary would satisfy the check below and also hide a gap from
    // the counter.
    e->setScanSummary(std::nullopt);
    progress.clear();
    scan(*e, true);
    ASSERT_TRUE(e->scanSummary());
    EXPECT_EQ(
        *e->scanSummary(),
        (ScanSummary{4, 0, 1, {ScanChange{"a", "Alpha", TweakState::applied, TweakState::notApplied}}}));
    EXPECT_EQ(gaps, 0);

    // A silent scan leaves the summary alone and publishes no progress.
    writeState(QStringLiteral("b"), "ON");
    // "b" changes state in the silent scan, so an unchanged summary shows that the scan left it
    // alone, while stateOf shows that the new state was still taken.
    const ScanSummary before = *e->scanSummary();
    progress.clear();
    scan(*e, false);
    EXPECT_TRUE(progress.isEmpty());
    EXPECT_EQ(e->scanSummary(), std::optional<ScanSummary>(before));
    EXPECT_EQ(e->stateOf(QStringLiteral("b")), TweakState::applied);
    EXPECT_EQ(e->stateOf(QStringLiteral("d")), TweakState::unavailable);
}

TEST_F(EngineState, ScanReplacesTheWholeMapAndRunsNoAdminCommand) {
    Tweak root = stateTweak(QStringLiteral("root"), QStringLiteral("Root"), Privilege::admin);
    auto e = engine({root});
    writeState(QStringLiteral("root"), "ON");
    scan(*e);
    EXPECT_EQ(e->state(), (QHash<QString, TweakState>{{"root", TweakState::applied}}));
    EXPECT_EQ(adminRuns, 0); // status commands always run as the user
    // One scan reads the state exactly once, and the single refresh below adds exactly one more
    // read.
    EXPECT_EQ(reads(QStringLiteral("root")), 1);

    ASSERT_TRUE(await(e->refresh(root)));
    EXPECT_EQ(reads(QStringLiteral("root")), 2);
}

TEST_F(EngineState, OverlappingScansKeepRefreshingUntilTheLastEnds) {
    Tweak g = stateTweak(QStringLiteral("g"), QStringLiteral("Gated"));
    // The gate holds each status command until the test opens it, which fixes how the two scans
    // overlap.
    g.statusCommand = gated(QStringLiteral("cat ") + quoted(QStringLiteral("g")));
    auto e = engine({g});
    writeState(QStringLiteral("g"), "ON");

    QFuture<void> first = e->refreshAll(true);
    // Waiting for the first arrival before starting the second scan makes gate 1 belong to the
    // first scan and gate 2 to the second.
    ASSERT_TRUE(awaitCondition([&] { return arrived(1); }));
    QFuture<void> second = e->refreshAll(false);
    ASSERT_TRUE(awaitCondition([&] { return arrived(2); }));
    EXPECT_TRUE(e->isRefreshing());

    open(1);
    ASSERT_TRUE(await(first));
    EXPECT_TRUE(e->isRefreshing()); // the second scan still runs
    // The first scan was the reporting one, so its summary is out even though the silent one is
    // still running.
    EXPECT_TRUE(e->scanSummary());

    // The first scan has ended and the second still waits at its gate, so only the second can read
    // OFF.
    writeState(QStringLiteral("g"), "OFF");
    open(2);
    ASSERT_TRUE(await(second));
    EXPECT_FALSE(e->isRefreshing());
    EXPECT_EQ(e->stateOf(QStringLiteral("g")), TweakState::notApplied); // the later one last
}

// The scan's hook sees the state the scan read; a single re-read or a switch does not call it.
TEST_F(EngineState, EveryFullScanCallsItsHookOnceItsStateIsInPlace) {
    const Tweak a = stateTweak(QStringLiteral("a"), QStringLiteral("Alpha"));
    auto e = engine({a});
    QList<TweakState> seen;
    // The hook reads the state at the moment it is called, so a recorded value equal to the new
    // marker proves the state map was updated first.
    e->setOnScanFinished([&] { seen << e->stateOf(QStringLiteral("a")); });
    writeState(QStringLiteral("a"), "ON");
    scan(*e, true);
    writeState(QStringLiteral("a"), "OFF");
    scan(*e, false);
    EXPECT_EQ(seen, (QList<TweakState>{TweakState::applied, TweakState::notApplied}));

    ASSERT_TRUE(await(e->refresh(a)));
    ASSERT_TRUE(await(e->set(a, TweakState::applied)));
    EXPECT_EQ(seen.size(), 2);
}
