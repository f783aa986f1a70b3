#pragma once

#include "app/menu/MenuButton.h"
#include "tweaks/Tweak.h"
#include "ui/BetaWarningDialog.h"
#include "ui/NextTurn.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <optional>

class AppModel;
class Disclosure;
class FavoriteRow;
class KeyedClearTimer;
class MenuMetrics;
class QVBoxLayout;
class QVariantAnimation;
class TextLabel;
class ToggleSwitch;
class WaitClock;

// The menu window's content: the name, the live block, up to six favourite switches, "Open
// Zenlar", "Apply Recommended", the presets group, "Quit" and, while the engine holds a status
// sentence, that sentence, cleared after its own wait. One lives for the process.
class MenuView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::chrono::milliseconds statusWait{5000};
        WaitClock* clock = nullptr; // none: real timers
    };

    explicit MenuView(AppModel& model, QWidget* parent = nullptr);
    MenuView(AppModel& model, Options options, QWidget* parent = nullptr);
    ~MenuView() override;

    // ---- view state ----
    std::optional<Tweak> betaAlertTweak() const { return m_betaAlertTweak; }
    bool securityPresetsExpanded() const { return m_securityPresetsExpanded; }

    // ---- the parts, for tests and the gallery ----
    MenuMetrics* metricsBlock() const { return m_metrics; }
    QList<QWidget*> favoriteRows() const;
    QWidget* favoriteRow(const QString& key) const;
    ToggleSwitch* favoriteSwitch(const QString& key) const;
    QWidget* favoriteTrailing(const QString& key) const;
    TextLabel* emptyHint() const { return m_emptyHint; }
    MenuButton* openButton() const { return m_open; }
    MenuButton* recommendedButton() const { return m_recommended; }
    QList<MenuButton*> presetButtons() const { return m_presetButtons; }
    Disclosure* presetsGroup() const { return m_presets; }
    MenuButton* quitButton() const { return m_quit; }
    QWidget* statusLine() const { return m_status; }
    TextLabel* statusText() const { return m_statusText; }
    KeyedClearTimer* statusTimer() const { return m_statusTimer; }
    BetaWarningDialog* betaAlert() const { return m_betaAlert; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The parts, top to bottom: the header with the metrics, the favourites, the two actions,
    // the security presets, Quit and the status line.
    void addHeader(QVBoxLayout* column);
    void addFavorites(QVBoxLayout* column);
    void addActions(QVBoxLayout* column);
    void addPresets(QVBoxLayout* column);
    void addQuit(QVBoxLayout* column);
    void addStatus(QVBoxLayout* column, const Options& options);
    void scheduleRefresh();
    void refresh();
    void refreshFavorites();
    // The batch rows follow the engine now, not a turn later: a second click delivered in the
    // same turn as the first must find them disabled.
    void refreshBatch();
    void orderTabs();
    void refreshStatus();
    void flip(const Tweak& tweak, bool on);
    void dropBetaAlert();

    AppModel& m_model;
    std::optional<Tweak> m_betaAlertTweak;
    bool m_securityPresetsExpanded = false;
    NextTurn m_refreshTurn{this, [this] { refresh(); }};

    MenuMetrics* m_metrics;
    QWidget* m_favorites;
    QVBoxLayout* m_favoriteColumn;
    TextLabel* m_emptyHint;
    QList<FavoriteRow*> m_rows;
    MenuButton* m_open;
    MenuButton* m_recommended;
    Disclosure* m_presets;
    QList<MenuButton*> m_presetButtons;
    MenuButton* m_quit;
    QWidget* m_statusDivider;
    QWidget* m_status;
    TextLabel* m_statusText;
    KeyedClearTimer* m_statusTimer;
    QVariantAnimation* m_statusFade;
    qreal m_statusPresence = 0;
    qreal m_statusTarget = 0;
    QPointer<BetaWarningDialog> m_betaAlert;
};
