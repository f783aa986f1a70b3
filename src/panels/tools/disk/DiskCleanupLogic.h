#pragma once

#include "managers/CleanupItem.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class DiskCleanupManager;

// What the disk-cleanup panel draws, read from the manager in one go.
struct DiskCleanupSnapshot {
    QList<CleanupItem> items;
    QHash<QString, QString> sizes;
    QHash<QString, bool> available;
    QSet<QString> busy;
    bool scanning = false;
    bool scanningOrphaned = false;
    bool orphanedScanned = false;
    QStringList orphanedPaths;
    qint64 orphanedBytes = 0;
    int orphanedUnreadableApps = 0;
    QList<CleanupItem> sweepItems;
    double sweepReclaimableBytes = 0;
    double totalReclaimableBytes = 0;

    static DiskCleanupSnapshot of(const DiskCleanupManager& manager);
    friend bool operator==(const DiskCleanupSnapshot&, const DiskCleanupSnapshot&) = default;
};

// The confirmation the panel waits on, if any; every new panel starts with none.
struct DiskCleanupPending {
    std::optional<QString> confirmingItemID;
    bool confirmingOrphaned = false;
    bool confirmingSweep = false;
    friend bool operator==(const DiskCleanupPending&, const DiskCleanupPending&) = default;
};

// The panel's texts and choices, as plain functions of a snapshot.
namespace DiskCleanupLogic {

// "1.5 GB" from 1e9 bytes up, else "250 MB": the manager's own rule.
QString formattedGB(double bytes);

// What stands at the end of a card: nothing, a spinner or its button.
enum class Control { none, spinner, button };

struct Banner {
    QString headline;
    QString subline;
    Control control = Control::none;
    friend bool operator==(const Banner&, const Banner&) = default;
};
// None while nothing is reclaimable.
std::optional<Banner> banner(const DiskCleanupSnapshot& s);

struct Leftovers {
    std::optional<QString> pill;
    Control control = Control::none;
    // Why none are shown, below the blurb, when apps could not be read.
    std::optional<QString> note;
    friend bool operator==(const Leftovers&, const Leftovers&) = default;
};
Leftovers leftovers(const DiskCleanupSnapshot& s);

enum class Trailing { spinner, notInstalled, button };
struct Entry {
    bool available = true;
    bool busy = false;
    std::optional<QString> sizePill;
    std::optional<QString> riskPill;
    Trailing trailing = Trailing::button;
    qreal opacity = 1;
    friend bool operator==(const Entry&, const Entry&) = default;
};
Entry entry(const DiskCleanupSnapshot& s, const CleanupItem& item);

// The sweep's titles and what they are.
QString sweepSummary(const DiskCleanupSnapshot& s);

std::optional<CleanupItem> confirmingItem(const DiskCleanupSnapshot& s, const DiskCleanupPending& pending);

// A confirmation's texts; the other button is "Cancel".
struct Dialog {
    QString title;
    QString message;
    QString confirmText;
    bool destructive = false;
    QString detail; // plain text, one path per line
    friend bool operator==(const Dialog&, const Dialog&) = default;
};
// An entry's confirmation title: "Clear Homebrew Cache?", "Empty Trash?".
QString entryQuestion(const CleanupItem& item);
// The entry's or, failing that, the leftovers' confirmation; none when neither is pending.
std::optional<Dialog> entryDialog(const DiskCleanupSnapshot& s, const DiskCleanupPending& pending);
Dialog sweepDialog(const DiskCleanupSnapshot& s);

} // namespace DiskCleanupLogic
