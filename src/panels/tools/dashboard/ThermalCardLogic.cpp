/*
 * Decides every text, colour, symbol and visibility of the heat card without touching a widget.
 * Snapshot::of reads the monitor's current values in one go; the other functions work from those
 * values or from arguments, so the same input gives the same display. The card calls them from
 * refresh: verdict for the top row, scaleIndex for the scale, blocks for what is visible, and the
 * cluster and live functions for the details. The thermal state drives the verdict while the
 * separate level index drives the scale, so the two are not derived from each other.
 */
#include "panels/tools/dashboard/ThermalCardLogic.h"

#include "monitoring/ThermalMonitor.h"
#include "ui/DateTexts.h"
#include "ui/Theme.h"

#include <algorithm>
#include <cmath>

namespace ThermalCardLogic {

Snapshot Snapshot::of(const ThermalMonitor& monitor) {
    // Copies, so one refresh works from a single set of values.
    Snapshot s;
    s.thermalState = monitor.thermalState();
    s.levelIndex = monitor.levelIndex();
    s.clusters = monitor.clusters();
    s.sampling = monitor.sampling();
    s.live = monitor.live();
    s.sampleError = monitor.sampleError();
    s.liveBlocked = monitor.liveBlocked();
    s.sampledAt = monitor.sampledAt();
    s.passivelyCooled = ThermalMonitor::isPassivelyCooled();
    return s;
}

int tier(int thermalState) {
    switch (thermalState) {
    case 0:
        return 0;
    case 1:
        return 1;
    // States 2 and 3 share one tier and hence one explanation; the pill still carries each state's
    // own name. Negative numbers and those above 3 fall to the unknown tier.
    case 2:
    case 3:
        return 2;
    default:
        return 3;
    }
}

Verdict verdict(int thermalState) {
    Verdict v;
    QString name = ThermalMonitor::stateName(thermalState);
    // The check matters because an empty name has no first character to change.
    if (!name.isEmpty()) name[0] = name[0].toUpper();
    v.pill = name;
    const int t = tier(thermalState);
    v.prominent = t == 2;
    switch (t) {
    case 0:
        v.symbol = QStringLiteral("checkmark.seal.fill");
        v.verdict = QStringLiteral("Running at full speed");
        v.explanation =
            QStringLiteral("macOS reports nominal thermal pressure — the CPU's full speed range is "
                           "available. Cores idling below "
                           "their maximum is normal; they clock down when there's nothing to do.");
        break;
    case 1:
        v.symbol = QStringLiteral("thermometer.medium");
        v.verdict = QStringLiteral("Slightly limited");
        v.explanation = QStringLiteral("Thermal pressure is elevated. macOS has begun trimming peak "
                                       "performance slightly — usually after a "
                                       "sustained burst. It should recover on its own once things cool.");
        break;
    case 2:
        v.symbol = QStringLiteral("thermometer.high");
        // The other tiers keep the default of true, so this is the one verdict drawn in the deep
        // accent.
        v.gradient = false;
        v.verdict = QStringLiteral("Thermally throttled");
        v.explanation =
            QStringLiteral("macOS is actively reducing performance to shed heat, so sustained work will run "
                           "slower. Close or "
                           "deprioritise whatever is pegging the CPU, and check for blocked vents.");
        break;
    default:
        v.symbol = QStringLiteral("questionmark.circle");
        v.verdict = QStringLiteral("Unknown");
        v.explanation = QStringLiteral("Couldn't read the thermal pressure level.");
        break;
    }
    return v;
}

int scaleIndex(int levelIndex) {
    // Keeps the result usable as an index into the four steps: -1 becomes 0 and 7 becomes 3.
    return std::clamp(levelIndex, 0, 3);
}

QColor litColour(int index) {
    switch (index) {
    case 0:
        return Theme::gpuAccent();
    case 1: {
        QColor half = Theme::accent();
        // Half opacity sets step 1 apart from step 2, which uses the same accent at full strength.
        half.setAlphaF(0.5f);
        return half;
    }
    case 2:
        return Theme::accent();
    default:
        return Theme::accentDeep();
    }
}

QString scaleAccessibleValue(int index) {
    // Clamps again, so an index that has not been through scaleIndex still finds a level.
    const ThermalMonitor::Level& level = ThermalMonitor::levels().at(scaleIndex(index));
    return level.name + QStringLiteral(". ") + level.meaning;
}

Trailing trailing(const Snapshot& snapshot) {
    // Sampling is tested first, so the spinner wins when both flags are set. Live alone shows
    // nothing, since the speeds refresh by themselves.
    if (snapshot.sampling) return Trailing::spinner;
    if (snapshot.live) return Trailing::none;
    return Trailing::sampleButton;
}

QString sampleButtonLabel(bool hasClusters) {
    return hasClusters ? QStringLiteral("Re-check") : QStringLiteral("Check speed");
}

QString sampleButtonTooltip() {
    return QStringLiteral("Sample real CPU frequencies with powermetrics (needs admin)");
}

LiveButton liveButton(bool live, bool sampling) {
    // The live flag picks the wording and sampling disables either version, so even "Stop live"
    // cannot be pressed during a sample.
    if (live)
        return {QStringLiteral("Stop live"), QStringLiteral("stop.circle"),
                QStringLiteral("Stop the continuous powermetrics sampler"), !sampling};
    return {
        QStringLiteral("Go live"), QStringLiteral("dot.radiowaves.left.and.right"),
        QStringLiteral("Keep powermetrics running so the cluster speeds refresh every second (needs Admin "
                       "Access unlocked)"),
        !sampling};
}

ClusterRow clusterRow(const ClusterSpeed& cluster) {
    ClusterRow row;
    row.name = cluster.friendlyName();
    row.speed = QString::number(cluster.currentMHz) + QStringLiteral(" / ") +
                QString::number(cluster.maxMHz) + QStringLiteral(" MHz");
    row.accessibleValue = QString::number(cluster.currentMHz) + QStringLiteral(" of ") +
                          QString::number(cluster.maxMHz) + QStringLiteral(" megahertz");
    // Guards the division. With a maximum of 0 the percent stays unset and the speed still reads
    // like "1200 / 0 MHz".
    if (cluster.maxMHz >= 1) {
        // 1200 of 3200 gives 0.375, thus 37.5 and "38%". 3300 of 3200 is capped to 1 and "100%",
        // though the speed text keeps the 3300.
        row.fraction = std::min(1.0, double(cluster.currentMHz) / double(cluster.maxMHz));
        // std::round takes halves away from zero.
        row.percent = QString::number(qint64(std::round(row.fraction * 100))) + u'%';
    }
    return row;
}

qreal barWidth(double fraction, qreal rowWidth) {
    // For a row 200 wide, 0.5 gives 100 and 0.004 gives 2 instead of 0.8. In a row narrower than 2
    // the result exceeds the row, so callers cap it.
    return std::max<qreal>(2, fraction * rowWidth);
}

LiveRowLeft liveRowLeft(bool live, const std::optional<QDateTime>& sampledAt, const DateTexts& dates) {
    // Live wins over an earlier sample time. With neither, the empty result makes refresh hide
    // both dot and text.
    if (live) return {true, QStringLiteral("Live · refreshing every second")};
    if (sampledAt) return {false, QStringLiteral("Sampled ") + dates.standardTime(*sampledAt)};
    return {};
}

QString footnote(bool live) {
    const QString body = QStringLiteral(
        "Cores sit well below maximum whenever the Mac is idle — that's normal, not throttling. Only the "
        "pressure level above tells you whether the ceiling has actually been lowered.");
    return live ? body : QStringLiteral("This is a one-off sample. ") + body;
}

Blocks blocks(const Snapshot& snapshot, qsizetype trendValues) {
    Blocks b;
    // A line needs two points.
    b.trend = trendValues >= 2;
    b.clusters = !snapshot.clusters.isEmpty();
    // An error shows only while there are no clusters; after a successful sample the known speeds
    // stay up instead. The blocked note has no such condition and can stand below the rows.
    b.sampleError = !b.clusters && snapshot.sampleError.has_value();
    b.liveBlocked = snapshot.liveBlocked.has_value();
    b.fanless = snapshot.passivelyCooled;
    return b;
}

QString trendCaption() {
    // The two dashed rules are the ones addTrend gives the sparkline, so caption and rules must
    // change together.
    return QStringLiteral("Thermal pressure · last 90s — the floor is nominal, the dashed rules are the two "
                          "throttling levels. Flat along the bottom means nothing was ever limited.");
}

QString temperatureNote() {
    return QStringLiteral(
        "No degrees here: Apple Silicon doesn't publish a die temperature to apps, so macOS's own pressure "
        "level "
        "is the honest signal — and it's the one the system actually acts on when it decides to slow down.");
}

QString fanlessNote() {
    return QStringLiteral(
        "This Mac is fanless, so it sheds heat by slowing down. Expect throttling under long "
        "sustained loads (big builds, exports) — brief bursts stay at full speed.");
}

} // namespace ThermalCardLogic
