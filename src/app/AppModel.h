#pragma once

#include "app/Panel.h"
#include "app/onboarding/WizardAnswers.h"
#include "app/search/SearchResult.h"
#include "managers/DiskCleanupManager.h"
#include "managers/PriorityManager.h"
#include "managers/ServicesManager.h"
#include "monitoring/BenchmarkEngine.h"
#include "monitoring/CoreAudioWatchdog.h"
#include "monitoring/SystemMetrics.h"
#include "monitoring/ThermalMonitor.h"
#include "search/FeatureSearchEngine.h"
#include "tweaks/AdBlockManager.h"
#include "tweaks/TweakEngine.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// The application's one central model: owns every engine and manager for the life of the
// process, holds the navigation, search and onboarding state, boots the application's first
// work once and keeps the ad-block login agent in step with the "hosts-adblock" tweak.
// Main thread only.
class AppModel : public QObject {
    Q_OBJECT
public:
    // What the model reaches outside itself; system() is the real Mac. Tests replace parts.
    struct Parts {
        TweakEngine::Environment engine = TweakEngine::system();
        SystemMetrics::Environment metrics = SystemMetrics::system();
        BenchmarkEngine::Environment benchmark = BenchmarkEngine::system();
        CoreAudioWatchdog::Environment watchdog = CoreAudioWatchdog::system();
        ThermalMonitor::Environment thermal = ThermalMonitor::system();
        PriorityManager::Environment priority = PriorityManager::system();
        // Its leftovers are the orphaned-app scanner's environment.
        DiskCleanupManager::Environment diskCleanup = DiskCleanupManager::system();
        ServicesManager::Environment services = ServicesManager::system();
        AdBlockManager::Environment adBlock = AdBlockManager::system();
        // Boot reads both once in the background so that no view waits for them later.
        std::function<void()> warmFacts;
        // When valid, that read and boot's first commands begin once it has finished: the
        // application finishes it when its window has painted, so that the child processes they
        // start do not compete with the first frame.
        QFuture<void> startAfter;
        static Parts system();
    };

    AppModel();
    explicit AppModel(Parts parts, QObject* parent = nullptr);
    ~AppModel() override;

    TweakEngine& engine() { return *m_engine; }
    SystemMetrics& metrics() { return *m_metrics; }
    BenchmarkEngine& benchmark() { return *m_benchmark; }
    CoreAudioWatchdog& audioWatchdog() { return *m_audioWatchdog; }
    PriorityManager& priority() { return *m_priority; }
    DiskCleanupManager& diskCleanup() { return *m_diskCleanup; }
    ServicesManager& services() { return *m_services; }
    AdBlockManager& adBlock() { return *m_adBlock; }
    ThermalMonitor& thermal() { return *m_thermal; }
    FeatureSearchEngine& search() { return *m_search; }

    // ---- published fields; every write is its own notification ----
    const Panel& panel() const { return m_panel; }
    void setPanel(const Panel& panel);
    bool showOnboarding() const { return m_showOnboarding; }
    void setShowOnboarding(bool show);
    const QString& searchQuery() const { return m_searchQuery; }
    void setSearchQuery(const QString& query);
    bool searchActive() const { return m_searchActive; }
    void setSearchActive(bool active);
    qint64 searchSelection() const { return m_searchSelection; }
    void setSearchSelection(qint64 selection);
    qint64 focusSearchToken() const { return m_focusSearchToken; }
    void setFocusSearchToken(qint64 token);
    const WizardAnswers& wizard() const { return m_wizard; }
    void setWizard(const WizardAnswers& answers);

    // Stored under "didOnboard" in the standard domain; absent reads as false.
    bool didOnboard() const;
    void setDidOnboard(bool done);
    // How many times `showOnboarding` has turned true: one per presentation of the wizard.
    qint64 onboardingPresentations() const { return m_onboardingPresentations; }

    // Ends onboarding: with `apply`, applies the keys the current answers select and waits for
    // that batch; then "didOnboard" is set and the wizard closed, unless a newer presentation of
    // it has been opened meanwhile. While one such batch runs, a second call with `apply` does
    // nothing and returns at once.
    QFuture<void> finishOnboarding(bool apply);
    bool finishingOnboarding() const { return m_finishingOnboarding; }

    // Search mode is on and the query holds more than blanks and tabs.
    bool isSearching() const;

    // ---- search ----
    // The searchable pages, in the order the results list them.
    static const QList<SearchPage>& searchPages();
    // Empty unless searching: the pages, tweaks and actions the query finds, each group in its
    // ranking's order. The catalogues never change, so the rows are kept per query.
    QList<SearchResultRow> searchResults() const;
    // Query empty, selection 0, search off, in that order.
    void clearSearch();
    // Moves the keyboard selection over the results, stopping at both ends.
    void moveSearchSelection(qint64 delta);
    // Opens the selected page or tweak's category (ending search mode), or runs the selected
    // action without asking; nothing for a selection outside the results.
    void activateSelectedSearchResult();

    bool booted() const { return m_booted; }
    // Only the first call does anything.
    void boot();
    // Boot's main-thread chain: admin status, the quiet scan, the ad-block reconcile its end started.
    QFuture<void> bootChain() const { return m_bootChain; }
    // From boot until its quiet scan has begun: the start-up scan counts as running before its
    // first command, so nothing offers a scan of its own meanwhile.
    bool bootScanPending() const { return m_bootScanPending; }

signals:
    // The model's own writes and the changes of the engine, the benchmark engine and the
    // priority, disk-cleanup and services managers.
    void changed();

private:
    // The agent follows the tweak only after the migration's agent replacement has ended, so
    // an agent installed a moment after a reconcile cannot outlive the tweak.
    QFuture<void> reconcileAdBlock(bool applied);
    // After a switch of the tweak and at the end of every full scan: the agent follows the
    // state read for the tweak, when it could be read.
    QFuture<void> reconcileFromReadState();
    void reconcileAfterScan();
    void publish();

    Parts m_parts;
    // Created in this order, each with its own constructor's effects; kept for the process.
    std::unique_ptr<TweakEngine> m_engine;
    std::unique_ptr<SystemMetrics> m_metrics;
    std::unique_ptr<BenchmarkEngine> m_benchmark;
    std::unique_ptr<CoreAudioWatchdog> m_audioWatchdog;
    std::unique_ptr<PriorityManager> m_priority;
    std::unique_ptr<DiskCleanupManager> m_diskCleanup;
    std::unique_ptr<ServicesManager> m_services;
    std::unique_ptr<AdBlockManager> m_adBlock;
    std::unique_ptr<ThermalMonitor> m_thermal;
    std::unique_ptr<FeatureSearchEngine> m_search;

    Panel m_panel = Panel::dashboard();
    bool m_showOnboarding = false;
    qint64 m_onboardingPresentations = 0;
    bool m_finishingOnboarding = false;
    QString m_searchQuery;
    bool m_searchActive = false;
    qint64 m_searchSelection = 0;
    qint64 m_focusSearchToken = 0;
    mutable std::optional<QString> m_resultsQuery;
    mutable QList<SearchResultRow> m_results;
    WizardAnswers m_wizard;
    bool m_booted = false;
    bool m_bootScanPending = false;
    QFuture<void> m_bootChain;
    QFuture<void> m_scanReconcile = QtFuture::makeReadyFuture(); // the last scan's reconcile
};
