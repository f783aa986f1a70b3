#pragma once

#include "monitoring/BenchmarkRecord.h"
#include "monitoring/BenchmarkResult.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <optional>

class BenchmarkEngine;
class DateTexts;

// What the benchmark panel draws, read from the engine in one go.
struct BenchmarkSnapshot {
    QList<BenchmarkResult> results;
    bool isRunning = false;
    double progress = 0;
    QString currentTask;
    QList<BenchmarkRecord> history;
    bool dailyEnabled = false;
    int dailyHour = 12;
    std::optional<QString> scheduleNote;
    QString nextLabel = QStringLiteral("Baseline");
    std::optional<QDateTime> nextDueDate;

    static BenchmarkSnapshot of(const BenchmarkEngine& engine);
    // The first and the last result.
    std::optional<BenchmarkResult> baseline() const;
    std::optional<BenchmarkResult> latest() const;

    friend bool operator==(const BenchmarkSnapshot&, const BenchmarkSnapshot&) = default;
};

// The panel's texts and choices, as plain functions of a snapshot.
namespace BenchmarkLogic {

// A score as a whole number: truncated toward zero and printed without a fraction, so even a
// hand-edited 1e19 shows its digits.
QString wholeNumber(double value);

// "Running…", "Run Baseline", "Run After tweaks", then the bare "Run 3", "Run 4", ...
QString runTitle(const BenchmarkSnapshot& s);
bool showsHint(const BenchmarkSnapshot& s);

struct Change {
    QString text;
    bool up = false;
    friend bool operator==(const Change&, const Change&) = default;
};
std::optional<Change> overallGain(const BenchmarkSnapshot& s);
// "arrow.up.right" or "arrow.down.right".
QString gainSymbol(const Change& gain);

enum class Field { singleCore, multiCore, memoryBandwidth, disk };
double value(const BenchmarkResult& result, Field field);
std::optional<Change> metricDelta(const BenchmarkSnapshot& s, Field field);

struct MetricRow {
    QString name;
    Field field;
};
// "Single-core", "Multi-core", "Memory", "Disk", in that order.
const QList<MetricRow>& metricRows();
// A metric value: "%.0f".
QString metricValue(double value);
// "arrow.up" or "arrow.down".
QString pillSymbol(bool up);

// The history up to its last 60 records, in history order.
QList<BenchmarkRecord> timelinePoints(const QList<BenchmarkRecord>& history);

struct RecentRow {
    BenchmarkRecord record;
    std::optional<double> deltaPct;
    friend bool operator==(const RecentRow&, const RecentRow&) = default;
};
// The last eight records at most, newest first, each against the record before it.
QList<RecentRow> recentRows(const QList<BenchmarkRecord>& history);
// "%+.0f%%" of a row's change.
QString deltaText(double deltaPct);
// "clock" or "hand.tap", and "Scheduled" or "Manual".
QString triggerSymbol(BenchmarkRecord::Trigger trigger);
QString triggerWord(BenchmarkRecord::Trigger trigger);

// "00:00" ... "23:00"; the option of an hour, none outside 0 to 23.
QStringList hourLabels();
std::optional<int> hourIndex(int hour);

// "Next: " and the due date in the locale's short weekday-and-time form, none without a date.
std::optional<QString> nextDueText(const BenchmarkSnapshot& s, const DateTexts& dates);

// A value axis from 0: its top, its step and its marks (0, step, ..., top), round numbers
// with about five steps. A top of 0 or below (or not finite) gives the axis 0 to 1.
struct ValueAxis {
    double top = 1;
    double step = 1;
    QList<double> ticks;
    friend bool operator==(const ValueAxis&, const ValueAxis&) = default;
};
ValueAxis niceAxis(double maximum);
// A mark's label: whole digits, or as many decimals as the step needs.
QString tickLabel(double value, double step);

// The time axis of the timeline: its range (a span of zero padded by 12 hours each side) and
// about four round dates inside it, local midnights every few days or firsts of months.
struct DateAxis {
    QDateTime from;
    QDateTime to;
    QList<QDateTime> marks;
    friend bool operator==(const DateAxis&, const DateAxis&) = default;
};
DateAxis dateAxis(const QDateTime& first, const QDateTime& last,
                  const QTimeZone& zone = QTimeZone::systemTimeZone());

} // namespace BenchmarkLogic
