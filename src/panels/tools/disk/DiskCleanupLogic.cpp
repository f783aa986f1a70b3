/*
 * Turns one copy of the manager's state into the texts and choices the panel shows, without
 * touching a widget. A caller first takes a snapshot with of() and hands it to the other
 * functions, which read nothing but their arguments. The banner, leftovers and entry functions
 * decide what the cards show, while the dialog functions word the confirmations. confirmingItem()
 * is the lookup behind the entry question, so a caller that acts on the answer can use it to find
 * the same item.
 */
#include "panels/tools/disk/DiskCleanupLogic.h"

#include "managers/DiskCleanupManager.h"
#include "ui/MemoryBytes.h"

// Everything is copied here, so later changes in the manager do not reach a snapshot already
// taken.
DiskCleanupSnapshot DiskCleanupSnapshot::of(const DiskCleanupManager& manager) {
    DiskCleanupSnapshot s;
    s.items = manager.items();
    s.sizes = manager.sizes();
    s.available = manager.available();
    s.busy = manager.busy();
    s.scanning = manager.scanning();
    s.scanningOrphaned = manager.scanningOrphaned();
    s.orphanedScanned = manager.orphanedScanned();
    s.orphanedPaths = manager.orphanedPaths();
    s.orphanedBytes = manager.orphanedBytes();
    s.orphanedUnreadableApps = manager.orphanedUnreadableApps();
    s.sweepItems = manager.sweepItems();
    s.sweepReclaimableBytes = manager.sweepReclaimableBytes();
    s.totalReclaimableBytes = manager.totalReclaimableBytes();
    return s;
}

namespace DiskCleanupLogic {

QString formattedGB(double bytes) {
    return DiskCleanupManager::humanBytes(bytes);
}

std::optional<Banner> banner(const DiskCleanupSnapshot& s) {
    // The negated comparison also catches NaN, so zero, negative and undefined totals all give no
    // banner.
    if (!(s.totalReclaimableBytes > 0)) return std::nullopt;
    Banner b;
    b.headline = QStringLiteral("~") + formattedGB(s.totalReclaimableBytes) +
                 QStringLiteral(" reclaimable right now.");
    const qsizetype n = s.sweepItems.size();
    if (n > 0) {
        // With n = 1 the text reads "One tap clears 1 safe cache (~", with n = 3 it reads "3 safe
        // caches (~".
        b.subline = QStringLiteral("One tap clears ") + QString::number(n) + QStringLiteral(" safe cache") +
                    (n == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" (~") +
                    formattedGB(s.sweepReclaimableBytes) +
                    QStringLiteral("). Trash, Docker and your backups are left alone.");
    } else {
        b.subline = QStringLiteral("Nothing safe left to sweep — what remains needs a deliberate tap below.");
    }
    // A running sweep is tested before the count, so the spinner stays even when the list of sweep
    // items has become empty.
    b.control = s.busy.contains(QLatin1String(DiskCleanupManager::sweepID)) ? Control::spinner
                : n >= 1                                                    ? Control::button
                                                                            : Control::none;
    return b;
}

Leftovers leftovers(const DiskCleanupSnapshot& s) {
    Leftovers l;
    const qsizetype c = s.orphanedPaths.size();
    // Until the first scan has ended the card looks as while scanning: none found is not yet known.
    const bool scanning = s.scanningOrphaned || !s.orphanedScanned;
    const int unreadable = s.orphanedUnreadableApps;
    if (!scanning && unreadable > 0) {
        // Not "None found": what the unread apps own is not known.
        l.note = QStringLiteral("Leftovers not shown: ") + QString::number(unreadable) +
                 QStringLiteral(" app") + (unreadable == 1 ? QString() : QStringLiteral("s")) +
                 QStringLiteral(" could not be read.");
    } else if (!scanning) {
        // A negative byte count is shown as zero. The size is left out when no path was found.
        l.pill = c > 0 ? QString::number(c) + QStringLiteral(" found · ") +
                             memoryBytes(std::max<qint64>(s.orphanedBytes, 0))
                       : QStringLiteral("None found");
    }
    // Because scanning is also true before the first scan has ended, the spinner stands here from
    // the start, not just during work.
    const bool working = s.busy.contains(QLatin1String(DiskCleanupManager::leftoversID)) || scanning;
    l.control = working ? Control::spinner : c >= 1 ? Control::button : Control::none;
    return l;
}

Entry entry(const DiskCleanupSnapshot& s, const CleanupItem& item) {
    Entry e;
    // An id the manager has not reported on counts as available, so a card is not dimmed before
    // its check is known.
    e.available = s.available.value(item.id, true);
    e.busy = s.busy.contains(item.id);
    const auto size = s.sizes.constFind(item.id);
    const bool hasSize = size != s.sizes.constEnd();
    if (e.available && hasSize) e.sizePill = *size;
    if (item.risk != Risk::safe) e.riskPill = label(item.risk); // a safe item shows no pill
    // The order decides which state wins. An item without a size during a scan gets the spinner
    // even if it is unavailable; once the scan is over, unavailable comes before busy, and the
    // button is left for an idle, available item.
    e.trailing = !hasSize && s.scanning ? Trailing::spinner
                 : !e.available         ? Trailing::notInstalled
                 : e.busy               ? Trailing::spinner
                                        : Trailing::button;
    e.opacity = e.available ? 1.0 : 0.55;
    return e;
}

QString sweepSummary(const DiskCleanupSnapshot& s) {
    QStringList titles;
    for (const CleanupItem& item : s.sweepItems)
        titles << item.title;
    return QStringLiteral("Clears: ") + titles.join(QStringLiteral(", ")) +
           QStringLiteral(
               ".\n\nEvery one of these is regenerable — the app or tool rebuilds it on next use. Your "
               "Trash, Docker data and device backups are not touched.");
}

// Gives the first item with the pending id, as a copy. An id that is no longer among the items
// gives the same empty result as no question at all.
std::optional<CleanupItem> confirmingItem(const DiskCleanupSnapshot& s, const DiskCleanupPending& pending) {
    if (!pending.confirmingItemID) return std::nullopt;
    for (const CleanupItem& item : s.items)
        if (item.id == *pending.confirmingItemID) return item;
    return std::nullopt;
}

QString entryQuestion(const CleanupItem& item) {
    // A title that already starts with its verb ("Empty Trash") is asked as it stands.
    const QString& verb = item.actionLabel;
    // The space after the verb makes it match whole words: with the verb "Clean", the title
    // "Cleaner Files" is not taken as starting with it and becomes "Clean Cleaner Files?".
    const bool leads = item.title == verb || item.title.startsWith(verb + QLatin1Char(' '));
    return (leads ? item.title : verb + QLatin1Char(' ') + item.title) + QLatin1Char('?');
}

std::optional<Dialog> entryDialog(const DiskCleanupSnapshot& s, const DiskCleanupPending& pending) {
    // A pending item comes before pending leftovers. If its id is no longer found, the leftovers
    // question is still considered.
    if (const std::optional<CleanupItem> item = confirmingItem(s, pending))
        return Dialog{entryQuestion(*item), item->blurb, item->actionLabel, true, {}};
    if (!pending.confirmingOrphaned) return std::nullopt;
    const qsizetype c = s.orphanedPaths.size();
    // Leftovers are found by a name rule and deleted for good: the person sees every path first.
    return Dialog{
        QStringLiteral("Remove ") + QString::number(c) + QStringLiteral(" orphaned leftover") +
            (c == 1 ? QString() : QStringLiteral("s")) + QLatin1Char('?'),
        QStringLiteral("These belong to apps no longer installed on this Mac. This can't be undone."),
        QStringLiteral("Remove"), true, s.orphanedPaths.join(QLatin1Char('\n'))};
}

// Unlike the entry and leftovers dialogs, this one is not marked destructive, in line with its
// message that the caches can be rebuilt.
Dialog sweepDialog(const DiskCleanupSnapshot& s) {
    return Dialog{QStringLiteral("Clean ") + QString::number(s.sweepItems.size()) +
                      QStringLiteral(" safe caches?"),
                  sweepSummary(s),
                  QStringLiteral("Clean Up Now"),
                  false,
                  {}};
}

} // namespace DiskCleanupLogic
