#pragma once

#include <QString>
#include <QStringList>

// The language services the search needs: word ranges, diacritic folding, the letter test,
// user-perceived characters and a lemma per word. On macOS these come from the natural-language
// tokenizer and lemma tagger and from the diacritic-insensitive string folding; here they are
// Qt's boundary finder, Unicode normalisation and the Snowball English stemmer.
class TextPlatform {
public:
    virtual ~TextPlatform() = default;

    // The words of a text, in order: the segments between word boundaries that hold at least one
    // letter or digit (blanks and punctuation fall between words).
    virtual QStringList words(const QString& text) const = 0;

    // The text with its accents removed (é becomes e, ü becomes u); case is kept.
    virtual QString foldDiacritics(const QString& text) const = 0;

    // Whether one Unicode scalar is a letter.
    virtual bool isLetter(char32_t scalar) const = 0;

    // The user-perceived characters (grapheme clusters) of a text, in order.
    virtual QStringList characters(const QString& text) const = 0;

    // Whether a position (in UTF-16 units) falls between two user-perceived characters; both
    // ends of the text do.
    virtual bool isCharacterBoundary(const QString& text, qsizetype position) const = 0;

    // The number of user-perceived characters of a text.
    virtual qsizetype characterCount(const QString& text) const = 0;

    // One key shared by the inflected forms of an English word, lower-cased; empty when the word
    // has none.
    virtual QString lemma(const QString& word) const = 0;

    // The implementation of this machine.
    static const TextPlatform& system();
};
