/*
 * Tracks whether each tweak is applied, and changes that by running its shell commands and reading
 * its status again. Public calls hand the slow work to Background with copies of what it needs; a
 * completion lambda then writes the result into the members and emits changed(). Setting one tweak
 * leads through a SIP and hardware check, the command, and a fresh probe whose answer decides
 * success. Scans probe the whole list in parallel tasks and publish the states together, while
 * batches are built from calls to set(). The hardware facts are kept once read, so they must be
 * noted before a step that tests them.
 */
#include "tweaks/TweakEngine.h"

#include "core/Background.h"
#include "core/CommandRunner.h"
#include "core/FileOps.h"
#include "core/Log.h"
#include "core/ShellQuote.h"
#include "core/SystemInfo.h"
#include "platform/AppActivator.h"
#include "tweaks/AdBlockManager.h"
#include "tweaks/TweakCatalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QVariant>

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>

namespace {

const QString kOrderKey = QStringLiteral("tweak.order");
const QString kFavoritesKey = QStringLiteral("tweak.favorites");
// Named in the audit entry that switchAdmin() writes; nothing in this file opens the path.
const QString kSudoersPath = QStringLiteral("/etc/sudoers.d/zenlar");

// A stored list of strings. QSettings hands a one-element list back as a plain string; anything
// else that is not a list of strings counts as no value.
std::optional<QStringList> storedStringList(const QVariant& value) {
    // No value is kept apart from an empty list: the constructor falls back to the order of the
    // tweaks for the first, and fills up the second with the missing keys.
    if (!value.isValid()) return std::nullopt;
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return QStringList{value.toString()};
    case QMetaType::QStringList:
        return value.toStringList();
    case QMetaType::QVariantList: {
        QStringList list;
        for (const QVariant& item : value.toList()) {
            // One item that is not a string rejects the whole list, so a half-readable value is
            // not taken for a shorter one.
            if (item.metaType().id() != QMetaType::QString) return std::nullopt;
            list << item.toString();
        }
        return list;
    }
    default:
        return std::nullopt;
    }
}

// True for ASCII digits with at most one leading minus: "1" and "-1" pass, while "", "-" and "1.5"
// do not. The answer decides whether outputShowsMarker() compares whole words or looks for a
// substring.
bool isNumericMarker(const QString& marker) {
    qsizetype start = marker.startsWith(u'-') ? 1 : 0;
    if (marker.size() == start) return false;
    for (qsizetype i = start; i < marker.size(); ++i) {
        const QChar c = marker.at(i);
        if (c < u'0' || c > u'9') return false;
    }
    return true;
}

// "tweak" with an "s" unless the count is exactly one.
QString tweaksWord(qint64 count) {
    return count == 1 ? QStringLiteral(" tweak") : QStringLiteral(" tweaks");
}

// The sentence a batch appends for the tweaks it left out because their state is not known.
QString unreadSentence(qint64 count) {
    // The sentence brings its own leading space and is empty for zero, so callers append it
    // without a test. A count of 2 gives " 2 couldn't be read and were skipped."
    if (count == 0) return QString();
    return u' ' + QString::number(count) +
           (count == 1 ? QStringLiteral(" couldn't be read and was skipped.")
                       : QStringLiteral(" couldn't be read and were skipped."));
}

// Whether Revert All and the emergency script revert the tweak. Keeping Low Power Mode off is
// already stock, so only its own switch runs its revert.
bool revertedWithAll(const Tweak& tweak) {
    return !tweak.keepsLowPowerModeOff();
}

// Guards the provider below. Both are function-local statics, so they come into being on first use
// and do not depend on the order in which globals are initialised.
QMutex& providerMutex() {
    static QMutex mutex;
    return mutex;
}

// Returns a reference to the one shared provider, which is empty until it is set. Hold
// providerMutex() for as long as the reference is in use.
std::function<QStringList()>& priorityLinesProvider() {
    static std::function<QStringList()> provider;
    return provider;
}

} // namespace

// The working data of one refreshAll() run, shared by its probe completions. Results gather here
// while m_state still shows the old values, and previous is the snapshot the summary compares them
// with.
struct TweakEngine::Scan {
    bool reporting = false;
    qint64 total = 0;
    QHash<QString, TweakState> previous;
    QHash<QString, TweakState> results;
};

// Binds the engine to the real machine. The values are matched by position, so their order has to
// follow the members of Environment. Commands that change something get kChangeTimeLimit through
// the shell runner, while status reads get kProbeTimeLimit.
TweakEngine::Environment TweakEngine::system() {
    return Environment{
        TweakCatalog::all(),
        TweakCatalog::actions(),
        Presets::all(),
        Defaults::standard(),
        &SystemInfo::sipEnabled,
        &MacHardware::system,
        CommandRunner::shellRunner(kChangeTimeLimit),
        &CommandRunner::admin,
        &CommandRunner::shellWithin,
        kProbeTimeLimit,
        &CommandRunner::hasPasswordlessAdmin,
        &CommandRunner::enablePasswordlessAdmin,
        &CommandRunner::disablePasswordlessAdmin,
    };
}

// m_tweaks and m_actions are filled from m_env, not from the parameter, which has been moved from
// by then. This needs m_env to be declared before them in the class, because members are
// initialised in declaration order.
TweakEngine::TweakEngine(Environment environment, QObject* parent)
    : QObject(parent), m_env(std::move(environment)), m_tweaks(m_env.tweaks), m_actions(m_env.actions) {
    // Without a way to ask, the Mac counts as having every piece of hardware.
    if (!m_env.hardware) m_env.hardware = [] { return MacHardware{true, true}; };
    // Worked out once, so that a list in which no tweak names a hardware need does not cause a
    // hardware read in hardwareReader() or set().
    m_needsHardware = std::any_of(m_tweaks.cbegin(), m_tweaks.cend(), [](const Tweak& t) { return t.needs; });
    const std::optional<QStringList> storedOrder = storedStringList(m_env.settings.value(kOrderKey));
    QStringList order;
    if (storedOrder) {
        order = *storedOrder;
    } else {
        for (const Tweak& tweak : m_tweaks)
            order << tweak.key;
    }
    if (auto stored = storedStringList(m_env.settings.value(kFavoritesKey))) {
        m_favorites = QSet<QString>(stored->cbegin(), stored->cend());
    }
    // Tweaks that the stored order does not name go to the end, in list order. With "b, a" stored
    // and the tweaks a, b, c, the result is "b, a, c". Stored keys that match no tweak stay in the
    // list.
    const QSet<QString> present(order.cbegin(), order.cend());
    for (const Tweak& tweak : m_tweaks) {
        if (!present.contains(tweak.key)) order << tweak.key;
    }
    // Passing the stored list along lets writeOrder() skip the write when the merge and clean-up
    // changed nothing.
    writeOrder(std::move(order), storedOrder);
}

TweakEngine::~TweakEngine() = default;

// ---- published state ----

TweakState TweakEngine::stateOf(const QString& key) const {
    // A key that has not been read counts as unknown, which is neither applied nor stock. Batches
    // leave such tweaks out.
    return m_state.value(key, TweakState::unknown);
}

void TweakEngine::setLastMessage(const std::optional<QString>& message) {
    m_lastMessage = message;
    emit changed();
}

void TweakEngine::setScanSummary(const std::optional<ScanSummary>& summary) {
    m_scanSummary = summary;
    emit changed();
}

void TweakEngine::setOrder(const QStringList& order) {
    writeOrder(order);
    emit changed();
}

void TweakEngine::setFavorites(const QSet<QString>& favorites) {
    writeFavorites(favorites);
    emit changed();
}

void TweakEngine::setOnStateChange(std::function<void(const Tweak&)> hook) {
    m_onStateChange = std::move(hook);
}

void TweakEngine::setOnScanFinished(std::function<void()> hook) {
    m_onScanFinished = std::move(hook);
}

void TweakEngine::writeOrder(QStringList order, const std::optional<QStringList>& stored) {
    // A key named twice keeps its first position; the cleaned list is what gets stored.
    QSet<QString> seen;
    // The predicate holds the set by reference because remove_if may copy the predicate, and the
    // copies have to share what was seen. "a, b, a" becomes "a, b".
    order.erase(std::remove_if(order.begin(), order.end(),
                               [&seen](const QString& key) {
                                   if (seen.contains(key)) return true;
                                   seen.insert(key);
                                   return false;
                               }),
                order.end());
    m_order = std::move(order);
    // Every start cleans the stored order; what is already stored is not written again.
    if (!stored || *stored != m_order) m_env.settings.setStringList(kOrderKey, m_order);
    // sortedByOrder() looks positions up here, so the index has to be rebuilt whenever m_order
    // changes.
    m_orderIndex = indexMap(m_order);
}

// Turns a list into key to position: "b, a" gives b 0 and a 1. A repeated key would end up with
// its last position, which is why writeOrder() removes duplicates first.
QHash<QString, qint64> TweakEngine::indexMap(const QStringList& keys) {
    QHash<QString, qint64> index;
    index.reserve(keys.size());
    for (qsizetype i = 0; i < keys.size(); ++i)
        index.insert(keys.at(i), i);
    return index;
}

void TweakEngine::writeFavorites(const QSet<QString>& favorites) {
    m_favorites = favorites;
    // A QSet has no fixed order, so the stored list may come out in a different sequence each
    // time. Reading it back into a set makes that harmless.
    m_env.settings.setStringList(kFavoritesKey, QStringList(favorites.cbegin(), favorites.cend()));
}

std::optional<Hardware> TweakEngine::missingHardware(const Tweak& tweak) const {
    // An empty result has three causes: the tweak needs nothing, the hardware has not been read
    // yet, or it fits. The second is no proof that the tweak fits, so set() reads the hardware
    // before this is asked.
    if (!tweak.needs || !m_hardware || tweak.fits(*m_hardware)) return std::nullopt;
    return tweak.needs;
}

// Call this on the engine's own thread, since it reads members. The function it returns holds
// copies and can run on a worker. It yields nothing when no tweak has a need, the known facts when
// there are some, and otherwise performs the read.
std::function<std::optional<MacHardware>()> TweakEngine::hardwareReader() const {
    if (!m_needsHardware) return [] { return std::optional<MacHardware>(); };
    if (m_hardware) return [known = *m_hardware] { return std::optional<MacHardware>(known); };
    return [read = m_env.hardware] { return std::optional<MacHardware>(read()); };
}

void TweakEngine::noteHardware(const std::optional<MacHardware>& hardware) {
    // An empty value means that nothing was read, so it must not wipe out facts learned earlier.
    if (hardware) m_hardware = hardware;
}

// ---- probe ----

bool TweakEngine::outputShowsMarker(const QString& output, const QString& marker) {
    // Numbers have to match a whole word, as a substring would mislead: marker "1" is not found in
    // "10" but is found in "0 1". Other markers match anywhere in the output, regardless of case.
    if (isNumericMarker(marker)) {
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        const QStringList tokens = output.trimmed().split(blanks, Qt::SkipEmptyParts);
        return tokens.contains(marker);
    }
    return output.contains(marker, Qt::CaseInsensitive);
}

TweakState TweakEngine::stateFromOutput(const Tweak& tweak, bool sipEnabled, const QString& output) {
    const bool shows = outputShowsMarker(output, tweak.appliedWhenOutputContains);
    // With SIP on, a tweak that needs it off still counts as applied if its marker shows, for it
    // may have been set earlier. Without the marker it is unavailable instead of notApplied, which
    // keeps it out of the batches.
    if (tweak.sipRequired && sipEnabled) {
        return !output.isEmpty() && shows ? TweakState::applied : TweakState::unavailable;
    }
    // Empty output is settled before the marker is considered, because an empty marker would be
    // found in it.
    if (output.isEmpty()) return TweakState::notApplied;
    return shows ? TweakState::applied : TweakState::notApplied;
}

TweakState TweakEngine::probe(const Tweak& tweak, bool sipEnabled, const Runner& shell) {
    const CommandResult result = shell(tweak.statusCommand);
    // A stopped command may have printed only part of its output, so its text is not judged. The
    // exit code of a finished command plays no part: a status command may fail simply because a
    // setting is absent.
    if (result.stopped) {
        Log::error(QStringLiteral("status of ") + tweak.key + QStringLiteral(" (\"") + tweak.title +
                   QStringLiteral("\") unknown: ") + result.error);
        return TweakState::unknown;
    }
    return stateFromOutput(tweak, sipEnabled, result.output);
}

TweakState TweakEngine::probe(const Tweak& tweak, const Environment& environment) {
    // The hardware test comes first, so a tweak that does not fit costs neither a SIP read nor a
    // status command. This overload does its reads in the calling thread and returns when they are
    // done.
    if (tweak.needs && environment.hardware && !tweak.fits(environment.hardware()))
        return TweakState::unavailable;
    return probe(tweak, environment.sipEnabled(), probeRunner(environment));
}

// ---- plumbing ----

TweakEngine::Runner TweakEngine::runnerFor(Privilege privilege) const {
    // Returns a copy of the runner, so a worker can hold on to it without reaching into m_env.
    return privilege == Privilege::admin ? m_env.admin : m_env.shell;
}

TweakEngine::Runner TweakEngine::probeRunner(const Environment& environment) {
    // Fixes the time limit in advance, turning the two-argument probe shell into a plain Runner.
    // Shell and limit are captured by value for use on worker threads.
    return [shell = environment.probeShell, limit = environment.probeTimeLimit](const QString& command) {
        return shell(command, limit);
    };
}

// Does not emit changed() itself. Callers do so afterwards, once their busy mark is cleared, so
// that listeners see the message and the end of the work together.
void TweakEngine::noteCancelled(const QString& event, const QMap<QString, QString>& fields) {
    m_lastMessage = QStringLiteral("Cancelled.");
    Log::audit(event, fields, Log::Outcome::cancelled);
}

// ---- re-reading ----

QFuture<void> TweakEngine::refresh(const Tweak& tweak) {
    using Read = std::pair<TweakState, std::optional<MacHardware>>;
    // Re-reads one tweak and replaces its entry alone. The hardware facts travel back beside the
    // state, because the worker must not write m_hardware itself.
    return Background::run(
        this,
        [tweak, sip = m_env.sipEnabled, hardware = hardwareReader(), shell = probeRunner(m_env)] {
            // A Mac without the hardware has nothing for the status command to read.
            const std::optional<MacHardware> facts = tweak.needs ? hardware() : std::nullopt;
            if (facts && !tweak.fits(*facts)) return Read{TweakState::unavailable, facts};
            return Read{probe(tweak, sip(), shell), facts};
        },
        [this, key = tweak.key](const Read& result) {
            noteHardware(result.second);
            m_state.insert(key, result.first);
            emit changed();
        });
}

QFuture<void> TweakEngine::refreshAll(bool reporting) {
    auto scan = std::make_shared<Scan>();
    scan->reporting = reporting;
    scan->total = m_tweaks.size();
    // Taken before the probes start, since the summary reports the differences from this moment.
    scan->previous = m_state;

    // A counter, not a flag, so that overlapping scans count as running until the last one has
    // finished.
    ++m_refreshRuns;
    if (reporting) m_scanProgress = ScanProgress{0, scan->total, QString()};
    emit changed();

    // One SIP answer for the whole scan: a csrutil that hangs until its limit is waited for once,
    // not again by every probe that starts after a stopped read. The hardware likewise, read
    // by the first tweak that needs it.
    struct ScanFacts {
        std::function<bool()> readSip;
        std::once_flag sipOnce;
        bool sipEnabled = true;
        std::function<std::optional<MacHardware>()> readHardware;
        std::once_flag hardwareOnce;
        std::optional<MacHardware> hardware;
    };
    auto facts = std::make_shared<ScanFacts>();
    facts->readSip = m_env.sipEnabled;
    facts->readHardware = hardwareReader();
    QList<QFuture<void>> probes;
    for (const Tweak& tweak : m_tweaks) {
        probes << Background::run(
            this,
            [tweak, facts, shell = probeRunner(m_env)] {
                // Hardware is asked before SIP, so a tweak that does not fit returns without
                // waiting for the SIP answer. call_once makes the other probes wait for the first
                // read and orders its write before their reads, so the plain fields need no lock.
                if (tweak.needs) {
                    std::call_once(facts->hardwareOnce,
                                   [&facts] { facts->hardware = facts->readHardware(); });
                    if (facts->hardware && !tweak.fits(*facts->hardware)) return TweakState::unavailable;
                }
                std::call_once(facts->sipOnce, [&facts] { facts->sipEnabled = facts->readSip(); });
                return probe(tweak, facts->sipEnabled, shell);
            },
            [this, scan, key = tweak.key, title = tweak.title](TweakState result) {
                scan->results.insert(key, result);
                if (scan->reporting) {
                    // Counts the results that are in, after the insert above: the third probe to
                    // finish out of 51 shows 3 of 51. The title belongs to the probe that finished
                    // last, which need not follow the list order.
                    m_scanProgress = ScanProgress{scan->results.size(), scan->total, title};
                    emit changed();
                }
            });
    }
    // The continuation runs when every probe is done, so facts->hardware is no longer being
    // written. The hardware is noted before finishScan() so that the scan-finished hook already
    // finds it.
    return QtFuture::whenAll(probes.begin(), probes.end())
        .then(this, [this, scan, facts](const QList<QFuture<void>>&) {
            noteHardware(facts->hardware);
            finishScan(*scan);
        });
}

void TweakEngine::finishScan(const Scan& scan) {
    // Replaces the whole map in one step, so the lists do not show a mixture of old and new states
    // from the scan.
    m_state = scan.results;
    if (scan.reporting) {
        ScanSummary summary;
        summary.checked = scan.total;
        for (const Tweak& tweak : m_tweaks) {
            const TweakState before = scan.previous.value(tweak.key, TweakState::unknown);
            const TweakState after = scan.results.value(tweak.key, TweakState::unknown);
            // A tweak not read before has nothing to be compared with, so a first scan reports no
            // changes. Applied to notApplied is listed, and so is applied to unknown.
            if (before != TweakState::unknown && before != after) {
                summary.changes << ScanChange{tweak.key, tweak.title, before, after};
            }
        }
        for (TweakState result : scan.results) {
            if (result == TweakState::applied) ++summary.applied;
            if (result == TweakState::unavailable) ++summary.unavailable;
        }
        // Summary and the end of progress land in one step, so the scan sheet never sees
        // neither of them.
        m_scanSummary = std::move(summary);
        m_scanProgress.reset();
    }
    // Lowered before the hook and the signal, so both see this scan as over. The hook runs first,
    // and what it alters is covered by the same changed().
    --m_refreshRuns;
    if (m_onScanFinished) m_onScanFinished();
    emit changed();
}

// ---- lists ----

QList<Tweak> TweakEngine::sortedByOrder(QList<Tweak> list) const {
    // A key missing from the index counts as position 0, and the stable sort keeps such ties in
    // list order. With the order "b, a" and the list a, b, c, the result is b, c, a.
    std::stable_sort(list.begin(), list.end(), [this](const Tweak& a, const Tweak& b) {
        return m_orderIndex.value(a.key, 0) < m_orderIndex.value(b.key, 0);
    });
    return list;
}

QList<Tweak> TweakEngine::tweaks(TweakCategory category) const {
    QList<Tweak> list;
    for (const Tweak& tweak : m_tweaks) {
        if (tweak.category == category) list << tweak;
    }
    return sortedByOrder(std::move(list));
}

QList<Tweak> TweakEngine::favoriteTweaks() const {
    QList<Tweak> list;
    for (const Tweak& tweak : m_tweaks) {
        if (m_favorites.contains(tweak.key)) list << tweak;
    }
    return sortedByOrder(std::move(list));
}

qint64 TweakEngine::appliedCount() const {
    return std::count(m_state.cbegin(), m_state.cend(), TweakState::applied);
}

qint64 TweakEngine::appliedCount(TweakCategory category) const {
    // m_state knows nothing of categories, so this goes through the tweaks and looks up each
    // state.
    return std::count_if(m_tweaks.cbegin(), m_tweaks.cend(), [&](const Tweak& tweak) {
        return tweak.category == category && stateOf(tweak.key) == TweakState::applied;
    });
}

void TweakEngine::toggleFavorite(const Tweak& tweak) {
    QSet<QString> favorites = m_favorites;
    // remove() tells whether the key was present, so a single call both tests and takes it out.
    // Working on a copy leaves the storing and the signal to setFavorites().
    if (!favorites.remove(tweak.key)) favorites.insert(tweak.key);
    setFavorites(favorites);
}

// ---- setting one tweak ----

QFuture<void> TweakEngine::set(const Tweak& tweak, TweakState target) {
    // The other two states are findings, not goals, so a request for them ends at once with no
    // message or audit entry.
    if (target != TweakState::applied && target != TweakState::notApplied) return Background::ready();
    // SIP is asked only when applying. A revert does not wait for it, though a tweak already known
    // as unavailable is still refused in setWithSip().
    const bool readSip = target == TweakState::applied && tweak.sipRequired;
    const bool readHardware = tweak.needs && m_needsHardware && !m_hardware;
    // With nothing to read, the work goes on in this call, so the busy mark is in place before
    // set() returns.
    if (!readSip && !readHardware) return setWithSip(tweak, target, std::nullopt);
    // The first SIP and battery reads run a tool (or wait for another read): never on the main
    // thread.
    using Facts = std::pair<std::optional<bool>, std::optional<MacHardware>>;
    return Background::run(
        this,
        [sip = m_env.sipEnabled, hardware = hardwareReader(), readSip, readHardware] {
            return Facts{readSip ? std::optional<bool>(sip()) : std::nullopt,
                         readHardware ? hardware() : std::nullopt};
        },
        [this, tweak, target](const Facts& facts) {
            // Must come before setWithSip(), whose missingHardware() test finds nothing wrong
            // while m_hardware is empty.
            noteHardware(facts.second);
            return setWithSip(tweak, target, facts.first);
        });
}

QFuture<void> TweakEngine::setWithSip(const Tweak& tweak, TweakState target, std::optional<bool> sipOn) {
    const TweakState previous = stateOf(tweak.key);
    // Built before the command runs and copied into the later steps, so "from" keeps the state the
    // change started with.
    QMap<QString, QString> fields{
        {QStringLiteral("key"), tweak.key},
        {QStringLiteral("from"), caseName(previous)},
        {QStringLiteral("to"), caseName(target)},
        {QStringLiteral("privilege"), caseName(tweak.privilege)},
    };

    const std::optional<Hardware> missing = missingHardware(tweak);
    // An empty sipOn means SIP was not asked and does not block. Missing hardware takes precedence
    // in the message, since turning SIP off would not help there.
    if (missing || sipOn.value_or(false) || previous == TweakState::unavailable) {
        m_lastMessage = missing
                            ? notOnThisMacSentence(tweak.title, *missing)
                            : tweak.title + QStringLiteral(" isn't available on this Mac (SIP is enabled).");
        fields.insert(QStringLiteral("reason"), QStringLiteral("unavailable"));
        Log::audit(QStringLiteral("tweak.set"), fields, Log::Outcome::skipped);
        emit changed();
        return Background::ready();
    }
    // An unknown state cannot equal either target, so the command runs in that case. A skip here
    // leaves the last message alone and emits nothing, as nothing visible has changed.
    if (previous == target) {
        fields.insert(QStringLiteral("reason"), QStringLiteral("already-in-state"));
        Log::audit(QStringLiteral("tweak.set"), fields, Log::Outcome::skipped);
        return Background::ready();
    }

    // Both endings below, the cancelled one and the one after the re-read, must remove this mark,
    // or the tweak would stay busy.
    m_busy.insert(tweak.key);
    emit changed();

    const QString command = target == TweakState::applied ? tweak.applyCommand : tweak.revertCommand;
    return Background::run(
        this, [runner = runnerFor(tweak.privilege), command] { return runner(command); },
        [this, tweak, target, fields](const CommandResult& result) {
            // A cancelled prompt skips the re-read, so the state stays as it was, and a batch
            // counts the tweak as failed.
            if (result.userCancelled()) {
                noteCancelled(QStringLiteral("tweak.set"), fields);
                m_busy.remove(tweak.key);
                emit changed();
                return Background::ready();
            }
            // The outcome is what the status reads afterwards, never the exit status.
            return refresh(tweak).then(this, [this, tweak, target, fields, result]() mutable {
                const TweakState now = stateOf(tweak.key);
                fields.insert(QStringLiteral("actual"), caseName(now));
                fields.insert(QStringLiteral("exit"), QString::number(result.exitCode));
                const bool applying = target == TweakState::applied;
                Log::Outcome outcome = Log::Outcome::ok;
                // A command that exits with 1 while the status shows the target is a success. One
                // that exits with 0 without any effect fails with "System reported no change."
                if (now == target) {
                    m_lastMessage =
                        tweak.title + (applying ? QStringLiteral(" applied.") : QStringLiteral(" reverted."));
                } else {
                    const QString detail =
                        result.error.isEmpty() ? QStringLiteral("System reported no change.") : result.error;
                    m_lastMessage =
                        (applying ? QStringLiteral("Couldn't apply ") : QStringLiteral("Couldn't revert ")) +
                        tweak.title + QStringLiteral(". ") + detail;
                    fields.insert(QStringLiteral("error"), detail);
                    outcome = Log::Outcome::failed;
                }
                Log::audit(QStringLiteral("tweak.set"), fields, outcome);
                // Runs after a failure too, but not after a skip or a cancellation. The key is
                // still busy at this point, and changed() follows.
                if (m_onStateChange) m_onStateChange(tweak);
                m_busy.remove(tweak.key);
                emit changed();
            });
        });
}

// ---- system actions ----

QFuture<void> TweakEngine::run(const SystemAction& action) {
    // Actions share m_busy with the tweaks, so an action's key has to differ from the tweak keys,
    // or one would show the other as busy.
    m_busy.insert(action.key);
    emit changed();
    Log::info(QStringLiteral("action run: ") + action.key);
    return Background::run(
        this, [runner = runnerFor(action.privilege), command = action.command] { return runner(command); },
        [this, action](const CommandResult& result) {
            Log::info(QStringLiteral("action result: ") + action.key + QStringLiteral(" exit=") +
                      QString::number(result.exitCode));
            QMap<QString, QString> fields{
                {QStringLiteral("key"), action.key},
                {QStringLiteral("privilege"), caseName(action.privilege)},
                {QStringLiteral("destructive"),
                 action.destructive ? QStringLiteral("yes") : QStringLiteral("no")},
            };
            if (result.userCancelled()) {
                noteCancelled(QStringLiteral("action.run"), fields);
            } else {
                const QString output = result.output.trimmed();
                // Unlike a tweak, an action has no status to read afterwards, so here the exit
                // code decides. Output of nothing but whitespace was trimmed to empty above and
                // gives the "done" message.
                if (result.exitCode != 0) {
                    m_lastMessage = action.title + QStringLiteral(" failed: ") + result.error;
                } else if (action.showsOutput && !output.isEmpty()) {
                    m_lastMessage = output;
                } else {
                    m_lastMessage = action.title + QStringLiteral(" — done.");
                }
                fields.insert(QStringLiteral("exit"), QString::number(result.exitCode));
                if (result.exitCode != 0) fields.insert(QStringLiteral("error"), result.error);
                Log::audit(QStringLiteral("action.run"), fields,
                           result.exitCode == 0 ? Log::Outcome::ok : Log::Outcome::failed);
            }
            m_busy.remove(action.key);
            emit changed();
        });
}

QFuture<void> TweakEngine::clearRAM() {
    // The action is found by key, so it runs with the command and privilege from the list. If the
    // list lacks it, the call ends without a message.
    for (const SystemAction& action : m_actions) {
        if (action.key == QStringLiteral("purge-memory")) return run(action);
    }
    return Background::ready();
}

// ---- batches ----

QFuture<TweakEngine::Tally> TweakEngine::runBatch(const QList<Tweak>& tweaks, TweakState target) {
    ++m_batchRuns;
    emit changed();
    // Shared by the step lambdas and the final one, as the tally has to outlive this call.
    auto tally = std::make_shared<Tally>();
    return Background::each(this, tweaks,
                            [this, target, tally](const Tweak& tweak) {
                                return set(tweak, target).then(this, [this, target, tally, key = tweak.key] {
                                    // Judged by the state after set(), so skipped and cancelled
                                    // tweaks count as failed too. Five tweaks with one prompt
                                    // cancelled give 4 done and 1 failed.
                                    ++(stateOf(key) == target ? tally->done : tally->failed);
                                });
                            })
        .then(this, [this, tally] {
            // Released before the signal, so listeners already see the batch as finished. The
            // caller's own message follows in its continuation.
            --m_batchRuns;
            emit changed();
            return *tally;
        });
}

QFuture<void> TweakEngine::applyRecommended() {
    QList<Tweak> pending;
    qint64 blocked = 0;
    qint64 active = 0;
    qint64 unread = 0;
    for (const Tweak& tweak : m_tweaks) {
        if (!tweak.recommended) continue;
        switch (stateOf(tweak.key)) {
        case TweakState::notApplied:
            pending << tweak;
            break;
        case TweakState::unavailable:
            // Only SIP can be turned off; a Mac without the hardware never takes the tweak.
            if (tweak.sipRequired && !missingHardware(tweak)) ++blocked;
            break;
        case TweakState::applied:
            ++active;
            break;
        case TweakState::unknown:
            ++unread;
            break;
        }
    }
    // Nothing can be applied, but the reason matters: 8 active and 2 held back by SIP give "8
    // active; 2 need SIP off." Tweaks that could not be read are mentioned in either case.
    if (pending.isEmpty()) {
        if (blocked > 0) {
            m_lastMessage = QString::number(active) + QStringLiteral(" active; ") + QString::number(blocked) +
                            QStringLiteral(" need SIP off.") + unreadSentence(unread);
        } else {
            m_lastMessage = QStringLiteral("You're all set — ") + QString::number(active) +
                            QStringLiteral(" recommended tweaks already active.") + unreadSentence(unread);
        }
        emit changed();
        return Background::ready();
    }
    // Each set() in the batch may leave its own message; this continuation replaces it with one
    // for the whole run. With 3 done, 1 failed and nothing else to report it reads "Applied 3
    // tweaks. 1 couldn't be applied."
    return runBatch(pending, TweakState::applied).then(this, [this, blocked, unread](Tally tally) {
        QString message =
            QStringLiteral("Applied ") + QString::number(tally.done) + tweaksWord(tally.done) + u'.';
        if (tally.failed > 0)
            message += u' ' + QString::number(tally.failed) + QStringLiteral(" couldn't be applied.");
        if (blocked > 0) message += u' ' + QString::number(blocked) + QStringLiteral(" need SIP off.");
        m_lastMessage = message + unreadSentence(unread);
        emit changed();
    });
}

QFuture<void> TweakEngine::revertAll() {
    QList<Tweak> applied;
    // The applied tweaks Revert All leaves on purpose, named so that the count left on the
    // dashboard is explained.
    QString kept;
    for (const Tweak& tweak : m_tweaks) {
        // Unknown tweaks are passed over as well, since reverting one without knowing its state
        // might change something that was not set.
        if (stateOf(tweak.key) != TweakState::applied) continue;
        if (revertedWithAll(tweak))
            applied << tweak;
        else
            kept += u' ' + tweak.title + QStringLiteral(" stays on, as on a new Mac.");
    }
    if (applied.isEmpty()) {
        m_lastMessage = QStringLiteral("Nothing to revert — everything is stock.");
        emit changed();
        return Background::ready();
    }
    // Written before the first command, so a run that breaks off leaves a begin entry without its
    // end entry.
    Log::audit(QStringLiteral("revertAll.begin"),
               {{QStringLiteral("count"), QString::number(applied.size())}});
    return runBatch(applied, TweakState::notApplied).then(this, [this, kept](Tally tally) {
        QString message = QStringLiteral("Reverted ") + QString::number(tally.done) + tweaksWord(tally.done) +
                          QStringLiteral(" to stock.");
        if (tally.failed > 0)
            message += u' ' + QString::number(tally.failed) + QStringLiteral(" couldn't be reverted.");
        m_lastMessage = message + kept;
        Log::audit(QStringLiteral("revertAll.end"),
                   {{QStringLiteral("reverted"), QString::number(tally.done)},
                    {QStringLiteral("failed"), QString::number(tally.failed)}},
                   tally.failed == 0 ? Log::Outcome::ok : Log::Outcome::failed);
        emit changed();
    });
}

QFuture<void> TweakEngine::applyPreset(const QString& presetId) {
    for (const Preset& preset : m_env.presets) {
        if (preset.id == presetId) return apply(preset);
    }
    m_lastMessage = QStringLiteral("That preset isn't available.");
    emit changed();
    return Background::ready();
}

QFuture<void> TweakEngine::apply(const Preset& preset) {
    // The preset counts as a batch from the call, while SIP is read: its buttons are disabled
    // before the next click can reach them.
    ++m_batchRuns;
    emit changed();
    using Facts = std::pair<bool, std::optional<MacHardware>>;
    return Background::run(
        this,
        [sip = m_env.sipEnabled, hardware = hardwareReader()] {
            // SIP is asked anew for each preset, whereas the hardware reader hands back known
            // facts without another read.
            return Facts{sip(), hardware()};
        },
        [this, preset](const Facts& facts) {
            // A batch that starts takes its own hold before changed() is emitted again.
            --m_batchRuns;
            // Has to precede knownHardware() in the next statement, so that the preset is chosen
            // with the facts just read.
            noteHardware(facts.second);
            return applyPresetWithSip(preset, facts.first, knownHardware());
        });
}

QFuture<void> TweakEngine::applyPresetWithSip(const Preset& preset, bool sipOn, const MacHardware& hardware) {
    // The preset picks its keys for this SIP state and hardware. The loop below then goes by
    // m_tweaks, which gives the batch the list order that a set lacks.
    const QSet<QString> keys = preset.keys(m_tweaks, sipOn, hardware);
    QList<Tweak> pending;
    qint64 unread = 0;
    for (const Tweak& tweak : m_tweaks) {
        if (!keys.contains(tweak.key)) continue;
        const TweakState state = stateOf(tweak.key);
        if (state == TweakState::notApplied) pending << tweak;
        if (state == TweakState::unknown) ++unread;
    }
    if (pending.isEmpty()) {
        // The number is the size of the preset's selection, so unread tweaks are part of it: 10
        // keys with 2 unread give "already active (10 tweaks). 2 couldn't be read and were
        // skipped."
        m_lastMessage = preset.name + QStringLiteral(": already active (") + QString::number(keys.size()) +
                        QStringLiteral(" tweaks).") + unreadSentence(unread);
        Log::audit(QStringLiteral("preset.apply"),
                   {{QStringLiteral("preset"), preset.id},
                    {QStringLiteral("reason"), QStringLiteral("already-active")}},
                   Log::Outcome::skipped);
        emit changed();
        return Background::ready();
    }
    Log::audit(QStringLiteral("preset.begin"), {{QStringLiteral("preset"), preset.id},
                                                {QStringLiteral("count"), QString::number(pending.size())}});
    return runBatch(pending, TweakState::applied).then(this, [this, preset, unread](Tally tally) {
        QString message = preset.name + QStringLiteral(" preset — applied ") + QString::number(tally.done) +
                          tweaksWord(tally.done) + u'.';
        if (tally.failed > 0)
            message += u' ' + QString::number(tally.failed) + QStringLiteral(" couldn't be applied.");
        m_lastMessage = message + unreadSentence(unread);
        Log::audit(QStringLiteral("preset.end"),
                   {{QStringLiteral("preset"), preset.id},
                    {QStringLiteral("applied"), QString::number(tally.done)},
                    {QStringLiteral("failed"), QString::number(tally.failed)}},
                   tally.failed == 0 ? Log::Outcome::ok : Log::Outcome::failed);
        emit changed();
    });
}

QFuture<void> TweakEngine::apply(const QSet<QString>& keys) {
    QList<Tweak> pending;
    for (const Tweak& tweak : m_tweaks) {
        // Keys that match no tweak are ignored, and tweaks that are applied, unavailable or
        // unknown are left out without a message.
        if (keys.contains(tweak.key) && stateOf(tweak.key) == TweakState::notApplied) pending << tweak;
    }
    return runBatch(pending, TweakState::applied).then(this, [this](Tally) {
        m_lastMessage = QStringLiteral("Your tailored setup is ready.");
        emit changed();
    });
}

// ---- administrator access ----

QFuture<void> TweakEngine::refreshAdminStatus() {
    // Asks the system and does not infer the answer from the last switch. m_adminUnlocked is
    // written in the completion, so a continuation on the returned future reads the new value.
    return Background::run(
        this, [check = m_env.hasPasswordlessAdmin] { return check(); },
        [this](bool unlocked) {
            m_adminUnlocked = unlocked;
            emit changed();
        });
}

QFuture<void> TweakEngine::unlockAdmin() {
    return switchAdmin(true);
}

QFuture<void> TweakEngine::lockAdmin() {
    return switchAdmin(false);
}

// One path for both directions: run the change, then let refreshAdminStatus() find out what holds.
// The flag serves both as the choice of command and as the result expected at the end.
QFuture<void> TweakEngine::switchAdmin(bool unlocking) {
    const QString verb = unlocking ? QStringLiteral("unlockAdmin") : QStringLiteral("lockAdmin");
    const QString event = unlocking ? QStringLiteral("admin.unlock") : QStringLiteral("admin.lock");
    Log::info(verb + QStringLiteral(" start"));
    return Background::run(
        this,
        [run = unlocking ? m_env.enablePasswordlessAdmin : m_env.disablePasswordlessAdmin] { return run(); },
        [this, unlocking, verb, event](const CommandResult& result) {
            const bool cancelled = result.userCancelled();
            Log::info(verb + QStringLiteral(" done exit=") + QString::number(result.exitCode) +
                      QStringLiteral(" cancelled=") +
                      (cancelled ? QStringLiteral("true") : QStringLiteral("false")));
            // Cancelling leaves m_adminUnlocked untouched and skips the check, as nothing was
            // changed.
            if (cancelled) {
                noteCancelled(event, {});
                emit changed();
                return Background::ready();
            }
            // The outcome is what the check finds afterwards, never the exit status.
            return refreshAdminStatus().then(this, [this, unlocking, event, result] {
                // When unlocking, an exit code of 0 with a check that still says locked counts as
                // a failure. The exit code goes to the audit entry but does not decide the
                // outcome.
                const bool reached = m_adminUnlocked == unlocking;
                if (unlocking) {
                    m_lastMessage =
                        reached ? QStringLiteral("Admin unlocked — tweaks now apply without a password.")
                                : QStringLiteral("Couldn't unlock admin. ") + result.detail();
                } else {
                    m_lastMessage =
                        reached ? QStringLiteral("Admin locked — your password will be required again.")
                                : QStringLiteral("Couldn't lock admin.");
                }
                Log::audit(event,
                           {{QStringLiteral("sudoers"), kSudoersPath},
                            {QStringLiteral("exit"), QString::number(result.exitCode)}},
                           reached ? Log::Outcome::ok : Log::Outcome::failed);
                emit changed();
            });
        });
}

void TweakEngine::reactivate() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    // Queued on the application object, so the activation runs in that object's thread from its
    // event loop, even when this is called on the same thread. Without an application there is no
    // loop to post to, hence the return above.
    QMetaObject::invokeMethod(
        app, [] { AppActivator::current().activate(); }, Qt::QueuedConnection);
}

// ---- emergency revert script ----

void TweakEngine::setPriorityLinesProvider(std::function<QStringList()> provider) {
    QMutexLocker lock(&providerMutex());
    priorityLinesProvider() = std::move(provider);
}

// Builds the text from the tweaks and hardware alone, without looking at the current states. The
// script therefore covers tweaks that are not applied now, and stays usable if they are applied
// later.
QString TweakEngine::buildRevertScript(const QList<Tweak>& tweaks, const MacHardware& hardware) {
    QStringList priorityLines;
    {
        QMutexLocker lock(&providerMutex());
        // The provider runs with the mutex held, so it must not call setPriorityLinesProvider():
        // QMutex is not recursive by default and the call would deadlock. With no provider set,
        // the script has no priority lines.
        if (priorityLinesProvider()) priorityLines = priorityLinesProvider()();
    }
    // "set +e" makes the script carry on after a failing command, so one revert that does not work
    // does not hold up the rest. The empty strings become blank lines in the file.
    QStringList lines{
        QStringLiteral("#!/bin/bash"),
        QStringLiteral("# zenlar — Emergency Revert. Reverts every tweak to macOS defaults."),
        QStringLiteral("# Run in Terminal:  bash ~/Documents/zenlar_Revert.sh"),
        QStringLiteral("set +e"),
        QStringLiteral("echo 'Reverting all zenlar tweaks…'"),
        QString(),
        QStringLiteral("# User-level tweaks (no sudo):"),
    };
    // A tweak this Mac cannot take was never applied: its revert would move the Mac away from
    // its own defaults.
    const auto reverted = [&hardware](const Tweak& tweak) {
        return revertedWithAll(tweak) && tweak.fits(hardware);
    };
    // The tweaks are gone through twice, for user and then for admin ones, so the part that needs
    // no password is done before sudo first asks. Each part keeps the list order.
    for (const Tweak& tweak : tweaks) {
        if (reverted(tweak) && tweak.privilege == Privilege::user) lines << tweak.revertCommand;
    }
    // The weekly agent would put the block back; it goes as the user, before any prompt.
    lines << AdBlockManager::revertScriptLines();
    lines << QString() << QStringLiteral("# Admin tweaks (prompt for your password):");
    for (const Tweak& tweak : tweaks) {
        // The whole root line is quoted into one argument, so bash passes it to zsh without
        // expanding its quotes or variables. The -f option keeps zsh from reading the user's
        // startup files, which could alter the command.
        if (reverted(tweak) && tweak.privilege == Privilege::admin)
            lines << QStringLiteral("sudo /bin/zsh -f -c ") +
                         shellQuote(CommandRunner::rootShellLine(tweak.revertCommand));
    }
    lines << QString();
    // Placed after the reverts and before the restart of Dock and Finder, which comes last so that
    // both start with the reverted settings.
    lines << priorityLines;
    lines << QString() << QStringLiteral("killall Dock Finder 2>/dev/null")
          << QStringLiteral("echo '✅ Done. Some changes may need a reboot.'");
    return lines.join(u'\n') + u'\n';
}

QFuture<void> TweakEngine::writeEmergencyRevertScript() {
    const QString path = QDir::homePath() + QStringLiteral("/Documents/zenlar_Revert.sh");
    // The hardware first (the battery read runs pmset), then the text on this thread.
    return Background::run(
        this, [hardware = hardwareReader()] { return hardware(); },
        [this, path](const std::optional<MacHardware>& hardware) {
            noteHardware(hardware);
            const QString text = buildRevertScript(m_tweaks, knownHardware());
            // A second trip to a worker, because writing the file and running chmod can take time.
            // The text was built beforehand and is passed by value, so the worker needs no
            // members.
            return Background::run(
                this,
                [path, text, shell = m_env.shell] {
                    // A failed write returns before chmod, so the mode of a file left from an
                    // earlier save is not touched. The result of chmod is not used: the command in
                    // the script's header starts it through bash, which needs no execute bit.
                    if (!FileOps::writeUtf8(path, text)) return false;
                    shell(QStringLiteral("chmod +x ") + shellQuote(path));
                    return true;
                },
                [this](bool written) {
                    m_lastMessage =
                        written
                            ? QStringLiteral("Emergency revert script saved to ~/Documents/zenlar_Revert.sh")
                            : QStringLiteral("Couldn't write the revert script.");
                    emit changed();
                });
        });
}
