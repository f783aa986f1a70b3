/*
 * Turns the engine's scan records into the mode, numbers and sentences that the scan sheet draws.
 * The functions keep no state and touch no widget, so the same record gives the same result each
 * time.
 */
#include "panels/tweaks/ScanSheetLogic.h"

namespace ScanSheetLogic {

namespace {
// The count, then the noun in the singular for exactly one and the plural otherwise.
QString counted(qint64 count, const QString& singular, const QString& plural) {
    // Zero takes the plural: "0 changes", "1 change", "2 changes".
    return QString::number(count) + QLatin1Char(' ') + (count == 1 ? singular : plural);
}
} // namespace

Mode mode(const std::optional<ScanProgress>&, const std::optional<ScanSummary>& summary) {
    // The progress plays no part: a summary means done, and without one the mode is scanning even
    // before a scan has reported anything.
    return summary ? Mode::done : Mode::scanning;
}

ScanProgress scanning(const std::optional<ScanProgress>& progress, qint64 catalogCount) {
    return progress ? *progress : ScanProgress{0, catalogCount, QString()};
}

double fraction(const ScanProgress& progress) {
    // An empty catalog would otherwise divide zero by zero, and the bar's value would be made from
    // a NaN.
    if (progress.total == 0) return 0;
    return double(progress.done) / double(progress.total);
}

QString currentLine(const QString& current) {
    return current.isEmpty() ? QStringLiteral("Starting…")
                             : QStringLiteral("Checking ") + current + QStringLiteral("…");
}

QString countLine(const ScanProgress& progress) {
    return QString::number(progress.done) + QStringLiteral(" / ") + QString::number(progress.total);
}

QString summarySentence(qint64 checked) {
    return counted(checked, QStringLiteral("tweak"), QStringLiteral("tweaks")) +
           QStringLiteral(" checked against the live system");
}

QString changesHeading(qint64 changes) {
    return counted(changes, QStringLiteral("change"), QStringLiteral("changes")) +
           QStringLiteral(" since last scan");
}

QString noChangesText() {
    return QStringLiteral("No changes since the last scan");
}

QList<StatChip> statChips(const ScanSummary& summary) {
    // The middle count is what remains: 120 checked with 30 applied and 10 unavailable leaves 80.
    // It holds as long as applied and unavailable don't overlap and both lie within checked.
    return {{QString::number(summary.applied), label(TweakState::applied), true},
            {QString::number(summary.checked - summary.applied - summary.unavailable),
             label(TweakState::notApplied)},
            {QString::number(summary.unavailable), label(TweakState::unavailable)}};
}

QString stateWord(TweakState state) {
    return label(state);
}

ChangeRow changeRow(const ScanChange& change) {
    // Only a change that ends in applied is accented; one that leaves applied is not.
    return {change.title, stateWord(change.from), stateWord(change.to), change.to == TweakState::applied};
}

} // namespace ScanSheetLogic
