/*
 * Checks the fixed header and empty-state lookups, then drives list views over an engine built by
 * the shared fixture. The view tests follow one path: build tweaks, hand them to an engine, open a
 * view on a section, change something through a star, the engine's order, a new section or a
 * batch, and let the event loop run before reading the rows. Row identity counts as well as
 * content, so two of the tests hold on to row pointers to show that updates move or refresh rows
 * instead of rebuilding them.
 */
#include "support/TweakEngineFixture.h"

#include "panels/tweaks/SymbolButton.h"
#include "panels/tweaks/TweakListView.h"
#include "panels/tweaks/TweakRow.h"
#include "ui/HeroHeader.h"
#include "ui/Spinner.h"
#include "ui/ToggleSwitch.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

using TweakListLogic::Header;

TEST(TweakListLogic, HeadersAndEmptyState) {
    const struct {
        TweakSection section;
        Header header;
    } rows[] = {
        {TweakSection::of(TweakCategory::performance),
         {"gauge.with.dots.needle.67percent", "Performance", "Raw throughput and latency."}},
        {TweakSection::of(TweakCategory::power),
         {"bolt.fill", "Power", "Trade battery for sustained speed."}},
        {TweakSection::of(TweakCategory::snappiness),
         {"hare.fill", "Snappiness", "Cut animation and input delays."}},
        {TweakSection::of(TweakCategory::privacy),
         {"hand.raised.fill", "Privacy", "Reduce telemetry and analytics."}},
        {TweakSection::of(TweakCategory::services),
         {"gearshape.2.fill", "Background Services", "Silence heavy background daemons."}},
        {TweakSection::of(TweakCategory::security),
         {"lock.shield.fill", "Security & Network", "Firewall, stealth, and network tuning."}},
        {TweakSection::of(TweakCategory::ai),
         {"sparkles", "AI & Intelligence", "Turn off on-device intelligence work."}},
        {TweakSection::favorites(), {"star", "Favorites", "Your pinned tweaks, all in one place."}},
    };
    // All sections share one assertion, so the title is streamed to tell which of them failed.
    for (const auto& row : rows)
        EXPECT_EQ(TweakListLogic::header(row.section), row.header) << row.header.title.toStdString();
    EXPECT_EQ(TweakListLogic::emptyState(),
              (TweakListLogic::EmptyState{"star", "No favorites yet",
                                          "Click the star on any tweak to pin it here."}));
    EXPECT_EQ(TweakSection::of(TweakCategory::ai), TweakSection::of(TweakCategory::ai));
    EXPECT_FALSE(TweakSection::of(TweakCategory::ai) == TweakSection::of(TweakCategory::power));
    EXPECT_FALSE(TweakSection::of(TweakCategory::ai) == TweakSection::favorites());
}

// The key list lets a single assertion cover both membership and order of a view's rows.
class TweakListTest : public TweakEngineFixture {
protected:
    static QStringList keys(const TweakListView& view) {
        QStringList list;
        for (TweakRow* row : view.rows())
            list << row->tweak().key;
        return list;
    }
    // The second pass gives work queued during the first a chance to run before a test reads the
    // view.
    static void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

TEST_F(TweakListTest, RowsFollowFavouritesAndOrderInPlace) {
    QList<Tweak> tweaks;
    for (const char* key : {"a", "b", "c"}) {
        Tweak t = stateTweak(QString::fromLatin1(key), QString::fromLatin1(key).toUpper());
        t.category = TweakCategory::power;
        tweaks << t;
    }
    // Both views share one engine, which is the only link between them: a star clicked in one has
    // to reach the other through it.
    auto e = engine(tweaks);
    TweakListView favorites(*e, TweakSection::favorites());
    TweakListView power(*e, TweakSection::of(TweakCategory::power));
    // isHidden is asked rather than isVisible, because these views are never shown and isVisible
    // would be false for every child.
    EXPECT_FALSE(favorites.emptyStateWidget()->isHidden());
    EXPECT_TRUE(favorites.scrollArea()->isHidden());
    EXPECT_EQ(keys(power), (QStringList{"a", "b", "c"}));

    // Starred from the category list, in the engine's order rather than the starring order.
    power.rows()[2]->star()->click();
    power.rows()[0]->star()->click();
    settle();
    EXPECT_EQ(keys(favorites), (QStringList{"a", "c"}));
    EXPECT_TRUE(favorites.emptyStateWidget()->isHidden());

    // A row destroyed by an update would turn its guarded pointer null, so the comparisons below
    // fail if a or c is rebuilt when b joins or when the order changes.
    const QPointer<TweakRow> a = favorites.rows()[0], c = favorites.rows()[1];
    // Starred in the category list: it joins the open favourites list at its engine position.
    power.rows()[1]->star()->click();
    settle();
    EXPECT_EQ(keys(favorites), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(favorites.rows()[0], a.data());
    EXPECT_EQ(favorites.rows()[2], c.data());
    // Takes b out again, so that the new order below also has to skip a key that isn't starred.
    power.rows()[1]->star()->click();
    settle();

    // The engine's order {c, b, a} filtered by the favourites a and c leaves {c, a}: the same two
    // row objects, now swapped.
    e->setOrder({"c", "b", "a"});
    settle();
    EXPECT_EQ(keys(favorites), (QStringList{"c", "a"}));
    EXPECT_EQ(favorites.rows()[0], c.data());
    EXPECT_EQ(favorites.rows()[1], a.data());

    // Un-starring the last favourite from within the favourites list.
    favorites.rows()[0]->star()->click();
    settle();
    // Index 0 is a different row this time: c has gone and a has moved up. Without the settle in
    // between, the list might still hold the row just un-starred.
    favorites.rows()[0]->star()->click();
    settle();
    EXPECT_TRUE(keys(favorites).isEmpty());
    EXPECT_FALSE(favorites.emptyStateWidget()->isHidden());
}

TEST_F(TweakListTest, SetSectionSwapsHeaderAndRowsScrolledToTheTop) {
    QList<Tweak> tweaks;
    // The count has to make the list outgrow the 400 pixel high view, since a scroll bar whose
    // maximum is 0 has nothing to return from.
    for (int i = 0; i < 20; ++i) {
        Tweak t = stateTweak(QStringLiteral("p%1").arg(i), QStringLiteral("P%1").arg(i));
        t.category = TweakCategory::power;
        tweaks << t;
    }
    Tweak privacy = stateTweak(QStringLiteral("q"), QStringLiteral("Q"));
    privacy.category = TweakCategory::privacy;
    tweaks << privacy;
    auto e = engine(tweaks);
    TweakListView view(*e, TweakSection::of(TweakCategory::power));
    view.resize(800, 400);
    // Showing the view and settling makes the layout run, and the scroll bar gets its range from
    // that layout.
    view.show();
    settle();
    view.scrollArea()->verticalScrollBar()->setValue(view.scrollArea()->verticalScrollBar()->maximum());
    view.setSection(TweakSection::of(TweakCategory::privacy));
    settle();
    EXPECT_EQ(view.header()->title(), QStringLiteral("Privacy"));
    EXPECT_EQ(keys(view), QStringList{"q"});
    EXPECT_EQ(view.scrollArea()->verticalScrollBar()->value(), 0);

    // A category with nothing in it shows the favourites' empty state.
    view.setSection(TweakSection::of(TweakCategory::ai));
    EXPECT_EQ(view.header()->title(), QStringLiteral("AI & Intelligence"));
    EXPECT_FALSE(view.emptyStateWidget()->isHidden());
}

// Holding tweaks 0, 25 and 50 stops the batch at its start, middle and end, so the whole list can
// be read at known moments instead of racing the engine.
TEST_F(TweakListTest, ABatchOverEveryFavouriteKeepsEachRowAndEachSpinnerFollowsItsOwnKey) {
    // The batch runs the tweaks one by one; three of them wait on a FIFO of their own.
    const int held[] = {0, 25, 50};
    QList<Tweak> tweaks;
    QSet<QString> all;
    QHash<int, QString> fifos;
    for (int i = 0; i < 51; ++i) {
        Tweak t = stateTweak(QStringLiteral("t%1").arg(i), QStringLiteral("T%1").arg(i));
        if (std::find(std::begin(held), std::end(held), i) != std::end(held)) {
            fifos.insert(i, makeFifo(t.key + QStringLiteral(".fifo")));
            // The wait goes in front of the normal command, so the key stays busy and the state
            // file unchanged until the FIFO is released.
            t.applyCommand = holdOn(fifos.value(i)) + t.applyCommand;
        }
        writeState(t.key, "OFF");
        tweaks << t;
        all.insert(t.key);
    }
    auto e = engine(tweaks);
    scan(*e);
    e->setFavorites(all);
    TweakListView view(*e, TweakSection::favorites());
    settle();
    const QList<TweakRow*> before = view.rows();
    ASSERT_EQ(before.size(), 51);
    // Equal addresses alone don't prove survival, since a new row could be allocated where an old
    // one was freed. The guarded pointers catch that case.
    const QList<QPointer<TweakRow>> alive(before.begin(), before.end());

    QFuture<void> batch = e->apply(all);
    for (const int i : held) {
        const QString key = tweaks[i].key;
        // Asks for exactly this key, not merely for its presence: the batch marks one tweak busy
        // at a time.
        ASSERT_TRUE(awaitCondition([&] { return e->busy() == QSet<QString>{key}; })) << i;
        settle();
        for (int j = 0; j < 51; ++j) {
            TweakRow* row = view.rows()[j];
            // The spinner sits inside a holder widget, and the holder is what the row reports as
            // its trailing control.
            const bool spinning = row->trailingControl() == row->spinner()->parentWidget();
            ASSERT_EQ(spinning, j == i) << "row " << j << " while " << i << " runs";
            // Rows before the held one have finished and read on; the held row itself still reads
            // off. With i = 25, rows 0 to 24 are on and 25 to 50 are off.
            ASSERT_EQ(row->toggle()->isOn(), j < i) << "row " << j << " while " << i << " runs";
        }
        release(fifos.value(i));
    }
    // Tweak 50 is the last of the batch, so after its release the future completes without another
    // hold.
    ASSERT_TRUE(await(batch, 120000));
    settle();
    EXPECT_EQ(view.rows(), before) << "no row was made anew";
    for (const QPointer<TweakRow>& row : alive)
        EXPECT_FALSE(row.isNull());
    for (TweakRow* row : view.rows())
        EXPECT_TRUE(row->toggle()->isOn());
}
