// The favourites list empty and with rows in every condition, the scan summary with and
// without changes, and the actions panel with a running action and an open confirmation.
#include "../Gallery.h"

#include "panels/tweaks/ActionsView.h"
#include "support/MacSim.h"
#include "support/TestSupport.h"
#include "ui/ConfirmDialog.h"

#include <QPushButton>

namespace {

// Shoots the tweak panels in passing states, which it reaches in two ways. Running rows and
// actions come from real operations whose command is held in the simulated Mac, shot while they
// wait, then released and waited for. The scan summary is made up and set on the engine directly.
// The groups then restore the favourites, the tweak's state, the summary and the last message, as
// the engine is shared with the rest of the gallery.
const Tweak* catalogTweak(TweakEngine& engine, const QString& key) {
    for (const Tweak& t : engine.tweaks())
        if (t.key == key) return &t;
    return nullptr;
}

} // namespace

GALLERY_SHOTS(tweaks_favorites) {
    TweakEngine& engine = gallery.model().engine();
    const QSet<QString> seeded = engine.favorites();
    engine.setFavorites({});
    gallery.model().setPanel(Panel::favorites());
    gallery.shoot(QStringLiteral("tweaks-favorites-empty"));

    // A row whose set waits on a held fake, a SIP-bound one (protection is on), a beta one.
    const QString busyKey = QStringLiteral("disable-app-nap");
    engine.setFavorites({busyKey, QStringLiteral("serverperfmode"), QStringLiteral("dictionary-indexing-off"),
                         QStringLiteral("fast-key-repeat")});
    const Tweak* busy = catalogTweak(engine, busyKey);
    if (busy) {
        // One value of its own for both calls to set(), the one that is shot and the one that
        // undoes it.
        const Tweak copy = *busy;
        // Read before the first set(), since afterwards the engine reports the new state and the
        // old one could not be restored.
        const TweakState before = engine.stateOf(copy.key);
        MacSim::hold(QStringLiteral("defaults"));
        QFuture<void> set =
            engine.set(copy, before == TweakState::applied ? TweakState::notApplied : TweakState::applied);
        // Shoots only once the command has reached the fake, when the row is sure to be waiting.
        gallery.settle([&] { return MacSim::heldCount(QStringLiteral("defaults")) > 0; },
                       Gallery::Wait::busy);
        gallery.shoot(QStringLiteral("tweaks-favorites-rows"), Gallery::Wait::busy);
        MacSim::release(QStringLiteral("defaults"));
        await(set, 60000);
        await(engine.set(copy, before), 60000);
    }
    engine.setFavorites(seeded);
}

GALLERY_SHOTS(tweaks_scan_summary) {
    TweakEngine& engine = gallery.model().engine();
    const QList<Tweak>& tweaks = engine.tweaks();
    ScanSummary summary{qint64(tweaks.size()), 14, 1, {}};
    // Pairs of old and new state, to show four different kinds of change in one summary.
    const TweakState moves[][2] = {{TweakState::notApplied, TweakState::applied},
                                   {TweakState::applied, TweakState::notApplied},
                                   {TweakState::unknown, TweakState::applied},
                                   {TweakState::notApplied, TweakState::unavailable}};
    // Takes tweaks 0, 5, 10 and 15, so the rows come from different places in the catalogue, and
    // gives tweak i * 5 the pair moves[i].
    for (int i = 0; i < 4 && i < tweaks.size(); ++i)
        summary.changes << ScanChange{tweaks[qsizetype(i) * 5].key, tweaks[qsizetype(i) * 5].title,
                                      moves[i][0], moves[i][1]};
    engine.setScanSummary(summary);
    gallery.shoot(QStringLiteral("tweaks-scan-changes"));
    summary.changes.clear();
    engine.setScanSummary(summary);
    gallery.shoot(QStringLiteral("tweaks-scan-no-changes"));
    engine.setScanSummary(std::nullopt);
}

GALLERY_SHOTS(tweaks_actions) {
    TweakEngine& engine = gallery.model().engine();
    gallery.model().setPanel(Panel::actions());
    auto* view = qobject_cast<ActionsView*>(gallery.window().view()->detailView());
    if (!view) return;
    ActionCard* restart = view->row(QStringLiteral("restart-ui"));
    ActionCard* spotlight = view->row(QStringLiteral("reindex-spotlight"));
    if (!restart || !spotlight) return;

    // "Restart Dock & Finder" held running, the Spotlight confirmation open over the panel.
    MacSim::hold(QStringLiteral("killall"));
    // A real click on the card's button, made after the hold so that the action cannot finish
    // before the shot.
    restart->runButton()->click();
    gallery.settle([&] { return engine.busy().contains(QStringLiteral("restart-ui")); }, Gallery::Wait::busy);
    gallery.shoot(QStringLiteral("tweaks-actions-busy"), Gallery::Wait::busy);
    spotlight->runButton()->click();
    // Still a busy wait, because the held restart keeps the engine from becoming idle.
    gallery.shoot(QStringLiteral("tweaks-actions-confirm"), Gallery::Wait::busy);
    // Cancel closes the confirmation without starting the reindexing.
    if (auto* dialog = gallery.window().findChild<ConfirmDialog*>()) dialog->cancelButton()->click();
    MacSim::release(QStringLiteral("killall"));
    // The release only lets the command run on, so the end of the action is waited for before its
    // message is cleared.
    gallery.settle([&] { return engine.busy().isEmpty(); });
    engine.setLastMessage(std::nullopt);
}
