#include "app/AppModel.h"

#include "app/LegacyMigration.h"
#include "app/search/SearchLogic.h"
#include "core/Background.h"
#include "core/CommandRunner.h"
#include "core/Defaults.h"
#include "core/SystemInfo.h"
#include "managers/PriorityCommands.h"
#include "managers/PriorityManager.h"

#include <QPointer>
#include <memory>

namespace {
const QString kAdBlockKey = QStringLiteral("hosts-adblock");
const QString kDidOnboard = QStringLiteral("didOnboard");
const QString kSettingsUnsaved = QStringLiteral(
    "Settings couldn't be saved. Check that Library/Preferences in your home folder can be written.");
} // namespace

AppModel::Parts AppModel::Parts::system() {
    Parts parts;
    parts.warmFacts = [] {
        // The chip first: the first view shows it, and the SIP and battery reads wait for a
        // command.
        SystemInfo::chip();
        SystemInfo::sipEnabled();
        SystemInfo::hasBattery();
    };
    return parts;
}

AppModel::AppModel() : AppModel(Parts::system()) {}

AppModel::AppModel(Parts parts, QObject* parent)
    : QObject(parent), m_parts(std::move(parts)), m_engine(std::make_unique<TweakEngine>(m_parts.engine)),
      m_metrics(std::make_unique<SystemMetrics>(m_parts.metrics)),
      m_benchmark(std::make_unique<BenchmarkEngine>(m_parts.benchmark)),
      m_audioWatchdog(std::make_unique<CoreAudioWatchdog>(m_parts.watchdog)),
      m_priority(std::make_unique<PriorityManager>(m_parts.priority)),
      m_diskCleanup(std::make_unique<DiskCleanupManager>(m_parts.diskCleanup)),
      m_services(std::make_unique<ServicesManager>(m_parts.services)),
      m_adBlock(std::make_unique<AdBlockManager>(m_parts.adBlock)),
      m_thermal(std::make_unique<ThermalMonitor>(m_parts.thermal)),
      m_search(std::make_unique<FeatureSearchEngine>()) {
    // What the lower libraries cannot reach themselves.
    CommandRunner::setReactivationStep(&TweakEngine::reactivate);
    TweakEngine::setPriorityLinesProvider(&PriorityCommands::revertScriptLines);
    // A save may fail on any thread, and may have failed during start already (the migration's
    // marker): the status line says so once, on a turn of its own.
    Defaults::setFailureNotice([toEngine = Background::sender(m_engine.get()), engine = m_engine.get()] {
        toEngine([engine] { engine->setLastMessage(kSettingsUnsaved); });
    });
    // The priority and cleanup panels show no sentence of their own: a tool that failed their
    // scan is told on the status line. The engine outlives both managers.
    const auto statusLine = [engine = m_engine.get()](const QString& sentence) {
        engine->setLastMessage(sentence);
    };
    m_priority->setOnReadFailure(statusLine);
    m_diskCleanup->setOnReadFailure(statusLine);

    boot();

    connect(m_engine.get(), &TweakEngine::changed, this, &AppModel::changed);
    connect(m_benchmark.get(), &BenchmarkEngine::changed, this, &AppModel::changed);
    connect(m_priority.get(), &PriorityManager::changed, this, &AppModel::changed);
    connect(m_diskCleanup.get(), &DiskCleanupManager::changed, this, &AppModel::changed);
    connect(m_services.get(), &ServicesManager::changed, this, &AppModel::changed);

    QPointer<AppModel> self(this);
    m_engine->setOnStateChange([self](const Tweak& tweak) {
        if (self && tweak.key == kAdBlockKey) self->reconcileFromReadState();
    });
    // A scan finds the block gone (or back) even when it changed outside the application.
    m_engine->setOnScanFinished([self] {
        if (self) self->reconcileAfterScan();
    });
}

AppModel::~AppModel() {
    Defaults::setFailureNotice({});
    m_engine->setOnStateChange({});
    m_engine->setOnScanFinished({});
}

void AppModel::boot() {
    if (m_booted) return;
    m_booted = true;
    m_bootScanPending = true;

    // Boot's first commands and its background read start child processes: with a gate, both
    // begin once it has finished (one continuation: a future keeps only its last one).
    // Queued either way: when boot runs inside the constructor, the chain starts after the
    // forwarding exists, so without a gate it starts after an empty hop.
    const std::function<void()> warmFacts = m_parts.warmFacts;
    const bool gated = m_parts.startAfter.isValid();
    if (warmFacts && !gated) Background::task(warmFacts);
    const auto nothing = [] {};
    QFuture<void> start = gated ? m_parts.startAfter : Background::run(this, nothing, nothing);
    m_bootChain = start
                      .then(this,
                            [this, warmFacts, gated] {
                                if (warmFacts && gated) Background::task(warmFacts);
                                return m_engine->refreshAdminStatus();
                            })
                      .unwrap()
                      .then(this,
                            [this] {
                                // The scan's own start publishes the change.
                                m_bootScanPending = false;
                                return m_engine->refreshAll(false);
                            })
                      .unwrap()
                      .then(this,
                            [this] {
                                // The reconcile the scan's end started.
                                return m_scanReconcile;
                            })
                      .unwrap();

    // Synchronous, before either task has done any work.
    m_audioWatchdog->setEngine(m_engine.get());
    if (m_audioWatchdog->enabled()) m_audioWatchdog->start();
    if (!didOnboard()) setShowOnboarding(true);
}

QFuture<void> AppModel::reconcileAdBlock(bool applied) {
    return LegacyMigration::agentReplacement()
        .then(this, [this, applied] { return m_adBlock->reconcile(applied); })
        .unwrap();
}

QFuture<void> AppModel::reconcileFromReadState() {
    // A state that could not be read (a status read stopped at its limit) says nothing of the
    // block: the agent stays as it is.
    const TweakState state = m_engine->stateOf(kAdBlockKey);
    if (state != TweakState::applied && state != TweakState::notApplied) return Background::ready();
    return reconcileAdBlock(state == TweakState::applied);
}

void AppModel::reconcileAfterScan() {
    // A switch still running reconciles from its own hook when it ends.
    m_scanReconcile = m_engine->busy().contains(kAdBlockKey) ? Background::ready() : reconcileFromReadState();
}

void AppModel::publish() {
    emit changed();
}

void AppModel::setPanel(const Panel& panel) {
    m_panel = panel;
    publish();
}

void AppModel::setShowOnboarding(bool show) {
    if (show && !m_showOnboarding) ++m_onboardingPresentations;
    m_showOnboarding = show;
    publish();
}

QFuture<void> AppModel::finishOnboarding(bool apply) {
    const auto end = [this](qint64 presentation) {
        setDidOnboard(true);
        // A wizard opened again while the batch ran is not the one this call finishes.
        if (presentation == m_onboardingPresentations) setShowOnboarding(false);
    };
    if (!apply) {
        end(m_onboardingPresentations);
        return Background::ready();
    }
    // Two overlapping batches would set the same tweaks twice, each with its own prompt.
    if (m_finishingOnboarding) return Background::ready();
    m_finishingOnboarding = true;
    publish();
    const qint64 presentation = m_onboardingPresentations;
    return m_engine->apply(m_wizard.recommendedKeys()).then(this, [this, end, presentation] {
        m_finishingOnboarding = false;
        end(presentation);
    });
}

void AppModel::setSearchQuery(const QString& query) {
    m_searchQuery = query;
    publish();
}

void AppModel::setSearchActive(bool active) {
    m_searchActive = active;
    publish();
}

void AppModel::setSearchSelection(qint64 selection) {
    m_searchSelection = selection;
    publish();
}

void AppModel::setFocusSearchToken(qint64 token) {
    m_focusSearchToken = token;
    publish();
}

void AppModel::setWizard(const WizardAnswers& answers) {
    m_wizard = answers;
    publish();
}

bool AppModel::didOnboard() const {
    return Defaults::standard().boolValue(kDidOnboard);
}

void AppModel::setDidOnboard(bool done) {
    Defaults::standard().setBool(kDidOnboard, done);
    publish();
}

bool AppModel::isSearching() const {
    return SearchLogic::isSearching(m_searchActive, m_searchQuery);
}

const QList<SearchPage>& AppModel::searchPages() {
    static const QList<SearchPage> pages = {
        {Panel::dashboard(), QStringLiteral("Dashboard"),
         QStringLiteral("Overview, live CPU / memory / network"),
         QStringLiteral("gauge.with.dots.needle.67percent")},
        {Panel::favorites(), QStringLiteral("Favorites"), QStringLiteral("Your pinned tweaks"),
         QStringLiteral("star")},
        {Panel::benchmark(), QStringLiteral("Benchmark"), QStringLiteral("CPU & disk speed tests"),
         QStringLiteral("chart.bar")},
        {Panel::actions(), QStringLiteral("Quick Actions"), QStringLiteral("One-tap system actions"),
         QStringLiteral("bolt")},
        {Panel::processPriority(), QStringLiteral("Process Priority"),
         QStringLiteral("Renice network & UI processes"), QStringLiteral("cpu")},
        {Panel::diskCleanup(), QStringLiteral("Disk Cleanup"),
         QStringLiteral("Reclaim space from caches, Xcode, Docker"), QStringLiteral("internaldrive")},
        {Panel::services(), QStringLiteral("Services"),
         QStringLiteral("Background launchd jobs — MySQL, PHP, nginx, updaters. Stop or disable them"),
         QStringLiteral("square.stack.3d.up")},
    };
    return pages;
}

QList<SearchResultRow> AppModel::searchResults() const {
    if (!isSearching()) return {};
    if (m_resultsQuery != m_searchQuery) {
        FeatureSearchEngine& search = *m_search;
        m_results =
            SearchLogic::results(m_searchQuery, searchPages(), m_engine->tweaks(), m_engine->actions(),
                                 [&search](const QString& query, const QList<SearchableItem>& items) {
                                     return search.rank(query, items);
                                 });
        m_resultsQuery = m_searchQuery;
    }
    return m_results;
}

void AppModel::clearSearch() {
    setSearchQuery(QString());
    setSearchSelection(0);
    setSearchActive(false);
}

void AppModel::moveSearchSelection(qint64 delta) {
    setSearchSelection(SearchLogic::movedSelection(m_searchSelection, delta, searchResults().size()));
}

void AppModel::activateSelectedSearchResult() {
    const QList<SearchResultRow> rows = searchResults();
    if (m_searchSelection < 0 || m_searchSelection >= rows.size()) return;
    const SearchResultRow& row = rows[m_searchSelection];
    switch (row.kind()) {
    case SearchResultRow::Kind::page:
        setPanel(row.page()->panel);
        setSearchActive(false);
        break;
    case SearchResultRow::Kind::tweak:
        setPanel(Panel::category(row.tweak()->category));
        setSearchActive(false);
        break;
    case SearchResultRow::Kind::action:
        m_engine->run(*row.action());
        break;
    }
}
