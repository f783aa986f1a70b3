/*
 * Turns text into distinct, normalised search tokens and supplies the comparisons made on them.
 * tokens() takes the platform's words, lets subwordParts() cut identifiers into pieces, and
 * normalises each piece last. Stems, trigrams and the edit-distance test then work on such tokens.
 * Lengths and cuts go by user-perceived characters, so a letter and its combining marks are not
 * separated.
 */
#include "search/SearchTokenizer.h"

#include "platform/TextPlatform.h"

#include <QRegularExpression>

#include <numeric>

namespace {

// Word boundaries leave some of these inside a word, as in "file_path" or "app.name", so they are
// cut here.
bool isSeparator(QChar c) {
    return c == u'_' || c == u'.' || c == u'/' || c == u':' || c == u'-';
}

bool hasAsciiUpper(const QString& text) {
    for (QChar c : text) {
        if (c >= u'A' && c <= u'Z') return true;
    }
    return false;
}

// Appends the camel-case segments of a piece, when it has at least one boundary.
void appendCamelSegments(const QString& piece, QStringList& result) {
    // Every boundary sits next to an upper-case ASCII letter; without one there is nothing to cut.
    if (!hasAsciiUpper(piece)) return;
    // The first alternative cuts between a lower-case and an upper-case letter, the second before
    // the last capital of a run. "parseHTTPResponse" gives "parse", "HTTP" and "Response". The
    // matches have no width, so no letter is lost.
    static const QRegularExpression boundary(QStringLiteral("(?<=[a-z])(?=[A-Z])|(?<=[A-Z])(?=[A-Z][a-z])"));
    if (!boundary.isValid()) return;
    QList<qsizetype> cuts;
    for (auto it = boundary.globalMatch(piece); it.hasNext();)
        cuts.append(it.next().capturedStart());
    if (cuts.isEmpty()) return;
    qsizetype from = 0;
    for (qsizetype cut : cuts) {
        if (cut > from) result.append(piece.mid(from, cut - from));
        from = cut;
    }
    if (from < piece.size()) result.append(piece.mid(from));
}

} // namespace

// Titles, bodies and queries all pass through here, which lets later steps compare them unit by
// unit: "Café" and "cafe" become equal.
QString SearchTokenizer::normalize(const QString& text) {
    return TextPlatform::system().foldDiacritics(text).toLower();
}

// The whole word comes first, then its separated pieces, then their camel-case segments.
// "user_idName" gives "user_idName", "user", "idName", "id" and "Name".
QStringList SearchTokenizer::subwordParts(const QString& word) {
    QStringList result{word};
    QStringList pieces;
    qsizetype start = 0;
    // Runs one step past the end so that the last piece is closed too. Neighbouring separators
    // produce no empty pieces.
    for (qsizetype i = 0; i <= word.size(); ++i) {
        if (i == word.size() || isSeparator(word.at(i))) {
            if (i > start) pieces.append(word.mid(start, i - start));
            start = i + 1;
        }
    }
    if (pieces.size() > 1) result.append(pieces);
    if (pieces.isEmpty()) pieces.append(word);
    for (const QString& piece : std::as_const(pieces))
        appendCamelSegments(piece, result);
    return result;
}

QStringList SearchTokenizer::tokens(const QString& text) {
    QStringList result;
    if (text.isEmpty()) return result;
    QSet<QString> seen;
    for (const QString& word : TextPlatform::system().words(text)) {
        for (const QString& part : subwordParts(word)) {
            // Normalised only after cutting, since lower-casing would erase the camel-case
            // boundaries. Duplicates are judged on this form, so "Log" and "LOG" leave one token.
            const QString token = normalize(part);
            if (!token.isEmpty() && !seen.contains(token)) {
                seen.insert(token);
                result.append(token);
            }
        }
    }
    return result;
}

QString SearchTokenizer::stem(const QString& token) {
    const TextPlatform& platform = TextPlatform::system();
    // Tokens of one or two characters, and those holding anything but letters, such as "mp3", are
    // their own stem.
    if (platform.characterCount(token) <= 2) return token;
    for (char32_t scalar : token.toUcs4()) {
        if (!platform.isLetter(scalar)) return token;
    }
    const QString lemma = platform.lemma(token);
    // Falls back to the token when the platform has no lemma, so a stem is empty only for an empty
    // token.
    return lemma.isEmpty() ? token : lemma.toLower();
}

QSet<QString> SearchTokenizer::trigrams(const QString& token) {
    QSet<QString> result;
    for (QStringView run : trigramRuns(token))
        result.insert(run.toString());
    return result;
}

// The views point into `token`, which must outlive them. "search" gives "sea", "ear", "arc" and
// "rch".
QList<QStringView> SearchTokenizer::trigramRuns(const QString& token) {
    // Where each character starts, and the end of the token.
    QList<qsizetype> starts;
    // Equal counts mean that each character is one unit, so the starts are simply 0, 1, 2 and so
    // on, with no need to split the text.
    if (length(token) == token.size()) {
        starts.resize(token.size() + 1);
        std::iota(starts.begin(), starts.end(), 0);
    } else {
        starts.append(0);
        for (const QString& c : characters(token))
            starts.append(starts.last() + c.size());
    }
    // `starts` has one entry more than there are characters, so this catches tokens of up to two.
    // Even an empty token yields one run, and callers may rely on a non-empty list.
    if (starts.size() <= 3) return {QStringView(token)};
    QList<QStringView> runs;
    runs.reserve(starts.size() - 3);
    for (qsizetype i = 0; i + 3 < starts.size(); ++i)
        runs.append(QStringView(token).mid(starts.at(i), starts.at(i + 3) - starts.at(i)));
    return runs;
}

bool SearchTokenizer::isWithinEditDistanceOne(const QStringList& a, const QStringList& b) {
    if (a.size() == b.size()) {
        qsizetype first = -1;
        qsizetype second = -1;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (a.at(i) == b.at(i)) continue;
            if (first < 0)
                first = i;
            else if (second < 0)
                second = i;
            else
                return false;
        }
        // Equal texts are refused, as no edit separates them. One difference is a replacement; two
        // count as one edit only when neighbours are swapped, as in "form" and "from".
        if (first < 0) return false;
        if (second < 0) return true;
        return second == first + 1 && a.at(first) == b.at(second) && a.at(second) == b.at(first);
    }
    const QStringList& longer = a.size() > b.size() ? a : b;
    const QStringList& shorter = a.size() > b.size() ? b : a;
    if (longer.size() - shorter.size() != 1) return false;
    qsizetype i = 0;
    while (i < shorter.size() && shorter.at(i) == longer.at(i))
        ++i;
    if (i == shorter.size()) return true;
    // After the common start, the rest must agree once the extra character is skipped. "search"
    // and "serch" part at index 2, and "rch" equals "rch".
    return longer.mid(i + 1) == shorter.mid(i);
}

bool SearchTokenizer::isWithinEditDistanceOne(const QString& a, const QString& b) {
    return isWithinEditDistanceOne(characters(a), characters(b));
}

bool SearchTokenizer::hasPrefix(const QString& token, const QString& prefix) {
    // The boundary test refuses a prefix that ends inside a character, such as a plain letter
    // whose combining mark follows in the token.
    return token.startsWith(prefix) && TextPlatform::system().isCharacterBoundary(token, prefix.size());
}

QStringList SearchTokenizer::characters(const QString& text) {
    return TextPlatform::system().characters(text);
}

qsizetype SearchTokenizer::length(const QString& text) {
    return TextPlatform::system().characterCount(text);
}
