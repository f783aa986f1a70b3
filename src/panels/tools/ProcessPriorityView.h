#pragma once

#include "panels/tools/PriorityLogic.h"
#include "ui/NextTurn.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class Card;
class ConfirmDialog;
class Disclosure;
class PanelPage;
class Pill;
class QPushButton;
class QSlider;
class QVBoxLayout;
class Spinner;
class TextLabel;
class ToggleSwitch;

// One catalog target's card: how many of its processes run and at what nice, its Boost or
// Yield button, the slider of the nice to keep at login with its switch, and the command.
class PriorityTargetCard : public QWidget {
    Q_OBJECT
public:
    explicit PriorityTargetCard(const PriorityTarget& target, QWidget* parent = nullptr);

    const PriorityTarget& target() const { return m_target; }

    struct State {
        qint64 runningCount = 0;
        std::optional<qint64> currentNice;
        bool busy = false;
        bool agentPresent = false;
        double niceValue = 0; // the slider's binding
    };
    // In place; the slider is left alone while the user holds it.
    void setState(const State& state);
    // The number, the warning and the command for a slider value.
    void showChoice(double niceValue);

    Pill* pill() const { return m_pill; }
    Spinner* spinner() const { return m_spinner; }
    QPushButton* button() const { return m_button; }
    QSlider* slider() const { return m_slider; }
    TextLabel* chosenLabel() const { return m_chosen; }
    QWidget* warningRow() const { return m_warning; }
    ToggleSwitch* loginSwitch() const { return m_switch; }
    Disclosure* disclosure() const { return m_disclosure; }
    TextLabel* commandLabel() const { return m_command; }

signals:
    void sliderChanged(double value);

private:
    PriorityTarget m_target;
    qint64 m_shownChoice = 0;
    bool m_choiceShown = false;
    Pill* m_pill;
    Spinner* m_spinner;
    QPushButton* m_button;
    QSlider* m_slider;
    TextLabel* m_chosen;
    QWidget* m_warning;
    ToggleSwitch* m_switch;
    Disclosure* m_disclosure;
    TextLabel* m_command;
};

// One of the busiest processes: its CPU share, name and pid, nice pill and renice buttons.
class PriorityLiveRow : public QWidget {
    Q_OBJECT
public:
    explicit PriorityLiveRow(QWidget* parent = nullptr);

    void setProcess(const PriorityProcess& process, bool busy);
    const PriorityProcess& process() const { return m_process; }

    TextLabel* cpuLabel() const { return m_cpu; }
    TextLabel* nameLabel() const { return m_name; }
    TextLabel* pidLabel() const { return m_pid; }
    Pill* nicePill() const { return m_nice; }
    QWidget* spinnerFrame() const { return m_spinnerFrame; }
    QWidget* buttonRow() const { return m_buttons; }
    // Boost, Yield, Reset.
    QList<QPushButton*> buttons() const { return m_buttonList; }

signals:
    void reniceRequested(const PriorityProcess& process, qint64 to);

private:
    PriorityProcess m_process;
    TextLabel* m_cpu;
    TextLabel* m_name;
    TextLabel* m_pid;
    Pill* m_nice;
    QWidget* m_spinnerFrame;
    QWidget* m_buttons;
    QList<QPushButton*> m_buttonList;
};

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
