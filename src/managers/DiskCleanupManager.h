#pragma once

#include "core/Runner.h"
#include "core/ToolRead.h"
#include "managers/CleanupItem.h"
#include "managers/OrphanedAppScanner.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

// Disk-size scans legitimately run for minutes, and so may the clears of what they measured.
inline constexpr CommandRunner::ReadBounds kSizeReads{std::chrono::minutes(15)};
inline constexpr std::chrono::minutes kClearTimeLimit{15};
// A check only asks whether a tool is there.
inline constexpr CommandRunner::ReadBounds kCheckReads{kReadTimeLimit};

// Measures and clears the cleanup catalog as the logged-in user, sweeps the safe caches, and
// finds and removes leftovers of uninstalled applications. Lives on the main thread; every
// operation runs its work in one background task at a time and publishes back here.
class DiskCleanupManager : public QObject {
    Q_OBJECT
public:
    // What the manager works on and runs its commands through; system() gives the catalog, the
    // real leftovers scan and the logged-in user's shell.
    struct Environment {
        QList<CleanupItem> items; // items()
        OrphanedAppScanner::Environment leftovers;
        CommandRunner::ReadBounds sizeReads = kSizeReads;   // each size command
        Runner shell;                                       // each clear command
        CommandRunner::ReadBounds checkReads = kCheckReads; // each check command
        ToolRunner readTool;                                // each size and check command
    };
    static Environment system();

    explicit DiskCleanupManager(Environment environment = system(), QObject* parent = nullptr);

    // Where the sentence of a size that could not be measured goes (the application's status
    // line).
    void setOnReadFailure(std::function<void(const QString& sentence)> report);

    // The thirteen items of the catalog, in the order the panel lists them.
    static const QList<CleanupItem>& items();

    // ---- published state ----
    const QHash<QString, QString>& sizes() const { return m_sizes; }
    // An id without an entry counts as available.
    const QHash<QString, bool>& available() const { return m_available; }
    const QSet<QString>& busy() const { return m_busy; }
    bool scanning() const { return m_scanRuns > 0; }
    const std::optional<QString>& lastMessage() const { return m_lastMessage; }
    const QStringList& orphanedPaths() const { return m_orphanedPaths; }
    qint64 orphanedBytes() const { return m_orphanedBytes; }
    bool scanningOrphaned() const { return m_orphanScanRuns > 0; }
    // Whether a leftovers scan has ended: until then the leftovers are not known, not none.
    bool orphanedScanned() const { return m_orphanedScanned; }
    // Installed apps the last leftovers scan could not read; while there are any it finds none.
    int orphanedUnreadableApps() const { return m_orphanedUnreadableApps; }

    // ---- operations; each future finishes after the operation's last publish ----
    // A size or check command that does not answer, dies or cannot run leaves the item's size
    // and availability as they were and reports the first such item's sentence.
    QFuture<void> scan();
    QFuture<void> clean(const CleanupItem& item);
    // Nothing at all while a sweep runs.
    QFuture<void> cleanAll();
    QFuture<void> scanOrphaned();
    QFuture<void> cleanOrphaned();

    // ---- derived ----
    // Safe, not destructive and not marked unavailable, in catalog order.
    QList<CleanupItem> sweepItems() const;
    double sweepReclaimableBytes() const;
    // Every item not marked unavailable, plus the leftovers.
    double totalReclaimableBytes() const;

    // ---- pure pieces ----
    // The last short line of a clear's output that reports what it freed, if any.
    static std::optional<QString> summarize(const QString& output);
    // "1.5G" -> 1.5e9: a decimal number and one unit letter T, G, M, K or B (powers of 1000).
    static std::optional<double> parseSize(const QString& text);
    // "2.4 GB" from 1e9 up, else "512 MB".
    static QString humanBytes(double bytes);

    static constexpr const char* sweepID = "clean-all";
    static constexpr const char* leftoversID = "orphaned-leftovers";

signals:
    void changed();

private:
    void addBusy(const QString& id);
    void removeBusy(const QString& id);
    void setLastMessage(const QString& message);
    void setOrphaned(const OrphanedAppScanner::Result& result);
    // Leaves out of the leftovers the paths a clear took with it, and their bytes.
    void forgetLeftovers(const QStringList& gone);

    void reportReadFailure(const QString& sentence);

    QList<CleanupItem> m_items;
    OrphanedAppScanner::Environment m_leftovers;
    CommandRunner::ReadBounds m_sizeReads;
    Runner m_shell;
    CommandRunner::ReadBounds m_checkReads;
    ToolRunner m_readTool;
    std::function<void(const QString&)> m_onReadFailure;
    QHash<QString, QString> m_sizes;
    QHash<QString, bool> m_available;
    QSet<QString> m_busy;
    QHash<QString, int> m_busyRuns; // overlapping runs per id
    int m_scanRuns = 0;
    std::optional<QString> m_lastMessage;
    QStringList m_orphanedPaths;
    QHash<QString, qint64> m_orphanedSizes; // of each path in m_orphanedPaths
    qint64 m_orphanedBytes = 0;
    int m_orphanScanRuns = 0;
    bool m_orphanedScanned = false;
    int m_orphanedUnreadableApps = 0;
};
