/*
 * Cuts tool output into pieces and reads numbers from them. trimmed, lines and fields return views
 * into the caller's text, which must outlive them. The number readers go through plainNumber,
 * which checks the notation and yields ASCII, and then std::from_chars, which checks the range.
 */
#include "core/ToolText.h"

#include <charconv>
#include <string>

namespace ToolText {

namespace {

bool blank(QChar c, bool tabsToo = true) {
    return c == u' ' || (tabsToo && c == u'\t');
}

// The number as ASCII for from_chars, which refuses a "+": an optional sign, then digits with at
// most one point when `point` (at least one digit).
std::optional<std::string> plainNumber(QStringView text, bool point) {
    std::string out;
    out.reserve(size_t(text.size()));
    bool digit = false, pointSeen = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            digit = true;
        } else if (i == 0 && c == u'+') {
            // Dropped only in first place. "+5" becomes "5", while "+-5" is refused at its second
            // character, since a "-" is accepted at index 0 alone.
            continue;
        } else if (!(i == 0 && c == u'-') && !(point && c == u'.' && !pointSeen)) {
            return std::nullopt;
        }
        if (c == u'.') pointSeen = true;
        out.push_back(char(c));
    }
    // Catches empty text, a lone sign and a lone point; ".5" and "5." pass.
    if (!digit) return std::nullopt;
    return out;
}

template <typename T> std::optional<T> integer(QStringView text) {
    const std::optional<std::string> digits = plainNumber(text, false);
    if (!digits) return std::nullopt;
    const char* end = digits->data() + digits->size();
    T value{};
    const auto [ptr, ec] = std::from_chars(digits->data(), end, value);
    // A value too large for T ends here: 2147483648 is nothing as qint32 but fits qint64.
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

} // namespace

QStringView trimmed(QStringView text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

QList<QStringView> lines(QStringView text) {
    QList<QStringView> out;
    for (const QStringView line : text.split(u'\n', Qt::SkipEmptyParts))
        out << line;
    return out;
}

QList<QStringView> fields(QStringView line, bool tabsToo) {
    QList<QStringView> out;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= line.size(); ++i) {
        // The loop runs one step past the end so that the last field is closed too; the size test
        // comes first and keeps line[i] in range. In "ab  c" the blank at 2 emits "ab", the one at
        // 3 finds no open field, and the end at 5 emits "c".
        if (i == line.size() || blank(line[i], tabsToo)) {
            if (start >= 0) out << line.sliced(start, i - start);
            start = -1;
        } else if (start < 0) {
            start = i;
        }
    }
    return out;
}

std::optional<qint32> integer32(QStringView text) {
    return integer<qint32>(text);
}

std::optional<qint64> integer64(QStringView text) {
    return integer<qint64>(text);
}

std::optional<double> decimal(QStringView text) {
    const std::optional<std::string> number = plainNumber(text, true);
    if (!number) return std::nullopt;
    const char* end = number->data() + number->size();
    double value = 0;
    const auto [ptr, ec] = std::from_chars(number->data(), end, value, std::chars_format::fixed);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

} // namespace ToolText
