#pragma once
// What the dashboard, its live metrics card and its watchdog card show, as plain values: the
// widgets only draw these.

#include "monitoring/MetricPoint.h"

#include <QList>
#include <QString>
#include <optional>

namespace DashboardLogic {

// "<chip> · <memory> RAM".
QString titleLine(const QString& chip, quint64 physicalMemory);

struct Tile {
    QString title;
    QString value;
    QString symbol;
    bool accent = false;
    friend bool operator==(const Tile&, const Tile&) = default;
};
Tile appliedTile(qsizetype appliedCount);
Tile macOSTile(const QString& osShortVersion);
// Value and symbol stay empty while the SIP status is not known yet.
Tile sipTile(std::optional<bool> sipEnabled);

struct AdminCard {
    QString symbol;
    bool accentSymbol = false; // the accent, else the secondary colour
    QString status;
    QString buttonLabel;
    bool filled = false;
    friend bool operator==(const AdminCard&, const AdminCard&) = default;
};
AdminCard adminCard(bool adminUnlocked);

// A button that starts a batch of tweaks: disabled, with a spinner, while any batch runs.
struct BatchButton {
    bool enabled = true;
    bool spinner = false;
    friend bool operator==(const BatchButton&, const BatchButton&) = default;
};
BatchButton batchButton(bool batchRunning);

// One field of every history point, oldest first.
QList<double> trend(const QList<MetricPoint>& history, double MetricPoint::*field);

// The meters' detail lines.
QString cpuDetail(int coreCount);
QString gpuDetail(quint64 gpuInUseBytes);
QString memoryDetail(quint64 usedBytes, quint64 totalBytes);

} // namespace DashboardLogic
