#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// The text functions of the feature search. Lengths and positions count user-perceived
// characters, and every list keeps its first occurrences in order, so ranking is repeatable.
class SearchTokenizer {
public:
    // Accent-folded, lower-cased form of a text; all comparisons are made between such forms.
    static QString normalize(const QString& text);

    // The word itself, then its pieces between "_", ".", "/", ":" and "-" (when there are
    // several), then the camel-case segments of each piece. May repeat a text.
    static QStringList subwordParts(const QString& word);

    // The distinct normalised tokens of a text: every subword part of every word, in order of
    // first occurrence.
    static QStringList tokens(const QString& text);

    // The lemma key of a token of more than two letters; otherwise, or when it has none, the
    // token itself.
    static QString stem(const QString& token);

    // The runs of three consecutive characters of a token longer than two; otherwise the token.
    static QSet<QString> trigrams(const QString& token);
    // The same runs as slices of the token, in order, repeats included.
    static QList<QStringView> trigramRuns(const QString& token);

    // One substitution, one swap of neighbours, or one insertion or deletion apart. Identical
    // texts are not.
    static bool isWithinEditDistanceOne(const QStringList& a, const QStringList& b);
    static bool isWithinEditDistanceOne(const QString& a, const QString& b);

    // Whether a token begins with another, counted in whole user-perceived characters.
    static bool hasPrefix(const QString& token, const QString& prefix);

    static QStringList characters(const QString& text);
    static qsizetype length(const QString& text);
};
