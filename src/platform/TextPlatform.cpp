/*
 * Cuts text into words and user-perceived characters with Qt's boundary finder, strips accents
 * through Unicode decomposition, and stems English words with the Snowball library, which is
 * opened at run time. A single object behind system() serves all callers and holds no data. What
 * state there is lies in a process-wide table of library functions and in one stemmer per thread,
 * both made when a word is first stemmed. If the library cannot be opened, lemma() answers with an
 * empty string and the other services work as before.
 */
#include "platform/TextPlatform.h"

#include <QTextBoundaryFinder>

#include <libstemmer.h>

#include <dlfcn.h>
#include <memory>

namespace {

// Works on whole scalars, because a letter outside the basic plane is two surrogates in UTF-16 and
// neither half counts as a letter.
bool holdsLetterOrDigit(QStringView segment) {
    for (char32_t scalar : segment.toUcs4()) {
        if (QChar::isLetter(scalar) || QChar::isDigit(scalar)) return true;
    }
    return false;
}

// Text in which every UTF-16 unit is a printable character below the combining marks is made of
// one-unit clusters; most search text is like that, so it skips the boundary finder.
bool isSimpleText(QStringView text) {
    // Control characters are left to the boundary finder because a carriage return and line feed
    // together form one cluster. Surrogates lie above the upper limit, so paired units never take
    // the short path.
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() >= 0x300) return false;
    }
    return true;
}

// ASCII text has no accents and nothing to decompose, so foldDiacritics() returns it unchanged.
bool isAscii(QStringView text) {
    for (QChar c : text) {
        if (c.unicode() >= 0x80) return false;
    }
    return true;
}

// The stemmer's library is opened at the first word to stem, not with the program: only a
// search stems, and loading its tables (some ten thousand relocations) would delay every start.
struct StemmerLibrary {
    // Either all four pointers are set or all four are null, so testing `create` is enough to know
    // that the others can be called.
    decltype(&sb_stemmer_new) create = nullptr;
    decltype(&sb_stemmer_delete) destroy = nullptr;
    decltype(&sb_stemmer_stem) stem = nullptr;
    decltype(&sb_stemmer_length) length = nullptr;

    static const StemmerLibrary& get() {
        static const StemmerLibrary library = [] {
            StemmerLibrary l;
            // The handle is not closed, since the stored pointers lead into the library. RTLD_NOW
            // makes unresolved symbols fail here, where the failure can be handled, and not at a
            // later call.
            void* handle = dlopen(ZENLAR_STEMMER_SONAME, RTLD_NOW | RTLD_LOCAL);
            if (!handle) return l;
            l.create = reinterpret_cast<decltype(&sb_stemmer_new)>(dlsym(handle, "sb_stemmer_new"));
            l.destroy = reinterpret_cast<decltype(&sb_stemmer_delete)>(dlsym(handle, "sb_stemmer_delete"));
            l.stem = reinterpret_cast<decltype(&sb_stemmer_stem)>(dlsym(handle, "sb_stemmer_stem"));
            l.length = reinterpret_cast<decltype(&sb_stemmer_length)>(dlsym(handle, "sb_stemmer_length"));
            // One missing function discards the whole table, which keeps the all-or-nothing rule
            // that newStemmer() relies on.
            if (!l.create || !l.destroy || !l.stem || !l.length) return StemmerLibrary();
            return l;
        }();
        return library;
    }
};

struct StemmerDeleter {
    // unique_ptr calls this only for a non-null stemmer, and one exists only when the table was
    // filled, so `destroy` needs no test.
    void operator()(sb_stemmer* stemmer) const { StemmerLibrary::get().destroy(stemmer); }
};

sb_stemmer* newStemmer() {
    const StemmerLibrary& library = StemmerLibrary::get();
    return library.create ? library.create("english", "UTF_8") : nullptr;
}

class LinuxTextPlatform final : public TextPlatform {
public:
    QStringList words(const QString& text) const override {
        QStringList result;
        if (text.isEmpty()) return result;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
        qsizetype start = 0;
        // Each pass takes the stretch between two neighbouring boundaries. "foo, bar" gives "foo",
        // ",", " " and "bar", of which the first and last are kept. The finder returns -1 once it
        // is past the end.
        for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
            const QStringView segment = QStringView(text).mid(start, end - start);
            if (holdsLetterOrDigit(segment)) result.append(segment.toString());
            start = end;
        }
        return result;
    }

    QString foldDiacritics(const QString& text) const override {
        if (isAscii(text)) return text;
        // Decomposition turns é into e followed by a combining accent, which the loop then drops.
        // Letters with no decomposition, such as ø, come through as they are.
        const QString decomposed = text.normalized(QString::NormalizationForm_D);
        QString kept;
        kept.reserve(decomposed.size());
        for (qsizetype i = 0; i < decomposed.size(); ++i) {
            const QChar c = decomposed.at(i);
            // The category has to be asked for the whole scalar. An unpaired surrogate is looked
            // up by itself and is kept.
            const bool pair =
                c.isHighSurrogate() && i + 1 < decomposed.size() && decomposed.at(i + 1).isLowSurrogate();
            const char32_t scalar = pair ? QChar::surrogateToUcs4(c, decomposed.at(i + 1)) : c.unicode();
            if (QChar::category(scalar) != QChar::Mark_NonSpacing) {
                kept.append(c);
                if (pair) kept.append(decomposed.at(i + 1));
            }
            if (pair) ++i;
        }
        // Decomposition also takes apart characters that lose no mark, such as Korean syllables;
        // this puts them together again.
        return kept.normalized(QString::NormalizationForm_C);
    }

    bool isLetter(char32_t scalar) const override { return QChar::isLetter(scalar); }

    QStringList characters(const QString& text) const override {
        QStringList result;
        if (isSimpleText(text)) {
            result.reserve(text.size());
            for (QChar c : text)
                result.append(QString(c));
            return result;
        }
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        qsizetype start = 0;
        for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
            if (end > start) result.append(text.mid(start, end - start));
            start = end;
        }
        return result;
    }

    bool isCharacterBoundary(const QString& text, qsizetype position) const override {
        // Position 0 and the text's size are boundaries even for an empty text; a position outside
        // the text is not.
        if (position <= 0 || position >= text.size()) return position == 0 || position == text.size();
        if (isSimpleText(text)) return true;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        finder.setPosition(position);
        return finder.isAtBoundary();
    }

    qsizetype characterCount(const QString& text) const override {
        return isSimpleText(text) ? text.size() : characters(text).size();
    }

    // Lower-cases the word first, as the Snowball English rules expect. "Running" and "runs" both
    // give "run", but a stem need not be a word itself.
    QString lemma(const QString& word) const override {
        // The stemmer keeps state between calls, so each thread has its own.
        thread_local std::unique_ptr<sb_stemmer, StemmerDeleter> stemmer(newStemmer());
        // The stemmer is created once per thread and the library is opened once per process, so a
        // failure is not retried and each later call returns empty here.
        if (!stemmer || word.isEmpty()) return {};
        const StemmerLibrary& library = StemmerLibrary::get();
        const QByteArray utf8 = word.toLower().toUtf8();
        const sb_symbol* stemmed = library.stem(
            stemmer.get(), reinterpret_cast<const sb_symbol*>(utf8.constData()), int(utf8.size()));
        if (!stemmed) return {};
        // The stemmed bytes belong to the stemmer and last only until its next call. The length
        // describes that same result, so it is read now and the text is copied before returning.
        const int length = library.length(stemmer.get());
        return QString::fromUtf8(reinterpret_cast<const char*>(stemmed), length).toLower();
    }
};

} // namespace

const TextPlatform& TextPlatform::system() {
    static const LinuxTextPlatform platform;
    return platform;
}
