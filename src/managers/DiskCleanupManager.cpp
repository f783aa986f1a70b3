/*
 * Runs the cleanup commands in background tasks and turns their output into the sizes,
 * availability and messages the panel reads. Each operation copies the members it needs into its
 * work step, and the publish step that follows on the manager's thread changes the state and emits
 * changed(). A scan fills the sizes and availability that the sweep list and the totals are
 * derived from, while a clean measures its own item again. The sweep chains cleans and then a
 * scan, and removing leftovers goes through a recheck, a deletion and a new leftovers scan.
 */
#include "managers/DiskCleanupManager.h"

#include "core/Background.h"
#include "core/Graphemes.h"
#include "core/Log.h"
#include "core/NumberFormat.h"
#include "core/ToolText.h"
#include "managers/DiskCleanupCatalog.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <sys/stat.h>
#include <utility>

namespace {

// Shown for an item whose check says it is unavailable. parseSize() finds no unit letter in it, so
// it could never add to a total.
const QString kNoSize = QStringLiteral("—");

// du prints nothing for a missing folder, since its error text is discarded, so empty output means
// nothing to clear. "0B" keeps it readable for parseSize(), which gives 0.
QString sizeText(const QString& output) {
    const QString text = output.trimmed();
    return text.isEmpty() ? QStringLiteral("0B") : text;
}

// Only 1 goes without the "s", so a count of 0 reads "0 items".
QString plural(qsizetype n) {
    return n == 1 ? QString() : QStringLiteral("s");
}

// One size command's text, or the sentence saying why there is none.
struct Measure {
    // Without a value here, `failure` says why; an unavailable item has its dash here and no
    // failure.
    std::optional<QString> size;
    QString failure;
};

// Shared by the size command and the availability check, so a check that gave no answer is also
// told as a size that couldn't be measured.
QString failureSentence(const CleanupItem& item, const ToolFailure& failure) {
    return failure.sentence(QStringLiteral("Couldn't measure ") + item.title);
}

// Blocks until the command ends, so it belongs in a work step. The exit status is not looked at:
// the simulator count ends in grep -c, which prints 0 and exits with 1 when nothing matches, and
// that 0 is still the answer.
Measure measure(const CleanupItem& item, const ToolRunner& readTool,
                const CommandRunner::ReadBounds& bounds) {
    ToolReader reader(readTool, bounds);
    if (const std::optional<CommandResult> r = reader.read(item.sizeCommand))
        return {sizeText(r->output), {}};
    // The failure is dereferenced only on this path, after read() gave no result.
    return {std::nullopt, failureSentence(item, *reader.failure())};
}

// The paths among `paths` that are no longer there (a link to nothing still is).
QStringList goneOf(const QStringList& paths) {
    QStringList gone;
    for (const QString& path : paths) {
        struct stat info {};
        // Only ENOENT proves that a path is gone. Any other error, such as a folder that may not
        // be searched, keeps the path among the leftovers.
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0 && errno == ENOENT) gone << path;
    }
    return gone;
}

} // namespace

const QList<CleanupItem>& DiskCleanupManager::items() {
    return DiskCleanupCatalog::items();
}

// The read limits keep the defaults of Environment; only the clear shell gets its time limit here.
DiskCleanupManager::Environment DiskCleanupManager::system() {
    Environment env;
    env.items = items();
    env.leftovers = OrphanedAppScanner::system();
    env.shell = CommandRunner::shellRunner(kClearTimeLimit);
    env.readTool = &CommandRunner::readTool;
    return env;
}

// Starts nothing by itself: until the first scan publishes, there are no sizes and every item
// counts as available.
DiskCleanupManager::DiskCleanupManager(Environment environment, QObject* parent)
    : QObject(parent), m_items(std::move(environment.items)), m_leftovers(std::move(environment.leftovers)),
      m_sizeReads(environment.sizeReads), m_shell(std::move(environment.shell)),
      m_checkReads(environment.checkReads), m_readTool(std::move(environment.readTool)) {}

void DiskCleanupManager::setOnReadFailure(std::function<void(const QString& sentence)> report) {
    m_onReadFailure = std::move(report);
}

void DiskCleanupManager::reportReadFailure(const QString& sentence) {
    if (m_onReadFailure) m_onReadFailure(sentence);
}

// A new id starts at 0, so only the first of several overlapping runs inserts it. Two cleans of
// "trash" count to 2; the first to end leaves 1 and the item still busy, the second clears it.
void DiskCleanupManager::addBusy(const QString& id) {
    if (m_busyRuns[id]++ == 0) m_busy.insert(id);
}

// Must be called once for each addBusy(), in the last publish of the operation; an id that is not
// counted is ignored.
void DiskCleanupManager::removeBusy(const QString& id) {
    auto it = m_busyRuns.find(id);
    if (it == m_busyRuns.end()) return;
    if (--it.value() <= 0) {
        m_busyRuns.erase(it);
        m_busy.remove(id);
    }
}

void DiskCleanupManager::setLastMessage(const QString& message) {
    m_lastMessage = message;
}

// Replaces the whole former result. Paths and sizes are paired by index, and the bound on both
// lists leaves a path without a size out of the hash, where it later counts as 0 bytes.
void DiskCleanupManager::setOrphaned(const OrphanedAppScanner::Result& result) {
    m_orphanedPaths = result.paths;
    m_orphanedSizes.clear();
    for (qsizetype i = 0; i < result.paths.size() && i < result.sizes.size(); ++i)
        m_orphanedSizes.insert(result.paths.at(i), result.sizes.at(i));
    m_orphanedBytes = result.totalBytes;
    m_orphanedUnreadableApps = result.unreadableApps;
    m_orphanedScanned = true;
}

// The list may have been replaced since `gone` was worked out, so bytes are subtracted only for a
// path that was still listed. With 500 bytes in total and 200 for the path, 300 remain; the total
// never drops below 0.
void DiskCleanupManager::forgetLeftovers(const QStringList& gone) {
    for (const QString& path : gone)
        if (m_orphanedPaths.removeOne(path))
            m_orphanedBytes = std::max<qint64>(m_orphanedBytes - m_orphanedSizes.take(path), 0);
}

// Runs are counted rather than flagged, so scanning() stays true until the last of several
// overlapping scans has published.
QFuture<void> DiskCleanupManager::scan() {
    ++m_scanRuns;
    emit changed();
    struct Measured {
        QString id;
        Measure size;
        std::optional<bool> available; // none: the check gave no answer
    };
    // The captures are copies, so the work step never reads members that the main thread may be
    // changing.
    return Background::run(
        this,
        [items = m_items, bounds = m_sizeReads, checks = m_checkReads, readTool = m_readTool] {
            QList<Measured> results;
            for (const CleanupItem& item : items) {
                if (item.checkCommand) {
                    ToolReader check(readTool, checks);
                    const std::optional<CommandResult> r = check.read(*item.checkCommand);
                    if (!r) {
                        // Neither a size nor an availability is given, so the publish step keeps
                        // both earlier values and only takes the sentence.
                        results.append(
                            {item.id, {std::nullopt, failureSentence(item, *check.failure())}, std::nullopt});
                        continue;
                    }
                    if (r->exitCode != 0) {
                        // The dash replaces an earlier size, and the size command is not run. With
                        // no failure sentence, a missing tool is not reported as an error.
                        results.append({item.id, {kNoSize, {}}, false});
                        continue;
                    }
                }
                results.append({item.id, measure(item, readTool, bounds), true});
            }
            return results;
        },
        [this](const QList<Measured>& results) {
            QString failure;
            for (const Measured& m : results) {
                // A size that could not be measured, or a check that gave no answer, leaves what
                // was shown.
                if (m.size.size) m_sizes.insert(m.id, *m.size.size);
                if (failure.isEmpty()) failure = m.size.failure;
                if (m.available) m_available.insert(m.id, *m.available);
            }
            // Counted down before the report and the signal, so whoever reacts to them already
            // sees the scan as ended.
            --m_scanRuns;
            if (!failure.isEmpty()) reportReadFailure(failure);
            emit changed();
        });
}

// The item is copied into both steps, because the caller's reference may be gone by the time they
// run.
QFuture<void> DiskCleanupManager::clean(const CleanupItem& item) {
    addBusy(item.id);
    emit changed();
    struct Cleaned {
        CommandResult cleared;
        Measure size;
        QStringList goneLeftovers;
    };
    return Background::run(
        this,
        [item, bounds = m_sizeReads, shell = m_shell, readTool = m_readTool, leftovers = m_orphanedPaths] {
            // The clear has to end first: the new size and the search for vanished leftovers both
            // describe the disk after it.
            const CommandResult cleared = shell(item.clearCommand);
            // Measured again whatever the clear's exit status was. A leftover inside the cleared
            // folder went with it.
            return Cleaned{cleared, measure(item, readTool, bounds), goneOf(leftovers)};
        },
        [this, item](const Cleaned& done) {
            const auto& [cleared, size, goneLeftovers] = done;
            forgetLeftovers(goneLeftovers);
            // Read before the new size overwrites it, for the audit event; "-" stands for an item
            // never measured.
            const QString before = m_sizes.value(item.id, QStringLiteral("-"));
            if (size.size)
                m_sizes.insert(item.id, *size.size);
            else
                reportReadFailure(size.failure);
            if (cleared.exitCode != 0) {
                setLastMessage(item.title + QStringLiteral(" failed. ") + cleared.detail());
            } else {
                // A clear that prints nothing, such as the one for App Caches, ends as "App
                // Caches: done."
                setLastMessage(item.title + QStringLiteral(": ") +
                               summarize(cleared.output).value_or(QStringLiteral("done.")));
            }
            Log::audit(QStringLiteral("cleanup.clean"),
                       {{QStringLiteral("item"), item.id},
                        {QStringLiteral("sizeBefore"), before},
                        {QStringLiteral("sizeAfter"), size.size.value_or(QStringLiteral("-"))},
                        {QStringLiteral("exit"), QString::number(cleared.exitCode)}},
                       cleared.exitCode == 0 ? Log::Outcome::ok : Log::Outcome::failed);
            removeBusy(item.id);
            emit changed();
        });
}

// The sweep's own busy id doubles as its guard. Single cleans are not held back by it, and each
// swept item is also marked busy by its own clean().
QFuture<void> DiskCleanupManager::cleanAll() {
    if (m_busy.contains(QLatin1String(sweepID))) return Background::ready();
    addBusy(QString::fromLatin1(sweepID));
    emit changed();
    // Fixed before anything runs, so the closing count and the audit event name what was swept
    // even if the rescan changes the availability.
    const QList<CleanupItem> swept = sweepItems();
    const double before = totalReclaimableBytes();
    // One item at a time, each after the one before has published; then the rescan, then the
    // closing sentence and event.
    return Background::each(this, swept, [this](const CleanupItem& item) { return clean(item); })
        .then(this, [this] { return scan(); })
        .unwrap()
        .then(this, [this, swept, before] {
            // Both totals cover all available items and the leftovers, not just the swept ones.
            // From 3.0e9 before to 1.2e9 after gives "1.8 GB"; data that grew meanwhile gives 0
            // instead of a negative amount.
            const double freed = std::max(0.0, before - totalReclaimableBytes());
            const qsizetype n = swept.size();
            setLastMessage(QStringLiteral("Cleaned ") + QString::number(n) + QStringLiteral(" item") +
                           plural(n) + QStringLiteral(" · about ") + humanBytes(freed) +
                           QStringLiteral(" freed."));
            QStringList ids;
            for (const CleanupItem& item : swept)
                ids << item.id;
            // The outcome here is ok whatever the single clears returned, since each clean() has
            // already logged its own exit status.
            Log::audit(QStringLiteral("cleanup.sweep"),
                       {{QStringLiteral("items"), ids.join(QLatin1Char(','))},
                        {QStringLiteral("bytesFreed"), QString::number(wholeTowardZero(freed))}},
                       Log::Outcome::ok);
            removeBusy(QString::fromLatin1(sweepID));
            emit changed();
        });
}

QFuture<void> DiskCleanupManager::scanOrphaned() {
    ++m_orphanScanRuns;
    emit changed();
    return Background::run(
        this, [leftovers = m_leftovers] { return OrphanedAppScanner::scan(leftovers); },
        [this](const OrphanedAppScanner::Result& result) {
            setOrphaned(result);
            --m_orphanScanRuns;
            emit changed();
        });
}

QFuture<void> DiskCleanupManager::cleanOrphaned() {
    const QString id = QString::fromLatin1(leftoversID);
    addBusy(id);
    emit changed();
    // Paths and bytes are taken together, so the total belongs to exactly these paths even if
    // another scan publishes during the recheck.
    const QStringList taken = m_orphanedPaths;
    const qint64 bytes = m_orphanedBytes;

    // An application installed since the scan protects its data again: the installed set is
    // built afresh and only what is still a leftover goes, nothing while an app cannot be read.
    // What it keeps is measured again, so the bytes freed leave it out.
    struct Recheck {
        QStringList paths;
        qint64 keptBytes = 0;
    };
    return Background::run(
        this,
        [taken, leftovers = m_leftovers] {
            const OrphanedAppScanner::Installed installed =
                OrphanedAppScanner::installedBundleIDs(leftovers.appDirs);
            Recheck recheck;
            for (const QString& path : taken) {
                // A single unreadable app sends every path to the kept side, so nothing is deleted
                // and the message counts 0.
                if (installed.unreadableApps == 0 &&
                    OrphanedAppScanner::isLeftover(QFileInfo(path).fileName(), installed.ids))
                    recheck.paths << path;
                else
                    recheck.keptBytes += OrphanedAppScanner::directorySize(path);
            }
            return recheck;
        },
        [this, id, bytes](const Recheck& recheck) {
            const QStringList& paths = recheck.paths;
            // A kept path that grew since the scan must not make the bytes freed negative.
            const qint64 freed = std::max<qint64>(bytes - recheck.keptBytes, 0);
            // Logged before the deletion starts, so each path is on record even if the deletion is
            // cut short.
            for (const QString& path : paths)
                Log::audit(QStringLiteral("cleanup.orphaned.delete"), {{QStringLiteral("path"), path}});
            const qsizetype count = paths.size();
            return Background::run(
                       this,
                       [paths, leftovers = m_leftovers] {
                           OrphanedAppScanner::deletePaths(paths, leftovers);
                       },
                       [this, count] {
                           setLastMessage(QStringLiteral("Removed ") + QString::number(count) +
                                          QStringLiteral(" orphaned leftover") + plural(count) +
                                          QStringLiteral("."));
                           // Shows the message before the rescan, which may take a while.
                           emit changed();
                           return scanOrphaned();
                       })
                .then(this, [this, id, freed, count] {
                    // Counted after the rescan has published. Any leftover it found, whether it
                    // resisted deletion or is new, makes the outcome failed.
                    const qsizetype remaining = m_orphanedPaths.size();
                    Log::audit(QStringLiteral("cleanup.orphaned"),
                               {{QStringLiteral("count"), QString::number(count)},
                                {QStringLiteral("bytesFreed"), QString::number(freed)},
                                {QStringLiteral("remaining"), QString::number(remaining)}},
                               remaining == 0 ? Log::Outcome::ok : Log::Outcome::failed);
                    removeBusy(id);
                    emit changed();
                });
        });
}

// Of the catalog, this leaves out Trash as destructive, and device support, device backups and
// Docker for their risk. The QuickLook cache has no check, so it is never marked unavailable.
QList<CleanupItem> DiskCleanupManager::sweepItems() const {
    QList<CleanupItem> result;
    for (const CleanupItem& item : m_items)
        if (item.risk == Risk::safe && !item.destructive && m_available.value(item.id, true)) result << item;
    return result;
}

// Sizes that are missing or not in bytes add nothing: "1.5G", "200M" and a simulator count of "3"
// make 1.7e9.
double DiskCleanupManager::sweepReclaimableBytes() const {
    double total = 0;
    for (const CleanupItem& item : sweepItems())
        total += parseSize(m_sizes.value(item.id)).value_or(0);
    return total;
}

double DiskCleanupManager::totalReclaimableBytes() const {
    double total = 0;
    for (const CleanupItem& item : m_items)
        if (m_available.value(item.id, true)) total += parseSize(m_sizes.value(item.id)).value_or(0);
    if (m_orphanedBytes >= 0) total += double(m_orphanedBytes);
    return total;
}

// Searches from the end, where tools tend to print their totals. "Removing a" followed by "==>
// Freed 1.2GB" gives "Freed 1.2GB": the arrow is dropped and the match ignores case, but the line
// keeps its own.
std::optional<QString> DiskCleanupManager::summarize(const QString& output) {
    static const char* const words[] = {"reclaimed", "freed", "deleted", "removed"};
    const QList<QStringView> lines = ToolText::lines(output);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        QString line = ToolText::trimmed(*it).toString();
        line.remove(QStringLiteral("==> "));
        if (line.isEmpty() || graphemeCount(line) > 120) continue;
        const QString lower = line.toLower();
        for (const char* word : words)
            if (lower.contains(QLatin1String(word))) return line;
    }
    return std::nullopt;
}

// The empty check must come first, as back() needs a character. "512K" gives 512000 and "0B" gives
// 0, while "12" has no unit and gives nothing, which callers count as 0.
std::optional<double> DiskCleanupManager::parseSize(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    double unit = 0;
    switch (text.back().unicode()) {
    case 'T':
        unit = 1e12;
        break;
    case 'G':
        unit = 1e9;
        break;
    case 'M':
        unit = 1e6;
        break;
    case 'K':
        unit = 1e3;
        break;
    case 'B':
        unit = 1;
        break;
    default:
        return std::nullopt;
    }
    const std::optional<double> value = ToolText::decimal(QStringView(text).chopped(1));
    if (!value) return std::nullopt;
    return *value * unit;
}

// Amounts under 1e9 are shown without decimals, so 400000 bytes read "0 MB".
QString DiskCleanupManager::humanBytes(double bytes) {
    if (bytes >= 1e9) return formatFixed(bytes / 1e9, 1) + QStringLiteral(" GB");
    return formatFixed(bytes / 1e6, 0) + QStringLiteral(" MB");
}
