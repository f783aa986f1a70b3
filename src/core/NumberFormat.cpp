/*
 * Turns doubles into text and into whole numbers. formatFixed spells NaN and the infinities
 * itself, has std::to_chars write finite values, then adds the sign and the padding. wholeRounded
 * rounds first and leaves every range check to wholeTowardZero.
 */
#include "core/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <string>

QString formatFixed(double value, int decimals, FixedFormat format) {
    if (decimals < 0) decimals = 0;
    std::string text;
    if (std::isnan(value)) {
        text = std::signbit(value) ? "-nan" : "nan";
    } else if (std::isinf(value)) {
        text = value < 0 ? "-inf" : "inf";
    } else {
        // The largest double has 309 integer digits; a sign and the point come on top.
        text.resize(static_cast<std::size_t>(decimals) + 320);
        const auto result =
            std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, decimals);
        text.resize(static_cast<std::size_t>(result.ptr - text.data()));
    }
    // The sign goes in before the width is measured and so counts toward it: 3.14159 with one
    // decimal, a sign and width 6 becomes "+3.1", then "  +3.1".
    if (format.sign && text.front() != '-') text.insert(text.begin(), '+');
    if (format.width > 0 && text.size() < static_cast<std::size_t>(format.width))
        text.insert(text.begin(), static_cast<std::size_t>(format.width) - text.size(), ' ');
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

qint64 wholeTowardZero(double value, qint64 minusInfinity) {
    if (std::isnan(value)) return 0;
    if (value == -std::numeric_limits<double>::infinity()) return minusInfinity;
    constexpr double past = 9223372036854775808.0; // 2^63, the first double past qint64
    // Checked before the cast, because casting a double outside qint64's range is undefined
    // behaviour.
    if (value >= past) return std::numeric_limits<qint64>::max();
    if (value <= -past) return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(std::trunc(value));
}

qint64 wholeRounded(double value) {
    return wholeTowardZero(std::round(value));
}
