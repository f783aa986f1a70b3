/*
 * Builds the dashboard page from top to bottom and then keeps its parts in line with the tweak
 * engine and the sampler. State is read from the engine, turned into plain values by
 * DashboardLogic and handed to the widgets. A change in the engine reaches sync() through
 * scheduleSync(), while a change in the sampler only renews the thermal trend. The batch buttons
 * also refresh themselves straight after a click. The parts must all be built before the first
 * sync(), which uses their pointers unchecked.
 */
#include "panels/tools/dashboard/DashboardView.h"

#include "core/Background.h"
#include "core/SystemInfo.h"
#include "monitoring/SystemMetrics.h"
#include "monitoring/ThermalMonitor.h"
#include "panels/tools/dashboard/AudioWatchdogCard.h"
#include "panels/tools/dashboard/DashboardLogic.h"
#include "panels/tools/dashboard/LiveMetrics.h"
#include "panels/tools/dashboard/PresetButton.h"
#include "panels/tools/dashboard/ThermalCard.h"
#include "tweaks/TweakEngine.h"
#include "ui/Boxes.h"
#include "ui/BusyButton.h"
#include "ui/Buttons.h"
#include "ui/Card.h"
#include "ui/Labels.h"
#include "ui/LayoutSpace.h"
#include "ui/PanelPage.h"
#include "ui/StatTile.h"
#include "ui/SymbolView.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QBoxLayout>
#include <QPointer>
#include <QPushButton>

using namespace DashboardLogic;

namespace {
// Looked up in the engine's busy set, both when the live card is built and in each sync(), to
// decide whether the memory chip shows as clearing.
const QString kPurgeKey = QStringLiteral("purge-memory");

// A card of its own column: the section title over its one-line explanation, then the body
// the caller adds to the returned layout.
QVBoxLayout* headedCard(QWidget*& card, const QString& title, const QString& blurb) {
    // The card is made here and handed back through the reference, so the caller's member is valid
    // only after this call. The caller still has to add it to the page.
    card = new Card(21);
    auto* column = Boxes::column(card, 13);
    auto* heading = new QVBoxLayout;
    heading->setSpacing(13);
    auto* titleLabel = Labels::selectable(title, 15, QFont::DemiBold, Theme::secondary());
    sectionTitle(titleLabel);
    heading->addWidget(titleLabel);
    heading->addWidget(Labels::selectable(blurb, 13, QFont::Normal, Theme::secondary(), true));
    column->addLayout(heading);
    return column;
}

void applyTile(StatTile* tile, const Tile& t) {
    tile->setTitle(t.title);
    tile->setValue(t.value);
    tile->setSystemImage(t.symbol);
    tile->setAccent(t.accent);
}

// The pointer to member picks the thermal field out of each history point, giving the card a plain
// list of numbers, oldest first.
QList<double> thermalTrend(const SystemMetrics& metrics) {
    return trend(metrics.history(), &MetricPoint::thermal);
}
} // namespace

DashboardView::MacFacts DashboardView::MacFacts::system() {
    // The entries follow the order of the fields in MacFacts. They are functions, not results, so
    // nothing is read until the view calls them, and the constructor can be given other facts.
    return {&SystemInfo::chip, &SystemInfo::physicalMemory, &SystemInfo::osShortVersion,
            &SystemInfo::sipEnabledIfKnown, &SystemInfo::sipEnabled};
}

QFuture<bool> DashboardView::MacFacts::readSipEnabled() const {
    // The function itself is passed on, not its result: calling it here would block the caller.
    return Background::task(sipEnabled);
}

// `facts` is moved into m_facts before the body runs, so the body and the steps it calls must read
// m_facts.
DashboardView::DashboardView(TweakEngine& engine, SystemMetrics& metrics, ThermalMonitor& thermal,
                             CoreAudioWatchdog& watchdog, QWidget* parent, MacFacts facts)
    : QWidget(parent), m_engine(engine), m_metrics(metrics), m_facts(std::move(facts)) {
    m_page = installPanelPage(this, PanelPage::wideWidth);
    m_page->column()->setSpacing(34);
    addTitle();
    addLive();
    addTiles();
    m_thermal = new ThermalCard(thermal, thermalTrend(m_metrics));
    m_page->addWidget(m_thermal);
    addAdmin();
    m_watchdog = new AudioWatchdogCard(watchdog, m_engine.adminUnlocked());
    m_page->addWidget(m_watchdog);
    addPresets();
    addQuickTune();
    // The stretch takes up spare height, which keeps the cards together at the top.
    m_page->column()->addStretch(1);

    connect(&m_engine, &TweakEngine::changed, this, &DashboardView::scheduleSync);
    connect(&m_metrics, &SystemMetrics::changed, this, &DashboardView::syncTrend);
    // Besides lining up the rest, this first pass fills the administrator card, which addAdmin()
    // leaves without symbol, status or button label.
    sync();

    // The SIP status is read by a child process at boot; the panel never waits for it.
    if (const std::optional<bool> known = m_facts.sipEnabledIfKnown()) {
        // The condition asks whether a status is there, not what it is, so a known "disabled" is
        // shown here too.
        showSip(known);
    } else {
        // With `this` as context the continuation runs in the view's thread, where widgets may be
        // touched, and is dropped if the view is destroyed first. Until then the tile keeps its
        // empty value.
        m_facts.readSipEnabled().then(this, [this](bool enabled) { showSip(enabled); });
    }
}

void DashboardView::addTitle() {
    auto* hero = new QVBoxLayout;
    m_hero = Boxes::holder(hero);
    hero->setSpacing(5);
    hero->addWidget(Labels::selectable(QStringLiteral("Overview"), 34, QFont::Bold, Theme::primary()));
    // The chip and the memory size are read once; sync() leaves this line alone.
    m_titleLine = Labels::selectable(DashboardLogic::titleLine(m_facts.chip(), m_facts.physicalMemory()), 15,
                                     QFont::Normal, Theme::secondary());
    hero->addWidget(m_titleLine);
    m_page->addWidget(m_hero);
}

void DashboardView::addLive() {
    // The callback holds the engine's address and not the view, so the engine must outlive the
    // live card.
    TweakEngine* enginePtr = &m_engine;
    m_live = new LiveMetrics(m_metrics, m_engine.busy().contains(kPurgeKey),
                             [enginePtr] { enginePtr->clearRAM(); });
    m_page->addWidget(m_live);
}

void DashboardView::addTiles() {
    auto* tileRow = new QHBoxLayout;
    auto* tiles = Boxes::holder(tileRow);
    tileRow->setSpacing(21);
    const Tile applied = DashboardLogic::appliedTile(m_engine.appliedCount());
    m_applied = new StatTile(applied.title, applied.value, applied.symbol, applied.accent);
    const Tile macOS = DashboardLogic::macOSTile(m_facts.osShortVersion());
    m_macOS = new StatTile(macOS.title, macOS.value, macOS.symbol, macOS.accent);
    // Built as unknown whatever the facts say; the end of the constructor calls showSip() when
    // there is a status.
    const Tile sip = DashboardLogic::sipTile(std::nullopt);
    m_sip = new StatTile(sip.title, sip.value, sip.symbol, sip.accent);
    for (StatTile* tile : {m_applied, m_macOS, m_sip})
        tileRow->addWidget(tile, 1, Qt::AlignVCenter);
    m_page->addWidget(tiles);
}

// Administrator access.
void DashboardView::addAdmin() {
    auto* adminCard = new Card(21);
    m_adminCard = adminCard;
    QHBoxLayout* adminRow = Boxes::row(adminCard, 13);
    m_adminSymbol = new SymbolView(QString(), 20);
    // A fixed width keeps the text beside it from shifting when the symbol changes with the lock
    // state.
    m_adminSymbol->setFixedWidth(30);
    adminRow->addWidget(m_adminSymbol, 0, Qt::AlignVCenter);
    auto* adminText = new QVBoxLayout;
    adminText->setSpacing(2);
    adminText->addWidget(
        Labels::selectable(QStringLiteral("Admin Access"), 15, QFont::DemiBold, Theme::primary()));
    m_adminStatus = Labels::selectable(QString(), 13, QFont::Normal, Theme::secondary(), true);
    adminText->addWidget(m_adminStatus);
    adminRow->addLayout(adminText, 1);
    addSpaceOfAtLeast(adminRow, 13);
    m_adminButton = new QPushButton;
    setControlSize(m_adminButton, ControlSize::large);
    adminRow->addWidget(m_adminButton, 0, Qt::AlignVCenter);
    // The lock state is read at the click, so one handler serves both directions. The card is not
    // redrawn here but when sync() finds the state changed.
    connect(m_adminButton, &QPushButton::clicked, this, [this] {
        if (m_engine.adminUnlocked())
            m_engine.lockAdmin();
        else
            m_engine.unlockAdmin();
    });
    m_page->addWidget(m_adminCard);
}

void DashboardView::addPresets() {
    QVBoxLayout* presets = headedCard(m_presetsCard, QStringLiteral("Presets"),
                                      QStringLiteral("Apply a curated bundle in one tap."));
    auto* presetRow = new PresetRow;
    for (const Preset& preset : Presets::all()) {
        auto* button = new PresetButton(preset);
        // The handler keeps a copy of the id and looks the preset up again at each click. If the
        // id is no longer found, nothing is applied.
        const QString id = preset.id;
        connect(button, &QAbstractButton::clicked, this, [this, id] {
            if (const std::optional<Preset> chosen = Presets::byId(id)) m_engine.apply(*chosen);
            syncBatch();
        });
        m_presets << button;
        presetRow->addButton(button);
    }
    presets->addWidget(presetRow);
    m_page->addWidget(m_presetsCard);
}

// One-click tune.
void DashboardView::addQuickTune() {
    QVBoxLayout* quick =
        headedCard(m_quickTune, QStringLiteral("One-Click Tune"),
                   QStringLiteral("Apply the recommended safe set, or revert everything to stock."));
    auto* quickRow = new QHBoxLayout;
    quickRow->setContentsMargins(0, 5, 0, 0);
    quickRow->setSpacing(13);
    m_applyRecommended = new BusyButton(QStringLiteral("Apply Recommended"), true);
    m_revertAll = new BusyButton(QStringLiteral("Revert All"), false);
    for (BusyButton* button : {m_applyRecommended, m_revertAll}) {
        setControlSize(button, ControlSize::large);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        quickRow->addWidget(button, 1);
    }
    // The engine is called first, so that syncBatch() reads the state this call leaves behind.
    connect(m_applyRecommended, &QPushButton::clicked, this, [this] {
        m_engine.applyRecommended();
        syncBatch();
    });
    connect(m_revertAll, &QPushButton::clicked, this, [this] {
        m_engine.revertAll();
        syncBatch();
    });
    quick->addLayout(quickRow);
    m_page->addWidget(m_quickTune);
}

void DashboardView::showSip(std::optional<bool> enabled) {
    applyTile(m_sip, DashboardLogic::sipTile(enabled));
}

void DashboardView::scheduleSync() {
    m_syncTurn.request();
}

void DashboardView::syncTrend() {
    m_thermal->setPressureTrend(thermalTrend(m_metrics));
}

void DashboardView::sync() {
    applyTile(m_applied, DashboardLogic::appliedTile(m_engine.appliedCount()));
    m_live->setClearing(m_engine.busy().contains(kPurgeKey));
    syncTrend();

    const bool unlocked = m_engine.adminUnlocked();
    // An empty optional differs from both true and false, so the first pass always fills the card.
    // After that only a real change does: a stored false against a new false skips the block.
    if (m_adminShown != unlocked) {
        m_adminShown = unlocked;
        const AdminCard admin = DashboardLogic::adminCard(unlocked);
        m_adminSymbol->setSystemName(admin.symbol);
        m_adminSymbol->setColor(admin.accentSymbol ? DynamicColor(Theme::accent()) : Theme::secondary());
        m_adminStatus->setText(admin.status);
        m_adminButton->setText(admin.buttonLabel);
        Buttons::setLook(m_adminButton, admin.filled);
    }
    // Stands outside the block above, so the watchdog card is told the state on every pass.
    m_watchdog->setAdminUnlocked(unlocked);
    syncBatch();
}

void DashboardView::syncBatch() {
    const BatchButton batch = batchButton(m_engine.batchRunning());
    // A PresetButton ignores a state it already has; otherwise setBusy() disables it and swaps its
    // symbol for the spinner. std::as_const keeps the loop from detaching the list.
    for (PresetButton* button : std::as_const(m_presets))
        button->setBusy(batch.spinner);
    m_applyRecommended->setBusy(batch.spinner);
    m_revertAll->setBusy(batch.spinner);
}
