#pragma once
// What the thermal card shows, as plain values over a snapshot of the monitor: the widgets
// only draw these.

#include "monitoring/ClusterSpeed.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class DateTexts;
class ThermalMonitor;

namespace ThermalCardLogic {

// The monitor's published values the card reads.
struct Snapshot {
    int thermalState = 0;
    int levelIndex = 0;
    QList<ClusterSpeed> clusters;
    bool sampling = false;
    bool live = false;
    std::optional<QString> sampleError;
    std::optional<QString> liveBlocked;
    std::optional<QDateTime> sampledAt;
    bool passivelyCooled = false;

    static Snapshot of(const ThermalMonitor& monitor);
};

// 0 nominal, 1 fair, 2 serious or critical, 3 anything else.
int tier(int thermalState);

struct Verdict {
    QString symbol;
    bool gradient = true; // the accent gradient, else the deep accent
    QString verdict;
    QString explanation;
    QString pill; // the raw state's name, capitalised
    bool prominent = false;
    friend bool operator==(const Verdict&, const Verdict&) = default;
};
Verdict verdict(int thermalState);

// The lit step of the pressure scale: the level index capped at 3 (and never below 0).
int scaleIndex(int levelIndex);
// The bar colour of step `index` when it is the lit one.
QColor litColour(int index);
// "<name>. <meaning>" of the lit step, what assistive technology reads for the scale.
QString scaleAccessibleValue(int index);

enum class Trailing { spinner, none, sampleButton };
Trailing trailing(const Snapshot& snapshot);
// "Re-check" once clusters are known, else "Check speed".
QString sampleButtonLabel(bool hasClusters);
QString sampleButtonTooltip();

struct LiveButton {
    QString label;
    QString symbol;
    QString tooltip;
    bool enabled = true;
    friend bool operator==(const LiveButton&, const LiveButton&) = default;
};
LiveButton liveButton(bool live, bool sampling);

struct ClusterRow {
    QString name;  // the friendly name
    QString speed; // "<cur> / <max> MHz"
    // From a maximum of 1 on: the percent text and the bar's fraction (capped at 1 above only).
    std::optional<QString> percent;
    double fraction = 0;
    QString accessibleValue; // "<cur> of <max> megahertz"
    friend bool operator==(const ClusterRow&, const ClusterRow&) = default;
};
ClusterRow clusterRow(const ClusterSpeed& cluster);
// The filled capsule's width in a row `rowWidth` wide: never narrower than 2.
qreal barWidth(double fraction, qreal rowWidth);

// The left part of the live row: the dot and its text while live, else the sample time.
struct LiveRowLeft {
    bool dot = false;
    QString text;
    friend bool operator==(const LiveRowLeft&, const LiveRowLeft&) = default;
};
LiveRowLeft liveRowLeft(bool live, const std::optional<QDateTime>& sampledAt, const DateTexts& dates);
QString footnote(bool live);

// Which blocks of the card show, top to bottom after the verdict row and the scale.
struct Blocks {
    bool trend = false;    // the sparkline, its caption and the temperature note
    bool clusters = false; // the divider, the rows, the live row and the footnote
    bool sampleError = false;
    bool liveBlocked = false;
    bool fanless = false;
    friend bool operator==(const Blocks&, const Blocks&) = default;
};
Blocks blocks(const Snapshot& snapshot, qsizetype trendValues);

QString trendCaption();
QString temperatureNote();
QString fanlessNote();

} // namespace ThermalCardLogic
