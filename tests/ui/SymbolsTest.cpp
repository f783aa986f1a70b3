/*
 * Checks the table from symbol names to ligatures of the icon font, and the fallback for names it
 * lacks. Each ligature is shaped with the real font, and the resulting glyphs show whether it is
 * truly drawn as one icon. Names, ligature spelling and the logging of unknown names are checked
 * without shaping.
 */
#include "platform/Symbols.h"
#include "ui/Theme.h"

#include <QFile>
#include <QGlyphRun>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {
// The glyphs the text shapes to in the icon font.
QList<quint32> shape(const QString& text) {
    // The layout has glyph runs only after a line was created between beginLayout and endLayout.
    QTextLayout layout(text, Theme::symbolFont(24));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QList<quint32> glyphs;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        // Qt may take characters the icon font lacks from another font. The empty result then
        // fails the callers' check for one glyph.
        if (run.rawFont().familyName() != Symbols::family()) return {};
        for (quint32 index : run.glyphIndexes())
            glyphs << index;
    }
    return glyphs;
}
} // namespace

TEST(Symbols, everyNameDrawsOneGlyphOfTheIconFont) {
    ASSERT_FALSE(Symbols::family().isEmpty()) << "icon font missing";
    QSet<quint32> fallback;
    for (quint32 g : shape(Symbols::fallbackLigature()))
        fallback << g;
    // The check below needs this glyph to recognise a name that merely drew the fallback.
    ASSERT_EQ(fallback.size(), 1);
    QStringList failures;
    for (auto it = Symbols::table().cbegin(); it != Symbols::table().cend(); ++it) {
        const QList<quint32> glyphs = shape(it.value());
        // A ligature the font does not know shapes to several glyphs, typically one per letter,
        // and glyph 0 stands for a missing character. Failures are collected so that one run lists
        // every bad entry.
        if (glyphs.size() != 1 || glyphs[0] == 0 || fallback.contains(glyphs[0]))
            failures << it.key() + QStringLiteral(" -> ") + it.value();
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QStringLiteral(", ")).toStdString();
}

TEST(Symbols, tableCoversTheApplicationsSymbolNames) {
    // A few from each family of names the application draws; the full list is the table.
    for (const char* name :
         {"slider.horizontal.3", "gauge.with.dots.needle.67percent", "sparkles", "nosign", "testtube.2",
          "6.circle", "waveform.badge.exclamationmark", "questionmark.folder", "arrow.up.arrow.down.circle",
          "checkerboard.shield", "star", "star.fill", "xmark"})
        EXPECT_TRUE(Symbols::table().contains(QString::fromLatin1(name))) << name;
    // Accepts "star.fill" but not "star..fill" or a trailing dot. Ligatures may hold underscores
    // but no dots.
    static const QRegularExpression symbolShape(QStringLiteral(R"(^[a-z0-9]+(\.[a-z0-9]+)*$)"));
    static const QRegularExpression ligatureShape(QStringLiteral(R"(^[a-z0-9_]+$)"));
    for (auto it = Symbols::table().cbegin(); it != Symbols::table().cend(); ++it) {
        EXPECT_TRUE(symbolShape.match(it.key()).hasMatch()) << it.key().toStdString();
        EXPECT_TRUE(ligatureShape.match(it.value()).hasMatch()) << it.value().toStdString();
    }
}

TEST(Symbols, unknownNameDrawsTheFallbackAndIsLoggedOnce) {
    // Static because the message handler must be a plain function pointer, so its lambda cannot
    // capture a local. Cleared in case the test is repeated in one process.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { warnings << m; });
    const QString first = Symbols::ligature(QStringLiteral("no.such.symbol"));
    const QString again = Symbols::ligature(QStringLiteral("no.such.symbol"));
    Symbols::ligature(QStringLiteral("bolt"));
    const QString none = Symbols::ligature(QString());
    // Put back before the first check, so a failing one cannot leave the handler installed.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(first, Symbols::fallbackLigature());
    EXPECT_EQ(again, Symbols::fallbackLigature());
    // One warning for all four calls: the repeat, the known name and the empty name add none.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("no.such.symbol")));
}
