#pragma once

#include <QString>
#include <limits>

// Options of formatFixed: the printf flags the user-facing formats use.
struct FixedFormat {
    bool sign = false; // "%+": a "+" before numbers that are not negative
    int width = 0;     // "%5.1f": padded on the left with blanks to at least this many characters
};

// A floating number with `decimals` digits after the point (negative counts as 0), byte for
// byte as C's printf("%.*f") prints it in the "C" locale, whatever the process locale is:
// exact ties round to even (0.125 -> "0.12"), -0.0 keeps its sign, NaN and infinities read
// "nan" and "inf".
QString formatFixed(double value, int decimals, FixedFormat format = {});

// Whole numbers of a double that never trap: NaN reads 0, and values past either end of qint64,
// the infinities among them, read that end. A caller that shows -inf as something else passes it.
qint64 wholeTowardZero(double value, qint64 minusInfinity = std::numeric_limits<qint64>::min());
// The same after rounding halves away from zero.
qint64 wholeRounded(double value);
