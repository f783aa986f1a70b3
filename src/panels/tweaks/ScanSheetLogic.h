#pragma once
// What the scan sheet shows, as plain values: the widgets only draw these.

#include "tweaks/ScanTypes.h"

#include <QList>
#include <QString>
#include <optional>

namespace ScanSheetLogic {

enum class Mode { scanning, done };
// The summary wins when both are set.
Mode mode(const std::optional<ScanProgress>& progress, const std::optional<ScanSummary>& summary);

// The progress record, or before the scan's first report: 0 of the whole catalog, no title.
ScanProgress scanning(const std::optional<ScanProgress>& progress, qint64 catalogCount);
// done / total, 0 for an empty total.
double fraction(const ScanProgress& progress);
QString currentLine(const QString& current);
QString countLine(const ScanProgress& progress);

QString summarySentence(qint64 checked);
QString changesHeading(qint64 changes);
QString noChangesText();

struct StatChip {
    QString value;
    QString label;
    bool prominent = false;
    friend bool operator==(const StatChip&, const StatChip&) = default;
};
// Applied, Stock, Unavailable.
QList<StatChip> statChips(const ScanSummary& summary);

QString stateWord(TweakState state);

struct ChangeRow {
    QString title;
    QString from;
    QString to;
    bool toAccented = false; // the to state is applied
    friend bool operator==(const ChangeRow&, const ChangeRow&) = default;
};
ChangeRow changeRow(const ScanChange& change);

} // namespace ScanSheetLogic
