/*
 * Declares a reusable row that is filled through setProcess() and reports clicks through a signal,
 * leaving the actual change of priority to whoever is connected.
 */
#pragma once

#include "managers/PriorityReadings.h"

#include <QList>
#include <QWidget>

class Pill;
class QPushButton;
class TextLabel;

// One of the busiest processes: its CPU share, name and pid, nice pill and renice buttons.
class PriorityLiveRow : public QWidget {
    Q_OBJECT
public:
    explicit PriorityLiveRow(QWidget* parent = nullptr);

    // Can be called repeatedly on the same row; busy swaps the buttons for the spinner.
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
    // Carries the process shown at the moment of the click and the nice value asked for.
    void reniceRequested(const PriorityProcess& process, qint64 to);

private:
    // Default values until the first setProcess() call.
    PriorityProcess m_process;
    TextLabel* m_cpu;
    TextLabel* m_name;
    TextLabel* m_pid;
    Pill* m_nice;
    QWidget* m_spinnerFrame;
    QWidget* m_buttons;
    // In the order they were created, which setProcess() relies on.
    QList<QPushButton*> m_buttonList;
};
