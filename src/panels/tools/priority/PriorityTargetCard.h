#pragma once

#include "managers/PriorityCatalog.h"

#include <QWidget>

#include <optional>

class Disclosure;
class Pill;
class QPushButton;
class QSlider;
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
        bool counted = false; // the count is known; else no pill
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
