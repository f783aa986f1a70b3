// What the application model, its windows and the panels use of the lower libraries, named
// through uses the compiler verifies: a call where the function is pure, otherwise its address
// with the expected signature, or a read of the member with its type. Nothing here runs; a
// change of one of these names or types breaks the build here first.
#include "core/Brand.h"
#include "core/CommandResult.h"
#include "core/CommandRunner.h"
#include "core/Log.h"
#include "core/SystemInfo.h"
#include "managers/CleanupItem.h"
#include "managers/DiskCleanupManager.h"
#include "managers/LaunchService.h"
#include "managers/PriorityCatalog.h"
#include "managers/PriorityManager.h"
#include "managers/ServicesManager.h"
#include "monitoring/BenchmarkEngine.h"
#include "monitoring/BenchmarkHistoryStore.h"
#include "monitoring/BenchmarkRecord.h"
#include "monitoring/BenchmarkResult.h"
#include "monitoring/ClusterSpeed.h"
#include "monitoring/CoreAudioWatchdog.h"
#include "monitoring/MetricPoint.h"
#include "monitoring/SystemMetrics.h"
#include "monitoring/ThermalMonitor.h"
#include "search/FeatureSearchEngine.h"
#include "search/SearchableItem.h"
#include "tweaks/AdBlockManager.h"
#include "tweaks/Preset.h"
#include "tweaks/ScanTypes.h"
#include "tweaks/SystemAction.h"
#include "tweaks/Tweak.h"
#include "tweaks/TweakCatalog.h"
#include "tweaks/TweakEngine.h"
#include "ui/BetaWarningDialog.h"
#include "ui/Card.h"
#include "ui/ClickCursor.h"
#include "ui/CpuHistoryMarks.h"
#include "ui/GlyphTile.h"
#include "ui/GradientButtonStyle.h"
#include "ui/HeroHeader.h"
#include "ui/MetricMeter.h"
#include "ui/Pill.h"
#include "ui/Sparkline.h"
#include "ui/StatTile.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QUuid>
#include <type_traits>

namespace {

// Expected has to match exactly. Actual is deduced through a const reference, which drops the
// reference and the top-level const, so a QString field read through a const record still counts
// as QString. No conversion is allowed: a field changed from qint64 to int, or to a long of the
// same width, stops the build even though the calling code might still compile.
template <typename Expected, typename Actual> constexpr void same(const Actual&) {
    static_assert(std::is_same_v<Expected, Actual>);
}

// Reads of published values: the getter exists and gives the type the views expect.
template <typename Expected, typename Object, typename Getter>
void reads(const Object& object, Getter getter) {
    // Looser than same: the getter's result only has to convert to Expected, so a getter may
    // return a value or a const reference. An int also passes where double is expected, and a
    // plain QString passes where std::optional<QString> is expected. The getter is named only
    // inside decltype, so it is not called. Because the object arrives as a const reference and
    // the lambdas take one too, the accessor they use must be callable on a const object.
    static_assert(std::is_convertible_v<decltype(getter(object)), Expected>);
}

// ---- command execution and logging ----

[[maybe_unused]] void commandsAndLog(const CommandResult& result) {
    // These are read as data members. Turning one into a getter breaks the line, because a member
    // function cannot be named without calling it or taking its address.
    same<QString>(result.output);
    same<QString>(result.error);
    same<qint32>(result.exitCode);
    // A plain function pointer accepts a static or free function, not a non-static member, so this
    // also pins that shell is called without a CommandRunner object. The return type and parameter
    // list must match exactly. The cast to void below only keeps the unused variable from raising
    // a warning.
    CommandResult (*shell)(const QString&) = &CommandRunner::shell;
    (void)shell;
    // Naming the enumerators makes a renamed or removed one fail here. An added one goes
    // unnoticed, so a new outcome has to be put in this list by hand.
    for (Log::Outcome outcome :
         {Log::Outcome::ok, Log::Outcome::failed, Log::Outcome::cancelled, Log::Outcome::skipped})
        (void)outcome;
    // Default arguments are not part of a function's type, so the pointer spells out all three
    // parameters. A default added to or removed from audit does not show up here, though it may
    // matter to callers that pass fewer arguments.
    void (*audit)(const QString&, const QMap<QString, QString>&, std::optional<Log::Outcome>) = &Log::audit;
    void (*crashHandlers)() = &Log::installCrashHandlers;
    QString (*supportDir)() = &Brand::supportDir;
    QString (*legacySupportDir)() = &Brand::legacySupportDir;
    bool (*sip)() = &SystemInfo::sipEnabled;
    // The optional gives callers a third case beside true and false, which the plain bool of
    // sipEnabled cannot express. Code that switches from one to the other has to decide what an
    // empty result means.
    std::optional<bool> (*sipIfKnown)() = &SystemInfo::sipEnabledIfKnown;
    QString (*chip)() = &SystemInfo::chip;
    quint64 (*memory)() = &SystemInfo::physicalMemory;
    int (*cores)() = &SystemInfo::coreCount;
    QString (*os)() = &SystemInfo::osShortVersion;
    bool (*fanless)() = &SystemInfo::isFanless;
    (void)audit, (void)crashHandlers, (void)supportDir, (void)legacySupportDir, (void)sip, (void)sipIfKnown;
    (void)chip, (void)memory, (void)cores, (void)os, (void)fanless;
}

// ---- tweak catalog and engine ----

[[maybe_unused]] void catalogRecords(const Tweak& tweak, const SystemAction& action, const Preset& preset) {
    // The records are taken by const reference, so besides the fields, the methods called on them
    // must be const. For a tweak, icon and gains are calls while the rest are fields; for an
    // action, icon is a field. Code that handles both has to keep that difference in mind.
    same<QString>(tweak.key);
    same<QString>(tweak.title);
    same<QString>(tweak.summary);
    same<TweakCategory>(tweak.category);
    same<Privilege>(tweak.privilege);
    same<Risk>(tweak.risk);
    same<bool>(tweak.sipRequired);
    same<QSet<TweakTag>>(tweak.tags);
    same<bool>(tweak.recommended);
    same<bool>(tweak.isBeta);
    same<QString>(tweak.icon());
    same<QList<Gain>>(tweak.gains());

    same<QString>(action.key);
    same<QString>(action.title);
    same<QString>(action.summary);
    same<QString>(action.icon);
    same<Privilege>(action.privilege);
    same<bool>(action.destructive);
    same<bool>(action.showsOutput);

    same<QString>(preset.id);
    same<QString>(preset.name);
    same<QString>(preset.icon);
    same<QString>(preset.blurb);
    // This is a real call expression, so it checks that a catalog list, a bool and a MacHardware
    // are accepted in that order and that a set of key strings comes back. It also requires that
    // MacHardware can be made from empty braces. The parameter types themselves may differ as long
    // as these arguments convert to them.
    same<QSet<QString>>(preset.keys(TweakCatalog::all(), true, MacHardware{}));

    for (TweakState s :
         {TweakState::applied, TweakState::notApplied, TweakState::unknown, TweakState::unavailable})
        (void)s;
    // Taking the values from allTweakCategories instead of a written list means a new category
    // needs no change here. What is pinned is that the function yields something iterable whose
    // elements convert to TweakCategory, and that rawValue has a form for it returning QString.
    for (TweakCategory c : allTweakCategories())
        same<QString>(rawValue(c));
    for (TweakTag t : allTweakTags())
        same<QString>(rawValue(t));
    // Only the type of the comparison is checked, not that it yields true. If the enumerators were
    // reordered so that safe came after moderate, this line would still compile.
    same<bool>(Risk::safe < Risk::moderate);
    // rawValue is overloaded by enum: for Risk it gives an int, while for categories and tags it
    // gives a QString.
    same<int>(rawValue(Risk::advanced));
    for (Privilege p : {Privilege::user, Privilege::admin})
        (void)p;
    for (Gain g : allGains())
        (void)g;
    // The enum to produce cannot be deduced from a QString argument, so it is named as a template
    // argument. The optional result obliges callers to handle text that gives no category. The
    // argument here serves only to complete the call.
    same<std::optional<TweakCategory>>(fromRaw<TweakCategory>(QString()));

    // The return type must be a const reference, as in the pointer's type. If all were changed to
    // return a list by value, callers that keep references into the shared catalog could be left
    // dangling, and this line would fail first.
    const QList<Tweak>& (*all)() = &TweakCatalog::all;
    const QList<Preset>& (*presets)() = &Presets::all;
    (void)all, (void)presets;
}

// Progress, summary and change are pinned together because their types meet: the summary holds a
// list of ScanChange, and each change carries its two states as TweakState, the type the engine's
// state map also uses.
[[maybe_unused]] void scanTypes(const ScanProgress& progress, const ScanSummary& summary,
                                const ScanChange& change) {
    same<qint64>(progress.done);
    same<qint64>(progress.total);
    same<QString>(progress.current);
    same<qint64>(summary.checked);
    same<qint64>(summary.applied);
    same<qint64>(summary.unavailable);
    same<QList<ScanChange>>(summary.changes);
    same<QString>(change.id);
    same<QString>(change.title);
    same<TweakState>(change.from);
    same<TweakState>(change.to);
}

[[maybe_unused]] void tweakEngine(TweakEngine& engine) {
    // The trait asks whether the constructor expression would be valid without creating an engine.
    // Adding a required constructor argument turns it false and stops the build.
    static_assert(std::is_default_constructible_v<TweakEngine>);
    reads<QList<Tweak>>(engine, [](const TweakEngine& e) { return e.tweaks(); });
    reads<QList<SystemAction>>(engine, [](const TweakEngine& e) { return e.actions(); });
    reads<QHash<QString, TweakState>>(engine, [](const TweakEngine& e) { return e.state(); });
    reads<QSet<QString>>(engine, [](const TweakEngine& e) { return e.busy(); });
    reads<std::optional<QString>>(engine, [](const TweakEngine& e) { return e.lastMessage(); });
    reads<bool>(engine, [](const TweakEngine& e) { return e.isRefreshing(); });
    reads<bool>(engine, [](const TweakEngine& e) { return e.adminUnlocked(); });
    reads<bool>(engine, [](const TweakEngine& e) { return e.batchRunning(); });
    reads<std::optional<ScanProgress>>(engine, [](const TweakEngine& e) { return e.scanProgress(); });
    reads<std::optional<ScanSummary>>(engine, [](const TweakEngine& e) { return e.scanSummary(); });
    reads<QSet<QString>>(engine, [](const TweakEngine& e) { return e.favorites(); });
    reads<QList<Tweak>>(engine, [](const TweakEngine& e) { return e.favoriteTweaks(); });
    // Calling tweaks with a category, after calling it without one above, requires both forms to
    // stay available. Written as calls, they pass whether the class offers two overloads or one
    // function with a default argument; taking an address would have fixed one of these.
    reads<QList<Tweak>>(engine, [](const TweakEngine& e) { return e.tweaks(TweakCategory::power); });
    reads<qint64>(engine, [](const TweakEngine& e) { return e.appliedCount(); });
    reads<qint64>(engine, [](const TweakEngine& e) { return e.appliedCount(TweakCategory::power); });
    // A pointer to member function fixes the class, the parameters and the constness. The handler
    // is a std::function passed by value, so views can hand over a lambda with captures.
    void (TweakEngine::*onStateChange)(std::function<void(const Tweak&)>) = &TweakEngine::setOnStateChange;
    // The setters for the message and the summary take an optional, so the same call can store a
    // value or, with std::nullopt, an empty one.
    void (TweakEngine::*lastMessage)(const std::optional<QString>&) = &TweakEngine::setLastMessage;
    void (TweakEngine::*scanSummary)(const std::optional<ScanSummary>&) = &TweakEngine::setScanSummary;
    (void)onStateChange, (void)lastMessage, (void)scanSummary;

    // QFuture<void> tells a caller when the work has finished but carries no result value. What
    // came of it has to be read from the engine's state, for example through the getters above.
    QFuture<void> (TweakEngine::*set)(const Tweak&, TweakState) = &TweakEngine::set;
    QFuture<void> (TweakEngine::*run)(const SystemAction&) = &TweakEngine::run;
    QFuture<void> (TweakEngine::*clearRAM)() = &TweakEngine::clearRAM;
    QFuture<void> (TweakEngine::*refreshAll)(bool) = &TweakEngine::refreshAll;
    QFuture<void> (TweakEngine::*adminStatus)() = &TweakEngine::refreshAdminStatus;
    QFuture<void> (TweakEngine::*unlock)() = &TweakEngine::unlockAdmin;
    QFuture<void> (TweakEngine::*lock)() = &TweakEngine::lockAdmin;
    QFuture<void> (TweakEngine::*recommended)() = &TweakEngine::applyRecommended;
    // apply is overloaded, and its address alone would be ambiguous. The declared pointer type
    // picks the overload: the one taking a Preset here, and the one taking a QSet<QString> two
    // lines below. Removing either one breaks its own line, while applyPreset is a separate name
    // that takes a string.
    QFuture<void> (TweakEngine::*preset)(const Preset&) = &TweakEngine::apply;
    QFuture<void> (TweakEngine::*presetById)(const QString&) = &TweakEngine::applyPreset;
    QFuture<void> (TweakEngine::*keys)(const QSet<QString>&) = &TweakEngine::apply;
    QFuture<void> (TweakEngine::*revertAll)() = &TweakEngine::revertAll;
    void (TweakEngine::*toggleFavorite)(const Tweak&) = &TweakEngine::toggleFavorite;
    QFuture<void> (TweakEngine::*revertScript)() = &TweakEngine::writeEmergencyRevertScript;
    (void)set, (void)run, (void)clearRAM, (void)refreshAll, (void)adminStatus, (void)unlock, (void)lock;
    (void)recommended, (void)preset, (void)presetById, (void)keys, (void)revertAll, (void)toggleFavorite;
    (void)revertScript;
}

[[maybe_unused]] void adBlock(AdBlockManager& manager) {
    static_assert(std::is_default_constructible_v<AdBlockManager>);
    QFuture<void> (AdBlockManager::*reconcile)(bool) = &AdBlockManager::reconcile;
    // Unlike reconcile, this is a plain function pointer, so installOffMain must be static and
    // callable without a manager. The last parameter is a non-const pointer through which text can
    // be handed back beside the bool. The four string parameters share one type, so a change in
    // their order would not be noticed here.
    bool (*installOffMain)(const QString&, const QString&, const QString&, const QString&, QString*) =
        &AdBlockManager::installOffMain;
    (void)reconcile, (void)installOffMain, (void)manager;
}

// ---- monitoring and benchmarking ----

[[maybe_unused]] void monitoringRecords(const MetricPoint& point, const ClusterSpeed& cluster,
                                        const BenchmarkResult& result, const BenchmarkRecord& record) {
    same<qint64>(point.id);
    same<QDateTime>(point.time);
    same<double>(point.cpu);
    same<double>(point.mem);
    same<double>(point.gpu);
    same<double>(point.netDown);
    same<double>(point.netUp);
    same<double>(point.thermal);
    same<QString>(cluster.name);
    same<qint64>(cluster.currentMHz);
    same<qint64>(cluster.maxMHz);
    // Here friendlyName is a const method while name is a field, so the readable form is called on
    // a cluster that views hold by const reference.
    same<QString>(cluster.friendlyName());
    same<qint64>(result.id);
    same<QString>(result.label);
    same<double>(result.singleCore);
    same<double>(result.multiCore);
    same<double>(result.memoryBandwidth);
    same<double>(result.disk);
    same<QUuid>(record.id);
    same<QDateTime>(record.date);
    // Trigger is nested in BenchmarkRecord, and the same type is a parameter of
    // BenchmarkEngine::run, checked further down. Moving the enum elsewhere without leaving an
    // alias breaks both places.
    same<BenchmarkRecord::Trigger>(record.trigger);
    same<double>(record.singleCore);
    same<double>(record.multiCore);
    same<double>(record.memoryBandwidth);
    same<double>(record.disk);
    for (auto trigger : {BenchmarkRecord::Trigger::manual, BenchmarkRecord::Trigger::scheduled})
        (void)trigger;
}

[[maybe_unused]] void metrics(SystemMetrics& sampler) {
    static_assert(std::is_default_constructible_v<SystemMetrics>);
    reads<double>(sampler, [](const SystemMetrics& m) { return m.cpuPercent(); });
    reads<double>(sampler, [](const SystemMetrics& m) { return m.gpuPercent(); });
    reads<double>(sampler, [](const SystemMetrics& m) { return m.memUsedPercent(); });
    reads<quint64>(sampler, [](const SystemMetrics& m) { return m.memUsedBytes(); });
    reads<quint64>(sampler, [](const SystemMetrics& m) { return m.gpuInUseBytes(); });
    reads<quint64>(sampler, [](const SystemMetrics& m) { return m.memTotalBytes(); });
    reads<double>(sampler, [](const SystemMetrics& m) { return m.netDownKBps(); });
    reads<double>(sampler, [](const SystemMetrics& m) { return m.netUpKBps(); });
    reads<QList<MetricPoint>>(sampler, [](const SystemMetrics& m) { return m.history(); });
    // Neither call takes an argument or returns a token, so nothing in the signatures ties a
    // removal to the matching add. Each caller has to keep its own calls balanced.
    void (SystemMetrics::*add)() = &SystemMetrics::addSubscriber;
    void (SystemMetrics::*remove)() = &SystemMetrics::removeSubscriber;
    (void)add, (void)remove;
}

[[maybe_unused]] void thermal(ThermalMonitor& monitor) {
    static_assert(std::is_default_constructible_v<ThermalMonitor>);
    // The state is read as something that converts to int. An unscoped enum would pass as well,
    // but a scoped one would fail, since it has no implicit conversion. The level table below, in
    // contrast, must hold exactly ThermalStateSource::State.
    reads<int>(monitor, [](const ThermalMonitor& m) { return m.thermalState(); });
    reads<QList<ClusterSpeed>>(monitor, [](const ThermalMonitor& m) { return m.clusters(); });
    reads<bool>(monitor, [](const ThermalMonitor& m) { return m.sampling(); });
    reads<bool>(monitor, [](const ThermalMonitor& m) { return m.live(); });
    reads<std::optional<QString>>(monitor, [](const ThermalMonitor& m) { return m.sampleError(); });
    reads<std::optional<QString>>(monitor, [](const ThermalMonitor& m) { return m.liveBlocked(); });
    reads<std::optional<QDateTime>>(monitor, [](const ThermalMonitor& m) { return m.sampledAt(); });
    reads<int>(monitor, [](const ThermalMonitor& m) { return m.levelIndex(); });
    // The loop variable provides a Level to inspect without requiring that Level can be
    // default-constructed. The checks inside are made when the loop body is compiled, so they hold
    // even if the list is empty at run time.
    for (const ThermalMonitor::Level& level : ThermalMonitor::levels()) {
        same<ThermalStateSource::State>(level.state);
        same<QString>(level.name);
        same<QString>(level.meaning);
    }
    bool (*passive)() = &ThermalMonitor::isPassivelyCooled;
    void (ThermalMonitor::*refresh)() = &ThermalMonitor::refreshThermalState;
    // A single sample returns a future that can be awaited, while startLive and stopLive return
    // nothing, so their effect has to be followed through getters such as live and liveBlocked.
    QFuture<void> (ThermalMonitor::*sample)() = &ThermalMonitor::sampleFrequencies;
    void (ThermalMonitor::*startLive)() = &ThermalMonitor::startLive;
    void (ThermalMonitor::*stopLive)() = &ThermalMonitor::stopLive;
    (void)passive, (void)refresh, (void)sample, (void)startLive, (void)stopLive;
}

[[maybe_unused]] void watchdog(CoreAudioWatchdog& dog) {
    static_assert(std::is_default_constructible_v<CoreAudioWatchdog>);
    reads<bool>(dog, [](const CoreAudioWatchdog& d) { return d.enabled(); });
    reads<double>(dog, [](const CoreAudioWatchdog& d) { return d.lastCPU(); });
    reads<std::optional<QString>>(dog, [](const CoreAudioWatchdog& d) { return d.lastAction(); });
    // The link to the engine is a raw pointer both here and in setEngine. Its type allows null and
    // says nothing about ownership, so the lifetime of the engine has to be settled by the code
    // that connects the two.
    reads<TweakEngine*>(dog, [](const CoreAudioWatchdog& d) { return d.engine(); });
    // This one pins a value, not just a type: raising the threshold from 70 to 75 stops the build
    // until this line is changed too. It also requires the member to be static and usable in a
    // constant expression.
    static_assert(CoreAudioWatchdog::thresholdPercent == 70);
    void (CoreAudioWatchdog::*enable)(bool) = &CoreAudioWatchdog::setEnabled;
    void (CoreAudioWatchdog::*link)(TweakEngine*) = &CoreAudioWatchdog::setEngine;
    void (CoreAudioWatchdog::*start)() = &CoreAudioWatchdog::start;
    (void)enable, (void)link, (void)start;
}

[[maybe_unused]] void benchmark(BenchmarkEngine& engine) {
    static_assert(std::is_default_constructible_v<BenchmarkEngine>);
    reads<QList<BenchmarkResult>>(engine, [](const BenchmarkEngine& e) { return e.results(); });
    // Baseline and latest are expected as optionals because there may be no result yet, so views
    // must test them before reading a score.
    reads<std::optional<BenchmarkResult>>(engine, [](const BenchmarkEngine& e) { return e.baseline(); });
    reads<std::optional<BenchmarkResult>>(engine, [](const BenchmarkEngine& e) { return e.latest(); });
    reads<bool>(engine, [](const BenchmarkEngine& e) { return e.isRunning(); });
    reads<double>(engine, [](const BenchmarkEngine& e) { return e.progress(); });
    reads<QString>(engine, [](const BenchmarkEngine& e) { return e.currentTask(); });
    reads<QList<BenchmarkRecord>>(engine, [](const BenchmarkEngine& e) { return e.history(); });
    reads<bool>(engine, [](const BenchmarkEngine& e) { return e.dailyEnabled(); });
    reads<int>(engine, [](const BenchmarkEngine& e) { return e.dailyHour(); });
    reads<std::optional<QString>>(engine, [](const BenchmarkEngine& e) { return e.scheduleNote(); });
    reads<QString>(engine, [](const BenchmarkEngine& e) { return e.nextLabel(); });
    reads<std::optional<QDateTime>>(engine, [](const BenchmarkEngine& e) { return e.nextDueDate(); });
    void (BenchmarkEngine::*results)(const QList<BenchmarkResult>&) = &BenchmarkEngine::setResults;
    void (BenchmarkEngine::*daily)(bool) = &BenchmarkEngine::setDailyEnabled;
    void (BenchmarkEngine::*hour)(int) = &BenchmarkEngine::setDailyHour;
    // Both parameters are spelled out because a function pointer does not carry default arguments.
    // The trigger passed here has the same type that a BenchmarkRecord stores.
    QFuture<void> (BenchmarkEngine::*run)(const QString&, BenchmarkRecord::Trigger) = &BenchmarkEngine::run;
    // The history is emptied through the engine, which also removes its file.
    QFuture<void> (BenchmarkEngine::*clearHistory)() = &BenchmarkEngine::clearHistory;
    void (*deleteFile)(const QString&) = &BenchmarkHistoryStore::deleteFile;
    (void)results, (void)daily, (void)hour, (void)run, (void)clearHistory, (void)deleteFile;
}

// ---- service, process and disk managers ----

[[maybe_unused]] void services(ServicesManager& manager, const LaunchService& job) {
    static_assert(std::is_default_constructible_v<ServicesManager>);
    same<QString>(job.label);
    same<ServiceDomain>(job.domain);
    same<LaunchService::Origin>(job.origin);
    same<ServiceKind>(job.kind);
    // The optional lets a job be listed without a process id, so code that needs a pid has to
    // check for one first.
    same<std::optional<qint32>>(job.pid);
    same<bool>(job.disabled);
    same<double>(job.cpu);
    same<double>(job.memoryMB);
    same<qint64>(job.processCount);
    same<QList<qint64>>(job.ports);
    same<QString>(job.id());
    same<QString>(job.displayName());
    same<QString>(job.statusText());
    for (auto origin : {LaunchService::Origin::plist, LaunchService::Origin::registered})
        (void)origin;
    // The kinds are listed by hand, and for each the free functions rawValue and blurb must accept
    // a ServiceKind and return a QString. A seventh kind would not be missed by the compiler here,
    // so it has to be added to the list.
    for (ServiceKind kind : {ServiceKind::developer, ServiceKind::updater, ServiceKind::vendor,
                             ServiceKind::security, ServiceKind::own, ServiceKind::other}) {
        same<QString>(rawValue(kind));
        same<QString>(blurb(kind));
    }
    for (ServiceDomain domain : {ServiceDomain::user, ServiceDomain::system})
        same<QString>(rawValue(domain));
    for (auto outcome : {ServicesManager::Outcome::ok, ServicesManager::Outcome::failed,
                         ServicesManager::Outcome::cancelled, ServicesManager::Outcome::blocked})
        (void)outcome;

    reads<QList<LaunchService>>(manager, [](const ServicesManager& m) { return m.services(); });
    reads<QList<ServicesManager::ServiceGroup>>(manager, [](const ServicesManager& m) { return m.groups(); });
    reads<bool>(manager, [](const ServicesManager& m) { return m.scanning(); });
    reads<bool>(manager, [](const ServicesManager& m) { return m.scanned(); });
    reads<QSet<QString>>(manager, [](const ServicesManager& m) { return m.busy(); });
    reads<qint64>(manager, [](const ServicesManager& m) { return m.runningCount(); });
    reads<double>(manager, [](const ServicesManager& m) { return m.totalMemoryMB(); });
    reads<QStringList>(manager, [](const ServicesManager& m) { return m.duplicatedLabels(); });
    reads<std::optional<QString>>(manager, [](const ServicesManager& m) { return m.lastMessage(); });
    // A const object without an initializer compiles only if its type sets its members itself,
    // through a default constructor of its own or through member initializers. Dropping the
    // initial value of an enum member such as kind would therefore break this line. Being const,
    // the group also requires that runningCount and canDisableAny are const methods.
    const ServicesManager::ServiceGroup group;
    same<ServiceKind>(group.kind);
    same<QList<LaunchService>>(group.items);
    same<qint64>(group.runningCount());
    same<bool>(group.canDisableAny());
    QFuture<void> (ServicesManager::*scan)() = &ServicesManager::scan;
    // Here the future carries an Outcome, so the caller can tell a cancelled or blocked request
    // from a failed one. In contrast, disableAll returns QFuture<void> and gives no such answer
    // for the group.
    QFuture<ServicesManager::Outcome> (ServicesManager::*stop)(const LaunchService&) = &ServicesManager::stop;
    // The two bool parameters have the same type, so swapping their meaning in setEnabled would
    // pass this check. Call sites have to be checked by hand after such a change.
    QFuture<ServicesManager::Outcome> (ServicesManager::*enable)(const LaunchService&, bool, bool) =
        &ServicesManager::setEnabled;
    QFuture<void> (ServicesManager::*disableAll)(ServiceKind) = &ServicesManager::disableAll;
    (void)scan, (void)stop, (void)enable, (void)disableAll;
}

[[maybe_unused]] void priority(PriorityManager& manager, const PriorityTarget& target,
                               const PriorityProcess& process) {
    static_assert(std::is_default_constructible_v<PriorityManager>);
    same<QString>(target.id);
    same<QString>(target.label);
    same<QString>(target.blurb);
    same<QString>(target.icon);
    same<QString>(target.pattern);
    same<qint64>(target.suggestedNice);
    same<bool>(target.boost);
    // The id is a qint32, and PriorityManager::busy is read below as a set of qint32, so a process
    // can be looked up there by id. Targets work the same way with strings: id, the optional
    // targetID and busyTargets all use QString.
    same<qint32>(process.id);
    same<QString>(process.name);
    same<qint64>(process.nice);
    same<std::optional<QString>>(process.targetID);
    same<double>(process.cpu);
    const QList<PriorityTarget>& (*targets)() = &PriorityCatalog::targets;
    (void)targets;
    reads<QList<PriorityProcess>>(manager, [](const PriorityManager& m) { return m.processes(); });
    reads<QList<PriorityProcess>>(manager, [](const PriorityManager& m) { return m.liveProcesses(); });
    reads<bool>(manager, [](const PriorityManager& m) { return m.refreshing(); });
    reads<bool>(manager, [](const PriorityManager& m) { return m.refreshingLive(); });
    reads<QSet<qint32>>(manager, [](const PriorityManager& m) { return m.busy(); });
    reads<QSet<QString>>(manager, [](const PriorityManager& m) { return m.busyTargets(); });
    reads<qint64>(manager, [](const PriorityManager& m) { return m.managedCount(); });
    reads<std::optional<QString>>(manager, [](const PriorityManager& m) { return m.lastMessage(); });
    // The trailing const is part of the pointer's type. Dropping it from plistPath breaks the
    // line, and adding const to one of the commands below would break theirs, since the two kinds
    // of pointer do not convert into each other.
    QString (PriorityManager::*plistPath)(const QString&) const = &PriorityManager::plistPath;
    QFuture<void> (PriorityManager::*refresh)() = &PriorityManager::refresh;
    QFuture<void> (PriorityManager::*refreshLive)() = &PriorityManager::refreshLive;
    QFuture<void> (PriorityManager::*setNice)(const PriorityProcess&, qint64) = &PriorityManager::setNice;
    QFuture<void> (PriorityManager::*applyTarget)(const PriorityTarget&) = &PriorityManager::applyTarget;
    QFuture<void> (PriorityManager::*atLogin)(const PriorityTarget&, qint64, bool) =
        &PriorityManager::setApplyAtLogin;
    QFuture<void> (PriorityManager::*resetAll)() = &PriorityManager::resetAll;
    (void)plistPath, (void)refresh, (void)refreshLive, (void)setNice, (void)applyTarget, (void)atLogin;
    (void)resetAll;
}

[[maybe_unused]] void diskCleanup(DiskCleanupManager& manager, const CleanupItem& item) {
    static_assert(std::is_default_constructible_v<DiskCleanupManager>);
    same<QString>(item.id);
    same<QString>(item.title);
    same<QString>(item.blurb);
    same<QString>(item.icon);
    same<Risk>(item.risk);
    same<QString>(item.actionLabel);
    same<bool>(item.destructive);
    const QList<CleanupItem>& (*items)() = &DiskCleanupManager::items;
    (void)items;
    // The sizes per item are text, while the sweep and total figures are read as double and the
    // orphaned figure as qint64. Code that compares or adds item sizes needs a number first, for
    // which parseSize returns an optional double.
    reads<QHash<QString, QString>>(manager, [](const DiskCleanupManager& m) { return m.sizes(); });
    reads<QHash<QString, bool>>(manager, [](const DiskCleanupManager& m) { return m.available(); });
    reads<bool>(manager, [](const DiskCleanupManager& m) { return m.scanning(); });
    reads<bool>(manager, [](const DiskCleanupManager& m) { return m.scanningOrphaned(); });
    reads<bool>(manager, [](const DiskCleanupManager& m) { return m.orphanedScanned(); });
    reads<QSet<QString>>(manager, [](const DiskCleanupManager& m) { return m.busy(); });
    reads<QStringList>(manager, [](const DiskCleanupManager& m) { return m.orphanedPaths(); });
    reads<qint64>(manager, [](const DiskCleanupManager& m) { return m.orphanedBytes(); });
    reads<QList<CleanupItem>>(manager, [](const DiskCleanupManager& m) { return m.sweepItems(); });
    reads<double>(manager, [](const DiskCleanupManager& m) { return m.sweepReclaimableBytes(); });
    reads<double>(manager, [](const DiskCleanupManager& m) { return m.totalReclaimableBytes(); });
    // Only the result type is checked, not what 1.5G parses to. The optional means callers must
    // handle text that gives no number.
    same<std::optional<double>>(DiskCleanupManager::parseSize(QStringLiteral("1.5G")));
    QFuture<void> (DiskCleanupManager::*scan)() = &DiskCleanupManager::scan;
    QFuture<void> (DiskCleanupManager::*clean)(const CleanupItem&) = &DiskCleanupManager::clean;
    QFuture<void> (DiskCleanupManager::*cleanAll)() = &DiskCleanupManager::cleanAll;
    QFuture<void> (DiskCleanupManager::*scanOrphaned)() = &DiskCleanupManager::scanOrphaned;
    QFuture<void> (DiskCleanupManager::*cleanOrphaned)() = &DiskCleanupManager::cleanOrphaned;
    (void)scan, (void)clean, (void)cleanAll, (void)scanOrphaned, (void)cleanOrphaned;
}

// ---- feature search ----

[[maybe_unused]] void search(FeatureSearchEngine& engine, const SearchableItem& item) {
    static_assert(std::is_default_constructible_v<FeatureSearchEngine>);
    same<QString>(item.id);
    same<QString>(item.title);
    same<QString>(item.body);
    // The ranking returns strings rather than items, so a caller that wants to show the items has
    // to map the result back to its own list while keeping the order.
    QStringList (FeatureSearchEngine::*rank)(const QString&, const QList<SearchableItem>&) =
        &FeatureSearchEngine::rank;
    (void)rank, (void)engine;
}

// ---- visual components and theme ----

[[maybe_unused]] void theme() {
    same<QColor>(Theme::accent());
    same<QColor>(Theme::accentDeep());
    same<QLinearGradient>(Theme::accentGradient(QRectF()));
    same<QColor>(Theme::gpuAccent());
    same<QColor>(Theme::memAccent());
    // Theme functions need no object, but reads expects one, so 0 stands in and the lambda ignores
    // it. This form accepts any return type that converts to DynamicColor, whereas the accents
    // above must be exactly QColor.
    reads<DynamicColor>(0, [](int) { return Theme::canvas(); });
    reads<DynamicColor>(0, [](int) { return Theme::surface(); });
    reads<DynamicColor>(0, [](int) { return Theme::hairline(); });
    reads<DynamicColor>(0, [](int) { return Theme::icon(); });
}

[[maybe_unused]] void components(QWidget* parent, TextLabel* label, QAbstractButton* button) {
    // These traits check constructor arguments without creating a widget, which would need a
    // running QApplication. They accept explicit constructors and implicit argument conversions,
    // so they pin the number and order of arguments more firmly than their exact types.
    static_assert(std::is_constructible_v<Card, qreal>);
    static_assert(std::is_constructible_v<Pill, QString, bool, QString>);
    static_assert(std::is_constructible_v<GlyphTile, QString, qreal, bool, bool>);
    static_assert(std::is_constructible_v<HeroHeader, QString, QString, QString>);
    static_assert(std::is_constructible_v<StatTile, QString, QString, QString, bool, QList<double>, QColor,
                                          StatTile::PeakLabel>);
    static_assert(std::is_constructible_v<MetricMeter, double, QString, QString, QColor, QList<double>,
                                          std::optional<MetricMeter::Action>>);
    static_assert(std::is_constructible_v<Sparkline, QList<double>, QColor, qint64, std::optional<double>,
                                          bool, QList<Sparkline::GridLevel>>);
    static_assert(std::is_constructible_v<BetaWarningDialog, QString, std::function<void()>>);
    const MetricMeter::Action action;
    same<QString>(action.label);
    same<QString>(action.title);
    same<QString>(action.systemImage);
    same<bool>(action.busy);
    same<std::function<void()>>(action.run);
    // The braces value-initialize the level, so this compiles even if GridLevel is a plain
    // aggregate without member initializers. The action above has no braces and depends on its
    // type providing initial values.
    const Sparkline::GridLevel level{};
    same<qreal>(level.fraction);
    same<QString>(level.label);
    same<CpuHistoryMarks>(cpuHistoryMarks(QList<MetricPoint>{}));
    void (*gradient)(QAbstractButton*, bool) = &GradientButtonStyle::apply;
    // sectionTitle and clickCursor are free functions, while the gradient style is applied through
    // a static member of GradientButtonStyle. The pointer types also fix the widget class each one
    // accepts, so narrowing clickCursor from QWidget to a button class would fail here.
    void (*title)(TextLabel*) = &sectionTitle;
    void (*cursor)(QWidget*) = &clickCursor;
    (void)gradient, (void)title, (void)cursor, (void)parent, (void)label, (void)button;
}

} // namespace
