#pragma once

#include <QHash>
#include <QString>

// Symbol images by their system symbol name. macOS draws them from its symbol set; here each
// name maps to a glyph of the Material Icons font, which draws an icon for the ligature of its
// icon name ("tune", "bolt", ...). Every symbol name the application uses is in the table.
class Symbols {
public:
    Symbols() = delete;

    // Symbol name -> icon-font ligature name.
    static const QHash<QString, QString>& table();

    // The ligature to draw for a symbol name. An unknown name gives a visible fallback glyph and
    // is logged once per name; no name gives nothing to draw.
    static QString ligature(const QString& symbolName);
    static QString fallbackLigature();

    // The icon font's family, loaded on first use from the system font folders; empty when the
    // font is missing (symbols then draw as text in the default font).
    static QString family();
};
