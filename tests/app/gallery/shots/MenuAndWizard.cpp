// The menu window in its states and the four pages of the wizard.
#include "../Gallery.h"

#include "app/menu/MenuView.h"
#include "app/menu/MenuWindow.h"
#include "app/onboarding/OnboardingView.h"
#include "app/shell/SheetPresenter.h"
#include "support/MacSim.h"
#include "support/TestSupport.h"
#include "ui/Disclosure.h"

// Shoots the menu window and the wizard by driving the shared model and engine, so what is drawn
// is the application's own reaction to a state. The menu group puts a window of its own over the
// gallery's model, while the wizard group uses the onboarding sheet of the main window.
// Favourites, order and the onboarding flag outlive a group, so both groups put back what they
// changed before they end.
GALLERY_SHOTS(menu_window) {
    AppModel& model = gallery.model();
    TweakEngine& engine = model.engine();
    const QSet<QString> favorites = engine.favorites();
    const QStringList order = engine.order();
    MenuWindow window(model, true);
    window.show();

    engine.setFavorites({});
    gallery.shoot(QStringLiteral("menu-empty"), window);

    // Six favourites: one held busy on its command, one unavailable while SIP is on.
    const QStringList keys{QStringLiteral("instant-dock"),        QStringLiteral("serverperfmode"),
                           QStringLiteral("fast-key-repeat"),     QStringLiteral("reduce-motion"),
                           QStringLiteral("disable-window-anim"), QStringLiteral("firewall-stealth"),
                           QStringLiteral("disable-finder-anim")};
    engine.setFavorites(QSet<QString>(keys.begin(), keys.end()));
    engine.setOrder(keys);
    std::optional<Tweak> busy;
    for (const Tweak& t : engine.tweaks())
        if (t.key == keys.first()) busy = t;
    // Held before set() is called, so that the command is caught and the row is still busy when
    // the shot is taken.
    MacSim::hold(QStringLiteral("defaults"));
    QFuture<void> held =
        engine.set(*busy, engine.stateOf(busy->key) == TweakState::applied ? TweakState::notApplied
                                                                           : TweakState::applied);
    gallery.settle([&] { return engine.busy().contains(busy->key); }, Gallery::Wait::busy);
    gallery.shoot(QStringLiteral("menu-favorites"), window, Gallery::Wait::busy);
    MacSim::release(QStringLiteral("defaults"));
    // The future can end only after the release above, since its command waits on the hold.
    await(held, 60000);
    // The same test now picks the other side: a tweak that went from notApplied to applied is sent
    // back to notApplied.
    engine.set(*busy, engine.stateOf(busy->key) == TweakState::applied ? TweakState::notApplied
                                                                       : TweakState::applied);
    gallery.settle([&] { return engine.busy().isEmpty(); });

    window.view()->presetsGroup()->setExpanded(true);
    gallery.shoot(QStringLiteral("menu-presets"), window);
    window.view()->presetsGroup()->setExpanded(false);

    engine.setLastMessage(QStringLiteral("Applied 3 tweaks from Low-Latency Net."));
    gallery.shoot(QStringLiteral("menu-status"), window);
    engine.setLastMessage(std::nullopt);

    window.hide();
    engine.setFavorites(favorites);
    engine.setOrder(order);
    gallery.settle();
}

GALLERY_SHOTS(wizard_pages) {
    AppModel& model = gallery.model();
    model.setShowOnboarding(true);
    // The wait makes sure that the sheet has content before the cast below reads it.
    gallery.settle([&] { return gallery.window().view()->onboardingSheet()->content() != nullptr; });
    auto* wizard = qobject_cast<OnboardingView*>(gallery.window().view()->onboardingSheet()->content());
    const char* names[] = {"welcome", "usage", "priority", "review"};
    // The names are indexed by step, so four of them serve a lastStep of at most 3.
    for (int step = 0; step <= OnboardingView::lastStep; ++step) {
        wizard->setStep(step);
        gallery.shoot(QStringLiteral("wizard-") + QLatin1String(names[step]));
    }
    model.setShowOnboarding(false);
}
