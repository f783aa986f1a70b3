#pragma once
// The one object through which the application reads and changes tweaks. Lives on the main
// thread; every command runs on Background::pool() and its result is published back here.

#include "core/CommandResult.h"
#include "core/CountedSet.h"
#include "core/Defaults.h"
#include "core/ReadLimit.h"
#include "core/Runner.h"
#include "tweaks/Preset.h"
#include "tweaks/ScanTypes.h"
#include "tweaks/SystemAction.h"
#include "tweaks/Tweak.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

class TweakEngine : public QObject {
    Q_OBJECT

public:
    using Runner = ::Runner;

    static constexpr std::chrono::seconds kProbeTimeLimit = kReadTimeLimit;

    // Everything the engine reaches outside itself. system() gives the real catalog, the
    // application's defaults, the Mac's SIP status and hardware and the command runner; tests
    // replace parts.
    struct Environment {
        QList<Tweak> tweaks;
        QList<SystemAction> actions;
        QList<Preset> presets;
        Defaults settings;
        std::function<bool()> sipEnabled;
        // Blocking like sipEnabled; read off the main thread, and only when a tweak needs it.
        std::function<MacHardware()> hardware;
        Runner shell; // as the logged-in user; applies, reverts and the chmod, each within a limit
        Runner admin; // as root, each run within a limit
        // Status commands run through this, as the user, stopped at probeTimeLimit: one hung
        // command must not keep a scan unfinished for ever.
        std::function<CommandResult(const QString& command, std::chrono::seconds limit)> probeShell;
        std::chrono::seconds probeTimeLimit = kProbeTimeLimit;
        std::function<bool()> hasPasswordlessAdmin;
        std::function<CommandResult()> enablePasswordlessAdmin;
        std::function<CommandResult()> disablePasswordlessAdmin;
    };
    static Environment system();

    explicit TweakEngine(Environment environment = system(), QObject* parent = nullptr);
    ~TweakEngine() override;

    // ---- published state (read on the main thread) ----
    const QList<Tweak>& tweaks() const { return m_tweaks; }
    const QList<SystemAction>& actions() const { return m_actions; }
    const QHash<QString, TweakState>& state() const { return m_state; }
    // A key without an entry reads as unknown.
    TweakState stateOf(const QString& key) const;
    // Keys with a set or run in flight; overlapping runs of one key keep it until the last ends.
    const QSet<QString>& busy() const { return m_busy.values(); }
    const std::optional<QString>& lastMessage() const { return m_lastMessage; }
    bool isRefreshing() const { return m_refreshRuns > 0; }
    bool adminUnlocked() const { return m_adminUnlocked; }
    // While any batch call runs, a preset's from the call on (its SIP read included).
    bool batchRunning() const { return m_batchRuns > 0; }
    const std::optional<ScanProgress>& scanProgress() const { return m_scanProgress; }
    const std::optional<ScanSummary>& scanSummary() const { return m_scanSummary; }
    const QStringList& order() const { return m_order; }
    const QSet<QString>& favorites() const { return m_favorites; }
    // The hardware this Mac lacks for the tweak, once a read of the Mac has said so; none for a
    // tweak that fits (or before that read).
    std::optional<Hardware> missingHardware(const Tweak& tweak) const;

    // ---- writers the views and the model use ----
    void setLastMessage(const std::optional<QString>& message);
    void setScanSummary(const std::optional<ScanSummary>& summary);
    // Stores under "tweak.order" (a repeated key keeps its first position) and re-indexes.
    void setOrder(const QStringList& order);
    // Stores under "tweak.favorites".
    void setFavorites(const QSet<QString>& favorites);
    // Called on the main thread with the tweak of every set that ran to its end (success or
    // failure), never after a cancelled password prompt.
    void setOnStateChange(std::function<void(const Tweak&)> hook);
    // Called on the main thread once every full scan (refreshAll) has replaced the state.
    void setOnScanFinished(std::function<void()> hook);

    // ---- reading the system ----
    // The state one status output gives. A marker of ASCII digits (optionally after "-") must
    // equal a whole blank-separated token of the output; any other marker is contained,
    // ignoring case (Unicode case folding, not the user's locale).
    static TweakState stateFromOutput(const Tweak& tweak, bool sipEnabled, const QString& output);
    static bool outputShowsMarker(const QString& output, const QString& marker);
    // Runs the status command through `shell` (always as the user) and derives the state. A
    // command stopped at its time limit reads unknown and logs one error line.
    // Blocking: never call it on the main thread.
    static TweakState probe(const Tweak& tweak, bool sipEnabled, const Runner& shell);
    // The same with the environment's SIP reading and status runner (its time limit included);
    // unavailable, without a status run, on a Mac without the hardware the tweak needs.
    static TweakState probe(const Tweak& tweak, const Environment& environment = system());

    QFuture<void> refresh(const Tweak& tweak);
    QFuture<void> refreshAll(bool reporting);

    // ---- lists ----
    QList<Tweak> tweaks(TweakCategory category) const; // in the user's order
    QList<Tweak> favoriteTweaks() const;
    qint64 appliedCount() const;
    qint64 appliedCount(TweakCategory category) const;
    void toggleFavorite(const Tweak& tweak);

    // ---- changing the system ----
    QFuture<void> set(const Tweak& tweak, TweakState target);
    QFuture<void> run(const SystemAction& action);
    QFuture<void> clearRAM();

    QFuture<void> applyRecommended();
    QFuture<void> revertAll();
    QFuture<void> applyPreset(const QString& presetId);
    QFuture<void> apply(const Preset& preset);
    QFuture<void> apply(const QSet<QString>& keys);

    // ---- administrator access ----
    QFuture<void> refreshAdminStatus();
    QFuture<void> unlockAdmin();
    QFuture<void> lockAdmin();
    // The step the command runner calls after every password prompt: queues bringing the
    // window "main" to the front on the main thread and returns at once. Any thread.
    static void reactivate();

    // ---- emergency revert script ----
    // Writes ~/Documents/zenlar_Revert.sh (atomically, executable); never creates Documents.
    QFuture<void> writeEmergencyRevertScript();
    // The script text for `tweaks` in their order, with the ad-block agent's removal after the
    // user-level lines and the installed priority lines. Like revertAll it leaves out
    // "lowpowermode-off", whose applied state is the macOS default, and the tweaks that do not
    // fit `hardware`.
    static QString buildRevertScript(const QList<Tweak>& tweaks, const MacHardware& hardware);
    // Where the script's process-priority lines come from; installed by the application.
    static void setPriorityLinesProvider(std::function<QStringList()> provider);

signals:
    void changed();

private:
    struct Scan;
    // How a batch went: sets that reached the target, and sets that did not.
    struct Tally {
        qint64 done = 0;
        qint64 failed = 0;
    };

    Runner runnerFor(Privilege privilege) const;
    // The status runner with the environment's time limit.
    static Runner probeRunner(const Environment& environment);
    // A dismissed password prompt: the message, and the event logged as cancelled.
    void noteCancelled(const QString& event, const QMap<QString, QString>& fields);

    static QHash<QString, qint64> indexMap(const QStringList& keys);
    void writeOrder(QStringList order, const std::optional<QStringList>& stored = std::nullopt);
    void writeFavorites(const QSet<QString>& favorites);
    QList<Tweak> sortedByOrder(QList<Tweak> list) const;

    // Reads the Mac's hardware (blocking) when a tweak of the catalog needs it, else none.
    std::function<std::optional<MacHardware>()> hardwareReader() const;
    void noteHardware(const std::optional<MacHardware>& hardware);
    // The Mac's hardware for a rule that only asks about tweaks that need it.
    MacHardware knownHardware() const { return m_hardware.value_or(MacHardware{}); }

    void finishScan(const Scan& scan);
    // sipOn: the SIP reading when switching on a SIP-bound tweak, else none.
    QFuture<void> setWithSip(const Tweak& tweak, TweakState target, std::optional<bool> sipOn);
    // Sets each tweak in turn, the next once the last has ended; batchRunning() meanwhile.
    QFuture<Tally> runBatch(const QList<Tweak>& tweaks, TweakState target);
    QFuture<void> applyPresetWithSip(const Preset& preset, bool sipOn, const MacHardware& hardware);
    QFuture<void> switchAdmin(bool unlocking);

    Environment m_env;
    QList<Tweak> m_tweaks;
    QList<SystemAction> m_actions;
    QHash<QString, TweakState> m_state;
    CountedSet<QString> m_busy;
    std::optional<QString> m_lastMessage;
    int m_refreshRuns = 0; // scans in flight
    bool m_adminUnlocked = false;
    int m_batchRuns = 0; // batches in flight
    std::function<void(const Tweak&)> m_onStateChange;
    std::function<void()> m_onScanFinished;
    std::optional<ScanProgress> m_scanProgress;
    std::optional<ScanSummary> m_scanSummary;
    QStringList m_order;
    QHash<QString, qint64> m_orderIndex;
    QSet<QString> m_favorites;
    bool m_needsHardware = false;          // some tweak of the catalog needs hardware
    std::optional<MacHardware> m_hardware; // once read
};
