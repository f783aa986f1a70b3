// The benchmark and disk-cleanup panels in the states the seeded Mac does not reach on its own,
// drawn from made-up snapshots.
#include "../Gallery.h"

#include "app/shell/MainWindowView.h"
#include "managers/DiskCleanupManager.h"
#include "panels/tools/benchmark/BenchmarkView.h"
#include "panels/tools/disk/DiskCleanupView.h"
#include "ui/ConfirmDialog.h"
#include "ui/PanelPage.h"

#include <QAbstractButton>
#include <QScrollBar>

namespace {

// Settles first, so that a panel selected just before has its view in place. The result is null
// when the detail view is of another type, and the calling group then returns without a shot.
template <typename View> View* shown(Gallery& gallery) {
    gallery.settle();
    return qobject_cast<View*>(gallery.window().view()->detailView());
}

// One factor scales all four figures: 1.07 turns 1100 into 1177 and 7400 into 7918.
BenchmarkResult result(qint64 id, const QString& label, double scale) {
    return {id, label, 1100 * scale, 7400 * scale, 61'000 * scale, 5200 * scale};
}

// Records run from oldest to newest, twelve hours apart. With an odd count the last one falls on
// the present: 61 records start 30 days back, and 60 steps of half a day make up those 30 days.
QList<BenchmarkRecord> history(int count) {
    QList<BenchmarkRecord> records;
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-count / 2);
    for (int i = 0; i < count; ++i) {
        BenchmarkRecord r;
        r.id = QUuid::createUuid();
        r.date = start.addSecs(qint64(i) * 12 * 3600);
        r.trigger = i % 2 ? BenchmarkRecord::Trigger::scheduled : BenchmarkRecord::Trigger::manual;
        // The remainder cycles through 0, 2, 4, 1, 3, which gives swings of up to 3% either way,
        // on top of a rise of 0.2% per record. For i = 2 that is 1 + 0.03 + 0.004 = 1.034.
        const double wobble = 1 + 0.03 * ((i * 7) % 5 - 2) / 2.0 + 0.002 * i;
        r.singleCore = 1100 * wobble;
        r.multiCore = 7400 * wobble;
        // The one figure left without the wobble.
        r.memoryBandwidth = 61'000;
        r.disk = 5200 * wobble;
        records << r;
    }
    return records;
}

} // namespace

// Snapshots go straight to the view, so no benchmark has to run. The same snapshot is carried from
// shot to shot, and each step sets only what differs from the one before.
GALLERY_SHOTS(tool_benchmark) {
    gallery.model().setPanel(Panel::benchmark());
    BenchmarkView* view = shown<BenchmarkView>(gallery);
    if (!view) return;
    BenchmarkSnapshot s;
    view->render(s);
    gallery.shoot(QStringLiteral("benchmark-empty"));

    s.isRunning = true;
    s.progress = 0.5;
    s.currentTask = QStringLiteral("Memory bandwidth");
    view->render(s);
    gallery.shoot(QStringLiteral("benchmark-running"));

    // Starting from a new snapshot drops the running flag, progress and task, which would
    // otherwise carry over into the shots below.
    s = BenchmarkSnapshot();
    s.results = {result(1, QStringLiteral("Baseline"), 1.0), result(2, QStringLiteral("After tweaks"), 1.07),
                 result(3, QStringLiteral("Run 3"), 0.98)};
    s.nextLabel = QStringLiteral("Run 4");
    s.history = history(3);
    view->render(s);
    gallery.shoot(QStringLiteral("benchmark-three-results"));

    // More results than the card is wide: the chart scrolls, the newest in view.
    QList<BenchmarkResult> many;
    // The factors cycle through 1.00, 1.02, 1.04, 1.01 and 1.03 so that neighbours differ. The
    // labels count from one, so the third result is "Run 3" and the last "Run 18".
    for (int i = 0; i < 18; ++i)
        many << result(i + 1,
                       i == 0   ? QStringLiteral("Baseline")
                       : i == 1 ? QStringLiteral("After tweaks")
                                : QStringLiteral("Run %1").arg(i + 1),
                       1 + 0.01 * ((i * 7) % 5));
    const QList<BenchmarkResult> three = s.results;
    s.results = many;
    view->render(s);
    gallery.shoot(QStringLiteral("benchmark-many-results"));
    // Back to three results, so the history and daily shots are not drawn with the long chart.
    s.results = three;
    view->render(s);

    // The timeline and the recent runs, scrolled into view.
    s.history = history(61);
    view->render(s);
    // The longer history changes the height of the page. The maximum is read only after the layout
    // has settled, or it could still be that of the shorter page.
    gallery.settle();
    QScrollBar* scroll = view->page()->verticalScrollBar();
    scroll->setValue(scroll->maximum());
    gallery.shoot(QStringLiteral("benchmark-history"));
    // The page stays the same widget for the next shot, which is to show its top again.
    scroll->setValue(0);

    s.dailyEnabled = true;
    s.dailyHour = 9;
    s.nextDueDate = QDateTime::currentDateTimeUtc().addDays(1);
    s.scheduleNote = QStringLiteral("Waiting — the system is busy (load 5.0). Will retry shortly.");
    view->render(s);
    gallery.shoot(QStringLiteral("benchmark-daily-note"));
    // The made-up values went to the view alone, so leaving the panel is all this group has to put
    // back.
    gallery.model().setPanel(Panel::dashboard());
}

GALLERY_SHOTS(tool_disk_cleanup) {
    gallery.model().setPanel(Panel::diskCleanup());
    DiskCleanupView* view = shown<DiskCleanupView>(gallery);
    if (!view) return;
    DiskCleanupSnapshot s;
    // The real list of items; the ids in the tables below have to match it to have an effect.
    s.items = DiskCleanupManager::items();
    s.scanning = true;
    s.scanningOrphaned = false;
    view->render(s);
    gallery.shoot(QStringLiteral("disk-scanning"));

    s.scanning = false;
    s.orphanedScanned = true;
    // The sizes are texts, not byte counts, and one of them is a plain number. The two totals
    // further down are set by hand and not summed from these, so a change here does not carry
    // over.
    const char* sizes[][2] = {{"trash", "1.2G"},
                              {"user-caches", "3.4G"},
                              {"xcode-derived", "12G"},
                              {"xcode-device-support", "7.9G"},
                              {"simulator-caches", "880M"},
                              {"unavailable-simulators", "3"},
                              {"homebrew-cache", "2.1G"},
                              {"npm-cache", "640M"},
                              {"pip-cache", "210M"},
                              {"crash-reports", "96M"},
                              {"quicklook-cache", "—"},
                              {"mobilesync-backups", "—"},
                              {"docker-raw", "18G"}};
    // The dash is outside ASCII, so the size is read as UTF-8.
    for (const auto& [id, size] : sizes)
        s.sizes.insert(QString::fromLatin1(id), QString::fromUtf8(size));
    // An item joins the sweep only if it is both rated safe and not destructive.
    for (const CleanupItem& item : s.items)
        if (item.risk == Risk::safe && !item.destructive) s.sweepItems << item;
    s.sweepReclaimableBytes = 9.3e9;
    s.totalReclaimableBytes = 48.4e9;
    view->render(s);
    gallery.shoot(QStringLiteral("disk-measured"));

    // insert() replaces the size given earlier for these four ids; the other items keep theirs.
    for (const char* id : {"xcode-derived", "xcode-device-support", "simulator-caches", "docker-raw"}) {
        s.available.insert(QString::fromLatin1(id), false);
        s.sizes.insert(QString::fromLatin1(id), QStringLiteral("—"));
    }
    s.totalReclaimableBytes = 10.6e9;
    view->render(s);
    gallery.shoot(QStringLiteral("disk-unavailable"));

    s.orphanedPaths = {
        QStringLiteral("/Users/tester/Library/Caches/com.example.GoneApp"),
        QStringLiteral("/Users/tester/Library/Application Support/com.example.GoneApp"),
        QStringLiteral("/Users/tester/Library/Saved Application State/org.example.Old.savedState")};
    // 700 x 1024 x 1024 bytes.
    s.orphanedBytes = 734'003'200;
    view->render(s);
    gallery.shoot(QStringLiteral("disk-leftovers"));

    // The leftovers confirmation, drawn from the made-up list.
    view->setPending({std::nullopt, true, false});
    view->render(s);
    gallery.shoot(QStringLiteral("disk-leftovers-confirm"));
    // Cancelling closes the confirmation without accepting it, and settling lets it go before the
    // next shot, since a sheet still visible would be painted over the window.
    if (ConfirmDialog* dialog = view->entryDialog()) dialog->cancelButton()->click();
    gallery.settle();

    // Installed apps that could not be read: nothing is offered, and the card says why.
    s.orphanedPaths.clear();
    // The scan still counts as done from the earlier step, so this is a finished scan that found
    // nothing to list and could not read two apps.
    s.orphanedBytes = 0;
    s.orphanedUnreadableApps = 2;
    view->render(s);
    gallery.shoot(QStringLiteral("disk-leftovers-unread"));
    gallery.model().setPanel(Panel::dashboard());
}
