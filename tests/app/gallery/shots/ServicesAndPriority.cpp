// The services and process-priority panels in the states the seeded Mac does not reach on its
// own: drawn from made-up snapshots over the panel the window shows.
#include "../Gallery.h"

#include "app/shell/MainWindowView.h"
#include "panels/tools/priority/ProcessPriorityView.h"
#include "panels/tools/services/ServicesView.h"
#include "support/Builders.h"
#include "ui/ConfirmDialog.h"
#include "ui/Disclosure.h"
#include "ui/PanelPage.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>

namespace {

// Draws the two panels from snapshots filled in by hand and handed straight to render(), so the
// managers behind them are not changed. A group first shows its panel and lets shown() wait until
// the manager is quiet, as the work started by showing it could otherwise draw over the made-up
// state. The service list starts from job(), which derives the process count from the pid, and
// listed() then adds the odd cases. Confirmations are opened by a real click and closed through
// Cancel, so nothing is carried out.
LaunchService job(const QString& label, ServiceKind kind, std::optional<qint32> pid, double cpu = 0,
                  double memory = 0) {
    return build::ServiceOf(label)
        .kind(kind)
        .loaded()
        .pid(pid)
        .processes(pid ? 1 : 0)
        .cpu(cpu)
        .memory(memory);
}

// The groups and totals are computed from the list itself, so the header agrees with the rows.
// Four jobs have a pid, which makes runningCount 4, and the memory adds up to 40.4 + 2210 + 18 +
// 140 = 2408.4 MB.
ServicesSnapshot listed() {
    ServicesSnapshot s;
    s.scanned = true;
    LaunchService postgres =
        job(QStringLiteral("homebrew.mxcl.postgresql@16"), ServiceKind::developer, 812, 3.24, 40.4);
    postgres.ports = {5432};
    // Replaces the 1 that job() sets for a job with a pid, to show a service with several
    // processes.
    postgres.processCount = 7;
    LaunchService ollama = job(QStringLiteral("com.example.ollama"), ServiceKind::developer, 901, 24.5, 2210);
    ollama.ports = {11434};
    LaunchService redis = job(QStringLiteral("homebrew.mxcl.redis"), ServiceKind::developer, std::nullopt);
    LaunchService updater = job(QStringLiteral("com.example.updater"), ServiceKind::updater, std::nullopt);
    updater.domain = ServiceDomain::system;
    LaunchService helper = job(QStringLiteral("com.example.helper"), ServiceKind::vendor, std::nullopt);
    helper.disabled = true;
    LaunchService registered = job(QStringLiteral("com.example.sync"), ServiceKind::vendor, 1020, 0.4, 18);
    registered.origin = LaunchService::Origin::registered;
    LaunchService falcon =
        job(QStringLiteral("com.crowdstrike.falcon.agent"), ServiceKind::security, 99, 1.1, 140);
    falcon.domain = ServiceDomain::system;
    // The list takes copies, so changes to the single jobs have to come before this line.
    s.services = {postgres, ollama, redis, updater, helper, registered, falcon};
    // Groups follow the order of allServiceKinds(), and jobs keep their list order inside a group.
    // A kind without jobs gets no group.
    for (ServiceKind kind : allServiceKinds()) {
        ServicesManager::ServiceGroup g{kind, {}};
        for (const LaunchService& j : std::as_const(s.services))
            if (j.kind == kind) g.items.append(j);
        if (!g.items.isEmpty()) s.groups.append(g);
    }
    for (const LaunchService& j : std::as_const(s.services)) {
        if (j.pid) ++s.runningCount;
        s.totalMemoryMB += j.memoryMB;
    }
    // Busy jobs are named by id, duplicated ones by label.
    s.busy = {redis.id()};
    s.duplicatedLabels = {QStringLiteral("com.example.updater")};
    s.lastMessage = QStringLiteral("Stopped example.ollama. It starts again at the next login.");
    return s;
}

// The panel's view once what its showing started has ended (twice: the priority panel's
// second step starts only when its first has ended).
template <typename View> View* shown(Gallery& gallery, const std::function<bool()>& quiet) {
    gallery.settle(quiet);
    gallery.settle(quiet);
    // Null when the window shows another kind of view; the callers then leave without shooting.
    return qobject_cast<View*>(gallery.window().view()->detailView());
}

} // namespace

GALLERY_SHOTS(panel_services) {
    gallery.model().setPanel(Panel::services());
    ServicesManager& manager = gallery.model().services();
    auto* view = shown<ServicesView>(gallery, [&] { return !manager.scanning(); });
    if (!view) return;
    gallery.shoot(QStringLiteral("services-seeded"));

    // Sets scanning but not scanned, which is the state of a first scan with no earlier result to
    // show.
    ServicesSnapshot first;
    first.scanning = true;
    view->render(first);
    gallery.shoot(QStringLiteral("services-first-scan"));

    const ServicesSnapshot s = listed();
    view->render(s);
    gallery.shoot(QStringLiteral("services-groups"));

    // Index 0 is the postgres job, the first one in listed().
    view->row(s.services[0].id())->disableButton()->click();
    gallery.shoot(QStringLiteral("services-confirm"));
    // Cancelled before the next render, so the dialog is gone from the later shots and the job is
    // not disabled.
    if (ConfirmDialog* dialog = view->dialog()) dialog->cancelButton()->click();

    ServicesSnapshot empty;
    empty.scanned = true;
    view->render(empty);
    gallery.shoot(QStringLiteral("services-empty"));
}

GALLERY_SHOTS(panel_priority) {
    gallery.model().setPanel(Panel::processPriority());
    PriorityManager& manager = gallery.model().priority();
    auto* view = shown<ProcessPriorityView>(
        gallery, [&] { return !manager.refreshing() && !manager.refreshingLive(); });
    if (!view) return;

    PrioritySnapshot s;
    s.refreshed = true;
    // The one name fills two fields of the process, and a target of nullopt marks a process that
    // belongs to no target card.
    auto process = [](qint32 pid, const QString& name, qint64 nice, double cpu,
                      std::optional<QString> target) {
        return PriorityProcess{pid, name, name, nice, std::move(target), cpu};
    };
    // Two processes share the mediaanalysisd target, so its card has to stand for more than one
    // pid. Process 702 comes again in the live list, there with a CPU figure.
    s.processes = {process(188, QStringLiteral("mDNSResponder"), -5, 0, QStringLiteral("mdns")),
                   process(702, QStringLiteral("mediaanalysisd"), 0, 0, QStringLiteral("mediaanalysisd")),
                   process(703, QStringLiteral("mediaanalysisd"), 0, 0, QStringLiteral("mediaanalysisd"))};
    s.liveProcesses = {
        process(640, QStringLiteral("WindowServer"), -5, 61.2, std::nullopt),
        process(702, QStringLiteral("mediaanalysisd"), 0, 48.3, QStringLiteral("mediaanalysisd")),
        process(812, QStringLiteral("Google Chrome Helper (Renderer)"), 10, 12.5, std::nullopt),
        process(950, QStringLiteral("backupd"), 0, 3.2, std::nullopt)};
    // Targets are busy by key and live rows by pid; 812 is the Chrome helper above.
    s.busyTargets = {QStringLiteral("chrome")};
    s.busy = {812};
    s.agentsPresent = {QStringLiteral("mdns")};
    view->render(s);
    PriorityTargetCard* mdns = view->card(QStringLiteral("mdns"));
    mdns->slider()->setValue(-8); // the warning
    mdns->disclosure()->setExpanded(true);
    gallery.shoot(QStringLiteral("priority-targets"));

    view->page()->verticalScrollBar()->setValue(view->page()->verticalScrollBar()->maximum());
    gallery.shoot(QStringLiteral("priority-busiest"));

    view->resetButton()->click();
    gallery.shoot(QStringLiteral("priority-reset-confirm"));
    // Leaves through Cancel, so the reset is not carried out.
    if (ConfirmDialog* dialog = view->dialog()) dialog->cancelButton()->click();
}
