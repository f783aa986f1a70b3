/*
 * Turns plain values into the texts, symbol names and flags the dashboard displays. The functions
 * keep no state and touch no widget, so the caller passes in current values and asks again when
 * they change.
 */
#include "panels/tools/dashboard/DashboardLogic.h"

#include "ui/MemoryBytes.h"

namespace DashboardLogic {

QString titleLine(const QString& chip, quint64 physicalMemory) {
    return chip + QStringLiteral(" · ") + memoryBytes(physicalMemory) + QStringLiteral(" RAM");
}

// The flag is set from the first applied tweak on: 0 gives "0" and false, 3 gives "3" and true.
Tile appliedTile(qsizetype appliedCount) {
    return {QStringLiteral("Tweaks Applied"), QString::number(appliedCount), QStringLiteral("checkmark.seal"),
            appliedCount > 0};
}

Tile macOSTile(const QString& osShortVersion) {
    return {QStringLiteral("macOS"), osShortVersion, QStringLiteral("apple.logo"), false};
}

Tile sipTile(std::optional<bool> sipEnabled) {
    // An unknown state leaves value and symbol empty rather than claiming either answer.
    if (!sipEnabled) return {QStringLiteral("SIP"), QString(), QString(), false};
    return {QStringLiteral("SIP"), *sipEnabled ? QStringLiteral("Enabled") : QStringLiteral("Disabled"),
            *sipEnabled ? QStringLiteral("lock") : QStringLiteral("lock.open"), false};
}

AdminCard adminCard(bool adminUnlocked) {
    if (adminUnlocked)
        return {QStringLiteral("lock.open.fill"), true,
                QStringLiteral("Unlocked — admin tweaks apply without asking for your password."),
                QStringLiteral("Lock"), false};
    return {QStringLiteral("lock.fill"), false,
            QStringLiteral("Locked — you'll be asked for your password once to enable passwordless tweaks."),
            QStringLiteral("Unlock"), true};
}

// The two flags are always opposites: a running batch gives false, true.
BatchButton batchButton(bool batchRunning) {
    return {!batchRunning, batchRunning};
}

// The member pointer picks which reading to extract, so one function serves every double field.
// Order and length follow the history, and an empty one gives an empty list.
QList<double> trend(const QList<MetricPoint>& history, double MetricPoint::*field) {
    QList<double> values;
    values.reserve(history.size());
    for (const MetricPoint& point : history)
        values << point.*field;
    return values;
}

QString cpuDetail(int coreCount) {
    return QString::number(coreCount) + QStringLiteral(" cores");
}

QString gpuDetail(quint64 gpuInUseBytes) {
    return memoryBytes(gpuInUseBytes) + QStringLiteral(" in use");
}

QString memoryDetail(quint64 usedBytes, quint64 totalBytes) {
    return memoryBytes(usedBytes) + QStringLiteral(" of ") + memoryBytes(totalBytes);
}

} // namespace DashboardLogic
