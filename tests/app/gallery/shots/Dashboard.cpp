// The dashboard: the thermal card at each tier, with cluster speeds one-off and live, with a
// sampling error and blocked live; administrator access locked and unlocked; the watchdog on
// and off; the buttons during a batch; and, on the fanless profile, the thermal card's note.
#include "../Gallery.h"

#include "app/shell/MainWindowView.h"
#include "core/SystemInfo.h"
#include "monitoring/CoreAudioWatchdog.h"
#include "monitoring/ThermalMonitor.h"
#include "panels/tools/dashboard/DashboardView.h"
#include "panels/tools/dashboard/ThermalCard.h"
#include "platform/ThermalStateSourceFake.h"
#include "support/MacSim.h"
#include "support/TestSupport.h"
#include "ui/PanelPage.h"

#include <QScrollBar>

namespace {

// The thermal state the model reads, set by the shots. It is installed before main() builds the
// model (a static of this file), so every group sees a nominal Mac unless a shot says otherwise.
ThermalStateSourceFake& thermalSource() {
    static ThermalStateSourceFake* source = [] {
        auto* fake = new ThermalStateSourceFake(ThermalStateSource::Nominal);
        ThermalStateSource::setCurrent(fake);
        return fake;
    }();
    return *source;
}
const bool kInstalled = (thermalSource(), true);

DashboardView* dashboard(Gallery& gallery) {
    return qobject_cast<DashboardView*>(gallery.window().view()->detailView());
}

// Scrolls the dashboard so that `part` stands at the top of the window.
template <typename Part> void scrollTo(Gallery& gallery, Part part) {
    gallery.settle();
    DashboardView* view = dashboard(gallery);
    if (!view) return;
    QWidget* target = (view->*part)();
    if (!target) return;
    const int y = target->mapTo(view->page()->widget(), QPoint()).y();
    view->page()->verticalScrollBar()->setValue(y - PanelPage::padding);
}

void sample(Gallery& gallery) {
    ThermalMonitor& monitor = gallery.model().thermal();
    await(monitor.sampleFrequencies(), 60000);
    gallery.settle([&] { return !monitor.sampling(); });
}

} // namespace

GALLERY_SHOTS(dashboard_thermal) {
    (void)kInstalled;
    const std::pair<int, const char*> tiers[] = {
        {0, "nominal"}, {1, "fair"}, {2, "serious"}, {3, "critical"}, {7, "unknown"}};
    for (const auto& [state, name] : tiers) {
        thermalSource().setState(state);
        gallery.settle([&, state = state] { return gallery.model().thermal().thermalState() == state; });
        scrollTo(gallery, &DashboardView::thermalCard);
        gallery.shoot(QStringLiteral("dashboard-thermal-") + QLatin1String(name));
    }
    thermalSource().setState(ThermalStateSource::Nominal);
    gallery.settle([&] { return gallery.model().thermal().thermalState() == 0; });
}

GALLERY_SHOTS(dashboard_thermal_clusters) {
    ThermalMonitor& monitor = gallery.model().thermal();
    // Without passwordless access, live sampling is refused.
    MacSim::setKnob(QStringLiteral("sudo-nopasswd"));
    sample(gallery);
    scrollTo(gallery, &DashboardView::thermalCard);
    gallery.shoot(QStringLiteral("dashboard-thermal-one-off"));

    monitor.startLive();
    gallery.settle([&] { return monitor.live() && !monitor.clusters().isEmpty(); }, Gallery::Wait::busy,
                   30000);
    scrollTo(gallery, &DashboardView::thermalCard);
    gallery.shoot(QStringLiteral("dashboard-thermal-live"), Gallery::Wait::busy);
    monitor.stopLive();
    MacSim::clearKnob(QStringLiteral("sudo-nopasswd"));

    monitor.startLive();
    gallery.settle([&] { return monitor.liveBlocked().has_value(); });
    scrollTo(gallery, &DashboardView::thermalCard);
    gallery.shoot(QStringLiteral("dashboard-thermal-live-blocked"));

    MacSim::setKnob(QStringLiteral("sudo-nopasswd"));
    MacSim::setKnob(QStringLiteral("powermetrics-fail"));
    sample(gallery);
    scrollTo(gallery, &DashboardView::thermalCard);
    gallery.shoot(QStringLiteral("dashboard-thermal-error"));
    MacSim::clearKnob(QStringLiteral("powermetrics-fail"));
    MacSim::clearKnob(QStringLiteral("sudo-nopasswd"));
}

GALLERY_SHOTS(dashboard_admin_and_watchdog) {
    TweakEngine& engine = gallery.model().engine();
    CoreAudioWatchdog& watchdog = gallery.model().audioWatchdog();
    const bool wasOn = watchdog.enabled();
    // Locked with the watchdog off, then unlocked with it on.
    for (const bool unlocked : {false, true}) {
        if (unlocked) MacSim::setKnob(QStringLiteral("sudo-nopasswd"));
        await(engine.refreshAdminStatus(), 30000);
        watchdog.setEnabled(unlocked);
        scrollTo(gallery, &DashboardView::adminCard);
        gallery.shoot(unlocked ? QStringLiteral("dashboard-admin-unlocked-watchdog-on")
                               : QStringLiteral("dashboard-admin-locked-watchdog-off"));
    }
    MacSim::clearKnob(QStringLiteral("sudo-nopasswd"));
    await(engine.refreshAdminStatus(), 30000);
    watchdog.setEnabled(wasOn);
}

GALLERY_SHOTS(dashboard_batch) {
    // A batch of one tweak whose apply waits on a held fake.
    TweakEngine& engine = gallery.model().engine();
    std::optional<Tweak> chosen;
    for (const Tweak& tweak : engine.tweaks())
        if (engine.stateOf(tweak.key) == TweakState::notApplied && tweak.privilege == Privilege::user &&
            tweak.applyCommand.startsWith(QStringLiteral("defaults write"))) {
            chosen = tweak;
            break;
        }
    if (!chosen) return;
    MacSim::hold(QStringLiteral("defaults"));
    QFuture<void> batch = engine.apply(QSet<QString>{chosen->key});
    gallery.settle([&] { return engine.batchRunning() && MacSim::heldCount(QStringLiteral("defaults")) > 0; },
                   Gallery::Wait::busy);
    scrollTo(gallery, &DashboardView::presetsCard);
    gallery.shoot(QStringLiteral("dashboard-batch"), Gallery::Wait::busy);
    MacSim::release(QStringLiteral("defaults"));
    await(batch, 60000);
    await(engine.set(*chosen, TweakState::notApplied), 60000);
    engine.setLastMessage(std::nullopt);
    gallery.settle();
}

// A fanless Mac's card ends with its note. The fact is read once per run, so the seeded laptop
// shoots nothing here: the gallery test runs this group again on the fanless profile.
GALLERY_SHOTS(dashboard_fanless) {
    if (!ThermalMonitor::isPassivelyCooled()) return;
    scrollTo(gallery, &DashboardView::thermalCard);
    gallery.shoot(QStringLiteral("dashboard-thermal-fanless"));
}
