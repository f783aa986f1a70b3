#pragma once

#include "panels/tools/dashboard/ThermalCardLogic.h"
#include "ui/Card.h"
#include "ui/DateTexts.h"

#include <QHash>
#include <QList>
#include <QPointer>

class ChangeEase;
class ClusterRowView;
class Pill;
class QPushButton;
class QVBoxLayout;
class Sparkline;
class Spinner;
class TextLabel;
class ThermalMonitor;
class TierSymbol;
class PressureStep;

// The dashboard's card about heat: the verdict on the process thermal state, the four-step
// pressure scale, the pressure trend of the last 90 seconds and, once sampled, the speed of
// each CPU cluster, one-off or live. Every text and control follows the monitor.
class ThermalCard : public Card {
    Q_OBJECT
public:
    ThermalCard(ThermalMonitor& monitor, QList<double> pressureTrend, QWidget* parent = nullptr,
                DateTexts dates = DateTexts());
    ~ThermalCard() override;

    void setPressureTrend(const QList<double>& trend);
    const QList<double>& pressureTrend() const { return m_trend; }

    void refresh();

    // The parts, for tests and the gallery.
    QWidget* verdictRow() const { return m_verdictRow; }
    QWidget* pressureScale() const { return m_scale; }
    QWidget* trend() const { return m_trendBlock; }
    Sparkline* sparkline() const { return m_sparkline; }
    TextLabel* temperatureNote() const { return m_temperatureNote; }
    QWidget* clusterBlock() const { return m_clusterBlock; }
    QList<ClusterRowView*> clusterRows() const;
    QWidget* liveRow() const { return m_liveRow; }
    TextLabel* footnote() const { return m_footnote; }
    QWidget* fanlessNote() const { return m_fanless; }
    TextLabel* verdictLabel() const { return m_verdict; }
    TextLabel* explanationLabel() const { return m_explanation; }
    Pill* statePill() const { return m_pill; }
    Spinner* spinner() const { return m_spinner; }
    QPushButton* sampleButton() const { return m_sampleButton; }
    QPushButton* liveButton() const { return m_liveButton; }
    TextLabel* liveText() const { return m_liveText; }
    QWidget* liveDot() const { return m_liveDot; }
    TextLabel* sampleErrorLabel() const { return m_error; }
    TextLabel* liveBlockedLabel() const { return m_blocked; }
    TextLabel* meaningLabel() const { return m_meaning; }
    // The lit step of the scale.
    int litStep() const { return m_lit; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The constructor's steps, top to bottom (and so in Tab order).
    void addVerdictRow(QVBoxLayout* card);
    void addPressureScale(QVBoxLayout* card);
    void addTrend(QVBoxLayout* card);
    void addClusters(QVBoxLayout* card);
    void addNotes(QVBoxLayout* card);
    void leave();
    void syncClusters(const QList<ClusterSpeed>& clusters);

    QPointer<ThermalMonitor> m_monitor;
    QList<double> m_trend;
    DateTexts m_dates;
    bool m_onScreen = false;
    int m_lit = -1;
    qsizetype m_shownClusterCount = -1;
    QString m_shownStateName;

    QWidget* m_verdictRow;
    TierSymbol* m_symbol;
    TextLabel* m_verdict;
    Pill* m_pill;
    TextLabel* m_explanation;
    Spinner* m_spinner;
    QPushButton* m_sampleButton;

    QWidget* m_scale;
    QList<PressureStep*> m_steps;
    TextLabel* m_meaning;

    QWidget* m_trendBlock;
    Sparkline* m_sparkline;
    TextLabel* m_temperatureNote;

    QWidget* m_clusterBlock;
    QVBoxLayout* m_rowsLayout;
    QHash<QString, ClusterRowView*> m_rows;
    QWidget* m_liveRow;
    QWidget* m_liveDot;
    TextLabel* m_liveText;
    QPushButton* m_liveButton;
    TextLabel* m_footnote;

    TextLabel* m_error;
    TextLabel* m_blocked;
    QWidget* m_fanless;
    ChangeEase* m_ease;
};

// One cluster's row: its name, "<cur> / <max> MHz" and, with a known maximum, the percent over
// a bar. Assistive technology reads it as one element.
class ClusterRowView : public QWidget {
    Q_OBJECT
public:
    explicit ClusterRowView(const ClusterSpeed& cluster, QWidget* parent = nullptr);
    void setCluster(const ClusterSpeed& cluster);

    const ThermalCardLogic::ClusterRow& shown() const { return m_row; }
    TextLabel* nameLabel() const { return m_name; }
    TextLabel* speedLabel() const { return m_speed; }
    TextLabel* percentLabel() const { return m_percent; }
    QWidget* bar() const { return m_bar; }
    // The filled capsule's width at the bar's present width.
    qreal filledWidth() const;

private:
    ThermalCardLogic::ClusterRow m_row;
    qint64 m_currentMHz = 0;
    TextLabel* m_name;
    TextLabel* m_speed;
    TextLabel* m_percent;
    QWidget* m_bar;
    ChangeEase* m_ease;
};
