#pragma once

#include "ui/NextTurn.h"

#include <QFuture>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class AudioWatchdogCard;
class BusyButton;
class CoreAudioWatchdog;
class LiveMetrics;
class PanelPage;
class PresetButton;
class QPushButton;
class StatTile;
class SymbolView;
class SystemMetrics;
class TextLabel;
class ThermalCard;
class ThermalMonitor;
class TweakEngine;

// The overview panel: the Mac's name, the live metrics, three stat tiles, the thermal card,
// administrator access, the Core Audio watchdog, the presets and the one-click tune. It changes
// the system only through the tweak engine, and asks for no confirmation.
class DashboardView : public QWidget {
    Q_OBJECT
public:
    // The Mac's facts the dashboard names. The SIP status may still be unknown when the panel
    // is built; `sipEnabled` then fetches it (blocking, so readSipEnabled runs it off the main
    // thread).
    struct MacFacts {
        std::function<QString()> chip;
        std::function<quint64()> physicalMemory;
        std::function<QString()> osShortVersion;
        std::function<std::optional<bool>()> sipEnabledIfKnown;
        std::function<bool()> sipEnabled;
        static MacFacts system();

        // `sipEnabled` read in the background.
        QFuture<bool> readSipEnabled() const;
    };

    DashboardView(TweakEngine& engine, SystemMetrics& metrics, ThermalMonitor& thermal,
                  CoreAudioWatchdog& watchdog, QWidget* parent = nullptr,
                  MacFacts facts = MacFacts::system());

    // Brings everything the dashboard reads of the engine in line with it now (normally once per
    // event-loop turn after a change).
    void sync();

    // The parts, for tests and the gallery.
    PanelPage* page() const { return m_page; }
    QWidget* hero() const { return m_hero; }
    TextLabel* titleLine() const { return m_titleLine; }
    LiveMetrics* liveMetrics() const { return m_live; }
    StatTile* appliedTile() const { return m_applied; }
    StatTile* macOSTile() const { return m_macOS; }
    StatTile* sipTile() const { return m_sip; }
    ThermalCard* thermalCard() const { return m_thermal; }
    QWidget* adminCard() const { return m_adminCard; }
    SymbolView* adminSymbol() const { return m_adminSymbol; }
    TextLabel* adminStatus() const { return m_adminStatus; }
    QPushButton* adminButton() const { return m_adminButton; }
    AudioWatchdogCard* watchdogCard() const { return m_watchdog; }
    QWidget* presetsCard() const { return m_presetsCard; }
    QList<PresetButton*> presetButtons() const { return m_presets; }
    QWidget* quickTune() const { return m_quickTune; }
    BusyButton* applyRecommendedButton() const { return m_applyRecommended; }
    BusyButton* revertAllButton() const { return m_revertAll; }

private:
    // The constructor's steps, in the page's order (and so the Tab order).
    void addTitle();
    void addLive();
    void addTiles();
    void addAdmin();
    void addPresets();
    void addQuickTune();
    void scheduleSync();
    void syncTrend();
    // The batch buttons follow the engine now, not a turn later: a second click delivered in
    // the same turn as the first must find them disabled.
    void syncBatch();
    void showSip(std::optional<bool> enabled);

    TweakEngine& m_engine;
    SystemMetrics& m_metrics;
    MacFacts m_facts;
    NextTurn m_syncTurn{this, [this] { sync(); }};
    std::optional<bool> m_adminShown;

    PanelPage* m_page;
    QWidget* m_hero;
    TextLabel* m_titleLine;
    LiveMetrics* m_live;
    StatTile* m_applied;
    StatTile* m_macOS;
    StatTile* m_sip;
    ThermalCard* m_thermal;
    QWidget* m_adminCard;
    SymbolView* m_adminSymbol;
    TextLabel* m_adminStatus;
    QPushButton* m_adminButton;
    AudioWatchdogCard* m_watchdog;
    QWidget* m_presetsCard;
    QList<PresetButton*> m_presets;
    QWidget* m_quickTune;
    BusyButton* m_applyRecommended;
    BusyButton* m_revertAll;
};
