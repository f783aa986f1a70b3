// The search's rules as plain values, and the model's search operations over a fake Mac.
#include "app/FakeParts.h"
#include "support/TestSupport.h"

#include "app/search/SearchFocusController.h"
#include "app/search/SearchLogic.h"
#include "core/Defaults.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

using SearchLogic::singleLine;

// The title is the key in capitals and the summary a single letter, so a body that took in the
// title would show it at once in the expected strings.
Tweak tweak(const QString& key, TweakCategory category, QSet<TweakTag> tags = {}) {
    Tweak t = FakeMac::tweak(key, category);
    t.title = key.toUpper();
    t.summary = QStringLiteral("S");
    t.tags = std::move(tags);
    return t;
}

SystemAction action(const QString& key, bool destructive = false) {
    SystemAction a;
    a.key = key;
    a.title = key.toUpper();
    a.summary = QStringLiteral("A");
    a.icon = QStringLiteral("bolt");
    // The "act " prefix is what the ModelSearch fixture's shell looks for when it counts runs.
    a.command = QStringLiteral("act ") + key;
    a.destructive = destructive;
    return a;
}

TEST(SearchRules, SearchingNeedsModeOnAndMoreThanBlanks) {
    struct Case {
        bool active;
        QString query;
        bool searching;
    };
    // No-break and em spaces count as blanks just as tabs do, yet a lone line feed counts as text.
    // With the mode off, even "dns" is not a search.
    for (const Case& c :
         {Case{true, QString(), false}, Case{true, QStringLiteral("   "), false},
          Case{true, QStringLiteral("\t"), false}, Case{true, QStringLiteral("\u00a0"), false},
          Case{true, QStringLiteral(" \u2003\t"), false}, Case{false, QStringLiteral("dns"), false},
          Case{true, QStringLiteral("\n"), true}, Case{true, QStringLiteral(" dns "), true}}) {
        SCOPED_TRACE(c.query.toStdString());
        EXPECT_EQ(SearchLogic::isSearching(c.active, c.query), c.searching);
    }
}

TEST(SearchRules, TheFieldKeepsOneLine) {
    struct Case {
        QString text;
        QString single;
        int cursor;
        int moved;
    };
    // A run of line breaks inside the text becomes one blank, while runs at either end vanish. The
    // cursor moves with the text before it: in "ab", two line feeds, "cd", position 3 lies between
    // the breaks and lands after the blank, at 3, while position 2 stays before it. With two
    // leading breaks and two inner ones, the end at 8 becomes 5, the length of "ab cd".
    for (const Case& c :
         {Case{QStringLiteral("\n"), QString(), 1, 0}, Case{QStringLiteral("\r\n\u2028"), QString(), 3, 0},
          Case{QStringLiteral("dark\nmode"), QStringLiteral("dark mode"), 5, 5},
          Case{QStringLiteral("dns\n"), QStringLiteral("dns"), 4, 3},
          Case{QStringLiteral("a\u000b\u000c\u0085\u2029b"), QStringLiteral("a b"), 6, 3},
          Case{QStringLiteral("\n\nab\r\rcd"), QStringLiteral("ab cd"), 8, 5},
          Case{QStringLiteral("ab\n\ncd"), QStringLiteral("ab cd"), 3, 3},
          Case{QStringLiteral("ab\n\ncd"), QStringLiteral("ab cd"), 2, 2},
          Case{QStringLiteral("dark mode"), QStringLiteral("dark mode"), 4, 4}}) {
        SCOPED_TRACE(c.text.toStdString());
        // singleLine moves the cursor through the pointer, so it gets a copy and the table's row
        // stays const.
        int cursor = c.cursor;
        EXPECT_EQ(singleLine(c.text, &cursor), c.single);
        EXPECT_EQ(cursor, c.moved);
    }
}

TEST(SearchRules, SearchableBodies) {
    // A key with the single gain "privacy" in the catalogue's table.
    const Tweak example =
        tweak(QStringLiteral("disable-personalized-ads"), TweakCategory::privacy, {TweakTag::privacyFocused});
    // The order is summary, category title, tags, gains, key, joined by single blanks. The title
    // "DISABLE-PERSONALIZED-ADS" is not part of the body.
    EXPECT_EQ(SearchLogic::tweakBody(example), QStringLiteral("S Privacy privacyFocused More private "
                                                              "disable-personalized-ads"));
    // Empty tags and gains leave their blanks; the category keeps its raw title.
    EXPECT_EQ(SearchLogic::tweakBody(tweak(QStringLiteral("k"), TweakCategory::security)),
              QStringLiteral("S Security & Network   k"));
    // Tags in declaration order, gains in their stored order.
    const Tweak many = tweak(QStringLiteral("firewall-stealth"), TweakCategory::security,
                             {TweakTag::security, TweakTag::usesAI});
    // The tags are handed over as security, usesAI and come out the other way round. A QSet keeps
    // no order of its own, so the body has to impose one to stay the same from run to run.
    EXPECT_EQ(SearchLogic::tweakBody(many),
              QStringLiteral("S Security & Network usesAI security Hardened More "
                             "private firewall-stealth"));
    // Only the summary and the key go in; title, icon and command stay out.
    EXPECT_EQ(SearchLogic::actionBody(action(QStringLiteral("flush-dns"))), QStringLiteral("A flush-dns"));
}

TEST(SearchRules, GroupsStayInOrderAndUnknownIdsGo) {
    const QList<SearchPage> pages = {
        {Panel::dashboard(), QStringLiteral("Dashboard"), QStringLiteral("d"), QStringLiteral("i")},
        {Panel::services(), QStringLiteral("Services"), QStringLiteral("s"), QStringLiteral("i")}};
    const QList<Tweak> tweaks = {tweak(QStringLiteral("t1"), TweakCategory::power),
                                 tweak(QStringLiteral("t2"), TweakCategory::ai)};
    const QList<SystemAction> actions = {action(QStringLiteral("a1")), action(QStringLiteral("a2"))};
    QStringList queries;
    QList<QStringList> handed;
    // Each group's ids come back shuffled, with ids of other groups and of nothing mixed in.
    const SearchLogic::Ranker rank = [&](const QString& query, const QList<SearchableItem>& items) {
        // Records the query of each call, so the test can tell both how often the ranker ran and
        // with what text.
        queries << query;
        QStringList ids;
        for (const SearchableItem& item : items)
            ids << item.id;
        // Kept before the ids are reversed below, to show the order in which results passed the
        // items in.
        handed << ids;
        // An id of another group: the best-scoring action still comes after the last page.
        const QString foreign = ids.first().startsWith(QLatin1String("action:"))
                                    ? QStringLiteral("tweak:t1")
                                    : QStringLiteral("action:a2");
        // Both strangers lead the answer, where a merge that trusted the ranker's ids would put
        // them first. The ids that belong to the group follow in reverse, so a group that ignored
        // the ranking would show too.
        QStringList out = {foreign, QStringLiteral("page:Nowhere")};
        for (auto it = ids.crbegin(); it != ids.crend(); ++it)
            out << *it;
        return out;
    };
    const QList<SearchResultRow> rows =
        SearchLogic::results(QStringLiteral(" dns\n"), pages, tweaks, actions, rank);
    QStringList ids;
    for (const SearchResultRow& row : rows)
        ids << row.id();
    // Groups come as pages, tweaks, actions, and within each the ranker's reversed order holds.
    // The foreign "action:a2" appears once, in its own group, although the ranker also returned it
    // for pages and tweaks.
    EXPECT_EQ(ids, (QStringList{"page:Services", "page:Dashboard", "tweak:t2", "tweak:t1", "action:a2",
                                "action:a1"}));
    // One call for each of the three groups, each with the query untouched: neither the leading
    // blank nor the line feed is trimmed before ranking.
    EXPECT_EQ(queries, QStringList(3, QStringLiteral(" dns\n")));
    EXPECT_EQ(handed, (QList<QStringList>{{"page:Dashboard", "page:Services"},
                                          {"tweak:t1", "tweak:t2"},
                                          {"action:a1", "action:a2"}}));
    // Asserted, not merely expected, because the next line dereferences the row's tweak. Row 2 is
    // the first after the two pages, and t2 leads its group.
    ASSERT_EQ(rows[2].kind(), SearchResultRow::Kind::tweak);
    EXPECT_EQ(rows[2].tweak()->category, TweakCategory::ai);
    EXPECT_EQ(rows[0].page()->panel, Panel::services());
}

TEST(SearchRules, SelectionStopsAtBothEnds) {
    struct Case {
        qint64 selection, delta, count, moved;
    };
    // The sum is clamped, not the starting selection: 9 - 1 = 8 becomes 2 of 3, where clamping
    // first would give 1, and -4 + 1 = -3 becomes 0, not 1. An empty list gives 0 whatever the
    // input. The last row would overflow in a plain addition and must still end at 2.
    for (const Case& c :
         {Case{0, 1, 0, 0}, Case{5, -1, 0, 0}, Case{0, -1, 3, 0}, Case{0, 1, 3, 1}, Case{2, 1, 3, 2},
          Case{9, -1, 3, 2}, Case{-4, 1, 3, 0}, Case{std::numeric_limits<qint64>::max(), 1, 3, 2}}) {
        SCOPED_TRACE(testing::Message() << c.selection << " + " << c.delta << " of " << c.count);
        EXPECT_EQ(SearchLogic::movedSelection(c.selection, c.delta, c.count), c.moved);
    }
}

TEST(SearchRules, Texts) {
    // The trailing blank of the query is shown as typed, and with no matches the hint about the
    // keys is left out.
    EXPECT_EQ(SearchLogic::countLine(0, QStringLiteral("zzz ")), QStringLiteral("No matches for “zzz ”"));
    EXPECT_EQ(SearchLogic::countLine(1, QStringLiteral("dns")),
              QStringLiteral("1 result for “dns” · ↑↓ to browse, ⏎ to open"));
    EXPECT_EQ(SearchLogic::countLine(12, QStringLiteral("dns")),
              QStringLiteral("12 results for “dns” · ↑↓ to browse, ⏎ to open"));
    EXPECT_EQ(SearchLogic::runTitle(action(QStringLiteral("a"))), QStringLiteral("Run"));
    // A destructive action's button title ends in an ellipsis, but its label, checked next, names
    // the action without one.
    EXPECT_EQ(SearchLogic::runTitle(action(QStringLiteral("a"), true)), QStringLiteral("Run…"));
    EXPECT_EQ(SearchLogic::runLabel(action(QStringLiteral("a"), true)), QStringLiteral("Run A"));
}

// The controller between a stand-in model, which reports each write back at once as the real
// one does, and a stand-in focus, which reports each change as Qt does.
struct FocusRig {
    SearchFocusController::Watched model;
    qint64 selection = 7;
    bool focused = false;
    QStringList log;
    std::unique_ptr<SearchFocusController> controller;

    explicit FocusRig(SearchFocusController::Watched start) : model(std::move(start)) {
        // The callbacks are given by position: move, activate, clear, selection, search mode,
        // focus. They capture this, so a rig must stay where it was built. Several of them call
        // back into the controller before they return, which puts nested outputs into the log in
        // the order they happen.
        controller = std::make_unique<SearchFocusController>(
            SearchFocusController::Outputs{
                [this](qint64 d) { log << QStringLiteral("move %1").arg(d); },
                [this] { log << QStringLiteral("activate"); },
                [this] {
                    log << QStringLiteral("clear");
                    // Query, selection, then mode, the order in which the real model's clearSearch
                    // writes them, as ClearAndMove below records. Switching the mode off last
                    // means the controller hears of it when the query is already empty.
                    setQuery(QString());
                    selection = 0;
                    setActive(false);
                },
                [this](qint64 s) {
                    log << QStringLiteral("selection %1").arg(s);
                    selection = s;
                },
                [this](bool on) {
                    log << (on ? QStringLiteral("search on") : QStringLiteral("search off"));
                    setActive(on);
                },
                [this](bool take) {
                    log << (take ? QStringLiteral("take focus") : QStringLiteral("leave focus"));
                    setFocus(take);
                },
            },
            model);
    }
    void setQuery(const QString& q) {
        model.searchQuery = q;
        controller->modelChanged(model);
    }
    void setActive(bool on) {
        model.searchActive = on;
        controller->modelChanged(model);
    }
    void token() {
        // The change of the number is the request, not its value: a rig that starts at 3 asks for
        // nothing until this makes it 4.
        ++model.focusToken;
        controller->modelChanged(model);
    }
    void setFocus(bool on) {
        // A request for the state already held is logged by the caller but not reported, as Qt
        // sends no focus event for it. Otherwise a token while focused would come back as a fresh
        // focus-in.
        if (on == focused) return;
        // Stored before the controller is told, because its answer may call setFocus again and
        // must meet the new state.
        focused = on;
        controller->focusChanged(on);
    }
};

TEST(SearchFocus, Sequences) {
    using Key = SearchFocusController::Key;
    struct Case {
        const char* name;
        // The values are the focus token, whether search is active, and the query.
        SearchFocusController::Watched start;
        std::function<void(FocusRig&)> events;
        // The whole sequence of outputs, compared exactly, so an extra or repeated request fails
        // as well as a lost one.
        QStringList log;
        bool active;
        bool focused;
    };
    const QString dns = QStringLiteral("dns");
    const Case cases[] = {
        {"a click into the field turns search on",
         {0, false, dns},
         [](FocusRig& r) { r.setFocus(true); },
         {"search on"},
         true,
         true},
        {"escape with an empty query ends search mode and the focus",
         {0, false, {}},
         [](FocusRig& r) {
             r.setFocus(true);
             // Clearing switches the mode off while the field is focused, which by itself asks to
             // leave the focus, as the row click case shows. Together with the key's own request
             // that makes two; the later one finds the focus gone and does nothing.
             r.controller->key(Key::escape);
         },
         {"search on", "clear", "leave focus", "leave focus"},
         false,
         false},
        {"the token while focused asks again and changes nothing else",
         {0, false, {}},
         [](FocusRig& r) {
             r.setFocus(true);
             // Only "take focus" follows. The rig is already focused, so setFocus returns early
             // and no second "search on" arises.
             r.token();
         },
         {"search on", "take focus"},
         true,
         true},
        {"the token while not focused takes the focus and turns search on",
         {3, false, dns},
         [](FocusRig& r) { r.token(); },
         {"take focus", "search on"},
         true,
         true},
        {"typing while focused puts the selection first and keeps search on",
         {0, false, {}},
         [](FocusRig& r) {
             r.setFocus(true);
             // Each changed query gives its own pair, "selection 0" then "search on", even though
             // the mode is already on; two letters make two pairs.
             r.setQuery(QStringLiteral("d"));
             r.setQuery(QStringLiteral("dn"));
         },
         {"search on", "selection 0", "search on", "selection 0", "search on"},
         true,
         true},
        {"a query changed elsewhere while not focused only resets the selection",
         {0, false, {}},
         [](FocusRig& r) { r.setQuery(QStringLiteral("x")); },
         {"selection 0"},
         false,
         false},
        {"a row click while typing ends search mode, keeps the text and takes the focus away",
         {0, false, {}},
         [](FocusRig& r) {
             r.setFocus(true);
             r.setQuery(QStringLiteral("dns"));
             // Stands for the model ending search mode by itself. The query is not touched, so no
             // "selection 0" follows, only the request to give up the focus.
             r.setActive(false);
         },
         {"search on", "selection 0", "search on", "leave focus"},
         false,
         false},
        {"losing the focus by a click elsewhere leaves search mode on",
         {0, false, dns},
         [](FocusRig& r) {
             r.setFocus(true);
             // Nothing is logged for this: losing the focus neither switches the mode off nor asks
             // again to leave.
             r.setFocus(false);
         },
         {"search on"},
         true,
         false},
        {"arrows and return go to the model whatever the state",
         {0, false, {}},
         [](FocusRig& r) {
             r.controller->key(Key::down);
             r.controller->key(Key::up);
             r.controller->key(Key::enter);
         },
         {"move 1", "move -1", "activate"},
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FocusRig rig(c.start);
        c.events(rig);
        EXPECT_EQ(rig.log, c.log);
        EXPECT_EQ(rig.model.searchActive, c.active);
        EXPECT_EQ(rig.focused, c.focused);
        // The controller keeps its own idea of the focus, which must agree with the rig's after
        // all nested calls have returned.
        EXPECT_EQ(rig.controller->focused(), c.focused);
    }
}

// The model's search operations over a small fake catalogue.
class ModelSearch : public ::testing::Test {
protected:
    TemporaryHome home;
    FakeMac mac;
    // Atomic, so that the shell callback may count from a thread other than the test's.
    std::atomic<int> actionRuns{0};
    // Declared last and so destroyed first, while the counter and the fake Mac that its shell
    // callback uses still exist.
    std::unique_ptr<AppModel> model;

    void SetUp() override {
        Defaults::standard().setBool(QStringLiteral("didOnboard"), true);
        AppModel::Parts parts = mac.parts({tweak(QStringLiteral("dns-cache"), TweakCategory::privacy),
                                           tweak(QStringLiteral("dock-speed"), TweakCategory::snappiness)});
        SystemAction reindex = action(QStringLiteral("reindex-spotlight"), true);
        reindex.title = QStringLiteral("Rebuild Spotlight Index");
        parts.engine.actions = {reindex};
        // Counts the fixture actions' commands by their prefix and passes every command on to the
        // fake Mac. It has to be set before the parts are moved into the model.
        parts.engine.shell = [this](const QString& command) {
            if (command.startsWith(QLatin1String("act "))) ++actionRuns;
            return mac.run(command);
        };
        model = std::make_unique<AppModel>(std::move(parts));
        // Waiting for boot here keeps its own changes out of the writes that the tests record.
        ASSERT_TRUE(await(model->bootChain()));
    }
    void search(const QString& query, qint64 selection = 0) {
        model->setSearchQuery(query);
        model->setSearchActive(true);
        // Set last, so that the selection asked for stands whatever the two calls before it do.
        // Values out of range are allowed, and Activation relies on that.
        model->setSearchSelection(selection);
    }
    QStringList ids() const {
        QStringList list;
        for (const SearchResultRow& row : model->searchResults())
            list << row.id();
        return list;
    }
};

TEST_F(ModelSearch, ResultsAndPages) {
    EXPECT_EQ(AppModel::searchPages().size(), 7);
    EXPECT_EQ(AppModel::searchPages()[6].subtitle,
              QStringLiteral("Background launchd jobs — MySQL, PHP, nginx, updaters. Stop or disable them"));
    search(QStringLiteral("dns"));
    EXPECT_EQ(ids(), QStringList{QStringLiteral("tweak:dns-cache")});
    // The key and the category title are searchable.
    search(QStringLiteral("Snappiness"));
    // Neither the key nor the title of this tweak contains the word, so the match has to come from
    // the body.
    EXPECT_EQ(ids(), QStringList{QStringLiteral("tweak:dock-speed")});
    search(QStringLiteral("spotlight"));
    EXPECT_EQ(ids(), QStringList{QStringLiteral("action:reindex-spotlight")});
    model->setSearchActive(false);
    // The query is still "spotlight" here; switching the mode off is enough to empty the results.
    EXPECT_TRUE(ids().isEmpty());
    search(QStringLiteral(" \t "));
    EXPECT_TRUE(ids().isEmpty());
}

TEST_F(ModelSearch, ClearAndMove) {
    QStringList writes;
    QObject::connect(model.get(), &AppModel::changed, [&] {
        writes << QStringLiteral("%1|%2|%3")
                      .arg(model->searchQuery())
                      .arg(model->searchSelection())
                      .arg(model->searchActive());
    });
    search(QStringLiteral("dns"), 4);
    writes.clear();
    model->moveSearchSelection(+1);
    model->moveSearchSelection(-1);
    model->clearSearch();
    // With one result, 4 + 1 is clamped to 0 and the step back stays at 0, yet both moves are
    // reported. Clearing then gives three reports, for query, selection and mode, so a listener
    // sees the states in between.
    EXPECT_EQ(writes, (QStringList{"dns|0|1", "dns|0|1", "|0|1", "|0|1", "|0|0"}));
    model->moveSearchSelection(+1);
    // With search cleared there are no results, and a move over an empty list stays at 0.
    EXPECT_EQ(model->searchSelection(), 0);
}

// Pages and tweaks lead to a panel and end search mode, keeping the query; an action runs in place
// and leaves the mode on.
TEST_F(ModelSearch, Activation) {
    // Out of range: nothing at all.
    for (const qint64 selection : {qint64(-1), qint64(1)}) {
        search(QStringLiteral("dns"), selection);
        int writes = 0;
        // Connected after search(), whose own writes would otherwise be counted.
        auto counter = QObject::connect(model.get(), &AppModel::changed, [&] { ++writes; });
        model->activateSelectedSearchResult();
        // The lambda refers to this pass's counter, so it must not outlive the pass.
        QObject::disconnect(counter);
        EXPECT_EQ(writes, 0);
        EXPECT_TRUE(model->searchActive());
    }

    search(QStringLiteral("Dashboard"));
    // Moves away from the target first, so that arriving at the dashboard proves the activation
    // did it.
    model->setPanel(Panel::services());
    model->activateSelectedSearchResult();
    EXPECT_EQ(model->panel(), Panel::dashboard());
    EXPECT_FALSE(model->searchActive());
    EXPECT_EQ(model->searchQuery(), QStringLiteral("Dashboard"));

    search(QStringLiteral("dns"));
    model->activateSelectedSearchResult();
    // A tweak has no panel of its own; its category's panel opens.
    EXPECT_EQ(model->panel(), Panel::category(TweakCategory::privacy));
    EXPECT_FALSE(model->searchActive());
    EXPECT_EQ(model->searchQuery(), QStringLiteral("dns"));
    EXPECT_EQ(model->searchSelection(), 0);

    // A destructive action runs at once, each time, and search stays on.
    search(QStringLiteral("spotlight"));
    model->activateSelectedSearchResult();
    model->activateSelectedSearchResult();
    // The count rises before the command runs, so reaching 2 does not mean the work is over; the
    // engine must be idle too. Two runs are required although the second activation follows the
    // first without waiting.
    EXPECT_TRUE(awaitCondition([&] { return model->engine().busy().isEmpty() && actionRuns == 2; }, 10000));
    EXPECT_EQ(actionRuns.load(), 2);
    EXPECT_TRUE(model->isSearching());
    EXPECT_EQ(model->searchQuery(), QStringLiteral("spotlight"));
    EXPECT_EQ(model->searchSelection(), 0);
}

} // namespace
