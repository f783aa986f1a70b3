#pragma once

#include <QList>
#include <QStringView>
#include <optional>

// Reading what command-line tools print. Numbers are in plain decimal notation, as these tools
// write them in the "C" locale: an optional sign, ASCII digits and, in a decimal, at most one
// point; no exponent, no second sign, no blanks around, no "inf" or "nan", no comma.
namespace ToolText {

// Blanks and tabs off both ends; line ends and other white space stay.
QStringView trimmed(QStringView text);
// The lines split at line feeds, empty ones dropped.
QList<QStringView> lines(QStringView text);
// The fields split at runs of blanks, and of tabs too when `tabsToo`; none is empty.
QList<QStringView> fields(QStringView line, bool tabsToo = false);

// A whole number; nothing when the text is not one or it does not fit.
std::optional<qint32> integer32(QStringView text);
std::optional<qint64> integer64(QStringView text);
// A decimal number; nothing when the text is not one or it is past a double's range.
std::optional<double> decimal(QStringView text);

} // namespace ToolText
