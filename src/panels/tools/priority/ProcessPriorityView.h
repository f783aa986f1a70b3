#pragma once

#include "panels/tools/priority/PriorityLiveRow.h"
#include "panels/tools/priority/PriorityLogic.h"
#include "panels/tools/priority/PriorityTargetCard.h"
#include "ui/NextTurn.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class Card;
class ConfirmDialog;
class PanelPage;
class QPushButton;
class QVBoxLayout;
class Spinner;
class TextLabel;

// The process-priority panel: the catalog targets, the busiest processes and the emergency reset.
class ProcessPriorityView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        // Refresh the targets, then the busiest list, when first shown. Off for render tests,
        // the gallery and benchmarks.
        bool showTask = true;
        // Whether a target's login agent file exists; by default the file system's answer.
        std::function<bool(const QString& path)> agentExists = {};
    };

    explicit ProcessPriorityView(PriorityManager& manager, Options options, QWidget* parent = nullptr);
    explicit ProcessPriorityView(PriorityManager& manager, QWidget* parent = nullptr)
        : ProcessPriorityView(manager, Options{}, parent) {}

    // Brings every widget in line with `snapshot`, in place.
    using QWidget::render;
    void render(const PrioritySnapshot& snapshot);

    bool confirmingReset() const { return m_confirmingReset; }
    const QHash<QString, double>& niceChoice() const { return m_niceChoice; }
    ConfirmDialog* dialog() const;

    PanelPage* page() const { return m_page; }
    QPushButton* refreshButton() const { return m_refresh; }
    QList<PriorityTargetCard*> targetCards() const { return m_cards; }
    PriorityTargetCard* card(const QString& targetID) const;
    QPushButton* liveRefreshButton() const { return m_liveRefresh; }
    Spinner* liveSpinner() const { return m_liveSpinner; }
    Card* liveCard() const { return m_liveCard; }
    Card* emptyLiveCard() const { return m_emptyCard; }
    TextLabel* emptyLiveLabel() const { return m_emptyText; }
    // In order.
    QList<PriorityLiveRow*> liveRows() const;
    PriorityLiveRow* liveRow(qint32 pid) const { return m_liveRows.value(pid); }
    QPushButton* resetButton() const { return m_reset; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Reads the busiest list again once `operation` has ended: the targets' renices and the
    // reset leave its nice values behind.
    static void thenRefreshLive(PriorityManager& manager, QFuture<void> operation);
    // The constructor's steps, in the page's order (and so the Tab order).
    void addHeader();
    void addTargetCards();
    void addBusiest();
    void addReset();
    void scheduleRender();
    void renderCard(PriorityTargetCard* card);
    void askToReset();

    PriorityManager& m_manager;
    Options m_options;
    NextTurn m_renderTurn{this, [this] { render(PrioritySnapshot::of(m_manager, m_options.agentExists)); }};
    bool m_shown = false;
    bool m_confirmingReset = false;
    QHash<QString, double> m_niceChoice;
    PrioritySnapshot m_snapshot; // as last rendered
    QPointer<ConfirmDialog> m_dialog;

    PanelPage* m_page;
    QPushButton* m_refresh;
    QList<PriorityTargetCard*> m_cards;
    QPushButton* m_liveRefresh;
    Spinner* m_liveSpinner;
    Card* m_liveCard;
    QVBoxLayout* m_liveColumn;
    QHash<qint32, PriorityLiveRow*> m_liveRows;
    Card* m_emptyCard;
    TextLabel* m_emptyText;
    QPushButton* m_reset;
};
