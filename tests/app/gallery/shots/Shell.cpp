// The window in each panel, with each sheet and while searching.
#include "../Gallery.h"

#include "support/MacSim.h"
#include "support/TestSupport.h"

namespace {

// Walks the main window through its panels, its search and its sheets by setting model state, and
// shoots what each state shows. Tool panels get their shot names from a table, tweak categories
// from categoryName(). The scan sheets come from a real scan that is stopped halfway by a held
// command and then let go, so progress and summary belong to the same run.
QString categoryName(TweakCategory category) {
    switch (category) {
    case TweakCategory::performance:
        return QStringLiteral("performance");
    case TweakCategory::power:
        return QStringLiteral("power");
    case TweakCategory::snappiness:
        return QStringLiteral("snappiness");
    case TweakCategory::privacy:
        return QStringLiteral("privacy");
    case TweakCategory::services:
        return QStringLiteral("services");
    case TweakCategory::security:
        return QStringLiteral("security");
    case TweakCategory::ai:
        return QStringLiteral("ai");
    }
    // Reached only by a value that is none of the cases above. The switch has no default, so a
    // compiler can warn when a new category is left out.
    return QStringLiteral("category");
}

} // namespace

GALLERY_SHOTS(main_panels) {
    const std::pair<Panel, const char*> panels[] = {
        {Panel::dashboard(), "dashboard"},      {Panel::favorites(), "favorites"},
        {Panel::benchmark(), "benchmark"},      {Panel::actions(), "actions"},
        {Panel::processPriority(), "priority"}, {Panel::diskCleanup(), "disk-cleanup"},
        {Panel::services(), "services"},
    };
    for (const auto& [panel, name] : panels) {
        gallery.model().setPanel(panel);
        gallery.shoot(QStringLiteral("main-") + QLatin1String(name));
    }
    for (TweakCategory category :
         {TweakCategory::performance, TweakCategory::power, TweakCategory::snappiness, TweakCategory::privacy,
          TweakCategory::services, TweakCategory::security, TweakCategory::ai}) {
        gallery.model().setPanel(Panel::category(category));
        // The longer prefix keeps the names apart: the services tool is main-services, the
        // services category main-category-services.
        gallery.shoot(QStringLiteral("main-category-") + categoryName(category));
    }
}

GALLERY_SHOTS(main_search) {
    gallery.model().setSearchActive(true);
    gallery.model().setSearchQuery(QStringLiteral("dock"));
    gallery.shoot(QStringLiteral("main-search"));
}

GALLERY_SHOTS(main_sheets) {
    gallery.model().setShowOnboarding(true);
    gallery.shoot(QStringLiteral("main-onboarding"));
    gallery.model().setShowOnboarding(false);

    // The scan while its status reads wait on a held fake, then its summary.
    TweakEngine& engine = gallery.model().engine();
    // The hold comes before the scan starts, so that the scan stops at its first such command and
    // its progress stays on screen.
    MacSim::hold(QStringLiteral("defaults"));
    QFuture<void> scan = engine.refreshAll(true);
    // Waits for progress to exist and for a command to have reached the fake, so the shot shows a
    // scan that is really under way.
    gallery.settle([&] { return engine.scanProgress() && MacSim::heldCount(QStringLiteral("defaults")) > 0; },
                   Gallery::Wait::busy);
    gallery.shoot(QStringLiteral("main-scan-progress"), Gallery::Wait::busy);
    MacSim::release(QStringLiteral("defaults"));
    await(scan, 60000);
    gallery.shoot(QStringLiteral("main-scan-summary"));
    // Clears the summary that the scan left, so it does not stay for what follows.
    engine.setScanSummary(std::nullopt);
}

GALLERY_SHOTS(main_toast) {
    gallery.model().engine().setLastMessage(QStringLiteral("Dock restarted."));
    gallery.shoot(QStringLiteral("main-toast"));
}
