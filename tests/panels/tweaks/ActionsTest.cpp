/*
 * Checks how one-shot system actions are presented, confirmed and run. Pure functions turn catalog
 * entries into texts, pills, locks and a confirm-or-run decision, and are compared with literal
 * values. The widget tests then put a real view over an engine whose actions append a line to a
 * file, so the number of lines tells how often a command ran. Clicks go through the view to the
 * engine, and the engine's busy keys come back as the spinner on the matching card. That return
 * path needs the event loop, so tests call `settle()` before they read the cards.
 */
#include "support/TweakEngineFixture.h"

#include "panels/tweaks/ActionsLogic.h"
#include "panels/tweaks/ActionsView.h"
#include "tweaks/TweakCatalog.h"
#include "ui/ConfirmDialog.h"
#include "ui/Pill.h"
#include "ui/Spinner.h"
#include "ui/SymbolView.h"
#include "ui/TextLabel.h"

#include <QPushButton>
#include <QTest>

using namespace ActionsLogic;

namespace {

// Looks an action up by key in the real catalog. A missing key records a failure and returns a
// default action, so the test goes on and reports its other mismatches too.
SystemAction catalogAction(const QString& key) {
    for (const SystemAction& action : TweakCatalog::actions())
        if (action.key == key) return action;
    ADD_FAILURE() << "no action " << key.toStdString();
    return {};
}

} // namespace

TEST(ActionsLogic, HeaderScriptRowAndConfirmation) {
    EXPECT_EQ(header(),
              (Header{"bolt", "Quick Actions", "One-shot maintenance. Nothing here is permanent."}));
    EXPECT_EQ(
        emergencyScriptRow(),
        (EmergencyScriptRow{"cross.case", "Create Emergency Revert Script",
                            "Writes ~/Documents/zenlar_Revert.sh — reverts every tweak from Terminal if "
                            "the app can't.",
                            "Create"}));

    const SystemAction spotlight = catalogAction(QStringLiteral("reindex-spotlight"));
    const ConfirmDialog::Request ask = confirmation(spotlight);
    EXPECT_EQ(ask.title, QStringLiteral("Run Rebuild Spotlight Index?"));
    // The question reuses the catalog's summary unchanged, while title and button are both built
    // from the action's title.
    EXPECT_EQ(ask.message, spotlight.summary);
    EXPECT_EQ(ask.confirmText, QStringLiteral("Run Rebuild Spotlight Index"));
    EXPECT_TRUE(ask.destructive);

    // Rebuilding the Spotlight index must ask first, while flushing DNS starts straight away.
    EXPECT_EQ(runIntent(spotlight), Intent::confirm);
    EXPECT_EQ(runIntent(catalogAction(QStringLiteral("flush-dns"))), Intent::run);
    EXPECT_EQ(trailing(true), Trailing::spinner);
    EXPECT_EQ(trailing(false), Trailing::runButton);
}

// Walks the real catalog and collects the keys that show a pill or a lock. The lists are compared
// in catalog order, so adding, removing or reordering such an action means changing the expected
// lists.
TEST(ActionsLogic, RealCatalogPillsAndLocks) {
    QStringList pills;
    QStringList locks;
    for (const SystemAction& action : TweakCatalog::actions()) {
        const Row shown = row(action);
        EXPECT_EQ(shown.icon, action.icon);
        EXPECT_EQ(shown.title, action.title);
        EXPECT_EQ(shown.summary, action.summary);
        if (!shown.pill.isEmpty()) {
            EXPECT_EQ(shown.pill, QStringLiteral("Rebuilds data"));
            pills << action.key;
        }
        if (shown.lock) locks << action.key;
    }
    EXPECT_EQ(pills, QStringList{QStringLiteral("reindex-spotlight")});
    EXPECT_EQ(locks, (QStringList{"purge-memory", "flush-dns", "update-adblock", "purge-bloat",
                                  "restart-coreaudio", "reindex-spotlight"}));
}

class ActionsTest : public TweakEngineFixture {
protected:
    // An action that appends a line to its own file each time it runs.
    SystemAction counting(const QString& key, bool destructive, const QString& before = {}) const {
        // The fields are filled by position and must follow the order of the struct's members. The
        // title is the key in capitals, so `wipe` is asked about as `Run WIPE?`. `before` is put
        // in front of the command and can make it wait before it writes its line.
        return {key,
                key.toUpper(),
                key + QStringLiteral(" summary"),
                QStringLiteral("wind"),
                Privilege::user,
                before + QStringLiteral("print x >> ") + quoted(key + QStringLiteral(".runs")),
                destructive,
                false};
    }
    // Counts newlines, one per run. A file that can't be opened, as before the first run, counts
    // as 0.
    int runs(const QString& key) const {
        QFile f(file(key + QStringLiteral(".runs")));
        return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) : 0;
    }
    // A plain `processEvents()` doesn't carry out `deleteLater()` here, so deferred deletions are
    // sent explicitly. The first pass handles what is already queued, the last one what the
    // deletions cause.
    static void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // Run button and spinner share one slot on the card, so the test is which of the two widgets
    // currently fills it.
    static bool spinning(ActionCard* card) { return card->trailingControl() == card->spinner(); }
};

TEST_F(ActionsTest, ADestructiveActionAsksAndRunsOnceOnlyWhenConfirmed) {
    const SystemAction wipe = counting(QStringLiteral("wipe"), true);
    auto e = engine({}, {wipe});
    ActionsView view(*e);
    view.show();
    ActionCard* card = view.row(wipe.key);
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->pill()->isVisible());

    // Confirm comes last, so the count is still 0 each time the dialog opens, and the single run
    // at the end can only come from that answer.
    enum class End { cancel, escape, confirm };
    for (const End end : {End::cancel, End::escape, End::confirm}) {
        SCOPED_TRACE(int(end));
        card->runButton()->click();
        ASSERT_TRUE(view.confirming().has_value());
        EXPECT_EQ(view.confirming()->key, wipe.key);
        auto* dialog = view.findChild<ConfirmDialog*>();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->text(), QStringLiteral("Run WIPE?"));
        EXPECT_EQ(dialog->informativeText(), QStringLiteral("wipe summary"));
        EXPECT_EQ(dialog->buttonRole(dialog->confirmButton()), QMessageBox::DestructiveRole);
        EXPECT_EQ(runs(wipe.key), 0) << "asking runs nothing";
        if (end == End::cancel) dialog->cancelButton()->click();
        if (end == End::escape) QTest::keyClick(dialog, Qt::Key_Escape);
        if (end == End::confirm) dialog->confirmButton()->click();
        // Lets the closed dialog really be deleted. Until then `findChild()` could still return
        // it.
        settle();
        EXPECT_FALSE(view.confirming().has_value());
        EXPECT_FALSE(view.findChild<ConfirmDialog*>());
    }
    ASSERT_TRUE(awaitCondition([&] { return e->busy().isEmpty() && runs(wipe.key) == 1; }));
    // Handles whatever is still queued, then reads the count again, so that a repeated run would
    // show up as more than 1.
    settle();
    EXPECT_EQ(runs(wipe.key), 1);
}

TEST_F(ActionsTest, OtherActionsRunAtOnceWithTheSpinnerUntilTheyEnd) {
    const QString fifo = makeFifo(QStringLiteral("hold"));
    // The command first waits on the pipe, which keeps the action busy until `release()`. The
    // other action has no such wait and is there to show that its card stays unaffected.
    const SystemAction quick = counting(QStringLiteral("quick"), false, holdOn(fifo));
    const SystemAction other = counting(QStringLiteral("other"), false);
    auto e = engine({}, {quick, other});
    ActionsView view(*e);
    view.show();
    ASSERT_EQ(view.rows().size(), 2);
    EXPECT_EQ(view.rows()[0]->action().key, quick.key);
    EXPECT_LT(view.emergencyScriptRow()->y(), view.rows()[0]->y());
    ActionCard* card = view.row(quick.key);
    EXPECT_FALSE(card->pill()->isVisible());
    EXPECT_FALSE(card->lock()->isVisible());

    card->runButton()->click();
    EXPECT_FALSE(view.findChild<ConfirmDialog*>());
    EXPECT_FALSE(view.confirming().has_value());
    settle();
    EXPECT_TRUE(spinning(card));
    EXPECT_FALSE(spinning(view.row(other.key))) << "only its own key";
    release(fifo);
    // Settles inside the condition because the engine may become idle before the card has put its
    // button back.
    ASSERT_TRUE(awaitCondition([&] {
        settle();
        return e->busy().isEmpty() && card->trailingControl() == card->runButton();
    }));
    EXPECT_EQ(runs(quick.key), 1);
    EXPECT_EQ(view.row(quick.key), card) << "kept, not rebuilt";
}

TEST_F(ActionsTest, OverlappingRunsKeepTheSpinnerUntilTheLastEnds) {
    const SystemAction purge = counting(QStringLiteral("purge"), false);
    SystemAction gatedPurge = purge;
    // Only the command changes. Key and output file stay those of `purge`, so `runs()` still
    // counts both runs together.
    gatedPurge.command = gated(purge.command);
    auto e = engine({}, {gatedPurge});
    ActionsView view(*e);
    view.show();
    ActionCard* card = view.row(purge.key);
    // One from the panel, one from elsewhere (the dashboard's chip, the search results).
    card->runButton()->click();
    // Started directly on the engine, so two runs share one key although the card was clicked
    // once.
    QFuture<void> second = e->run(gatedPurge);
    // Both runs must be waiting at their gates before one is opened, otherwise they might not
    // overlap at all.
    ASSERT_TRUE(awaitCondition([&] { return arrived(1) && arrived(2); }));
    open(1);
    ASSERT_TRUE(awaitCondition([&] { return runs(purge.key) == 1; }));
    settle();
    // One run has written its line and the other is still held. An engine that dropped the key at
    // the first end would fail here.
    EXPECT_TRUE(e->busy().contains(purge.key));
    EXPECT_TRUE(spinning(card));
    open(2);
    ASSERT_TRUE(await(second));
    ASSERT_TRUE(awaitCondition([&] {
        settle();
        return e->busy().isEmpty() && card->trailingControl() == card->runButton();
    }));
}

TEST_F(ActionsTest, CreateWritesTheScriptAtEveryPressWithoutAsking) {
    // The folder is created in the test's own home before the script is written into it.
    ASSERT_TRUE(QDir().mkpath(home.file(QStringLiteral("Documents"))));
    const QString script = home.file(QStringLiteral("Documents/zenlar_Revert.sh"));
    auto e = engine({stateTweak(QStringLiteral("a"), QStringLiteral("A"))});
    ActionsView view(*e);
    view.show();
    for (int press = 0; press < 2; ++press) {
        // Removing the script and, at the end of the round, clearing the message makes the second
        // press prove itself. Otherwise the wait would be met by what the first press left behind.
        QFile::remove(script);
        view.createButton()->click();
        EXPECT_FALSE(view.findChild<ConfirmDialog*>());
        ASSERT_TRUE(awaitCondition([&] { return QFile::exists(script) && e->lastMessage().has_value(); }));
        EXPECT_EQ(*e->lastMessage(),
                  QStringLiteral("Emergency revert script saved to ~/Documents/zenlar_Revert.sh"));
        e->setLastMessage(std::nullopt);
    }
}

TEST_F(ActionsTest, OutsideTextIsShownVerbatim) {
    SystemAction amp = counting(QStringLiteral("amp"), true);
    amp.title = QStringLiteral("A & B");
    // Admin privilege is what makes the lock appear on the card; the user-level actions above show
    // none.
    amp.privilege = Privilege::admin;
    auto e = engine({}, {amp});
    ActionsView view(*e);
    view.show();
    ActionCard* card = view.row(amp.key);
    EXPECT_EQ(card->titleLabel()->fullText(), QStringLiteral("A & B"));
    EXPECT_EQ(card->titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(card->lock()->isVisible());
    card->runButton()->click();
    auto* dialog = view.findChild<ConfirmDialog*>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->text(), QStringLiteral("Run A & B?"));
    // Shown as "Run A & B": the "&" is doubled so it is no mnemonic marker.
    EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("Run A && B"));
    dialog->cancelButton()->click();
    settle();
    EXPECT_EQ(runs(amp.key), 0);
}
