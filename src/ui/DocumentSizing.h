#pragma once
// How QLabel's text document lays out and measures a text of one paragraph, done on a plain
// QTextLayout: a label measures and paints such a text this way before it has a document.

#include <QSizeF>
#include <QString>

class QFont;
class QTextLayout;

// Characters that end a paragraph of a text document or make it more than one line.
bool breaksDocumentLine(QChar c);

// What a text document holding one paragraph measures at a page width.
struct DocumentSize {
    QSizeF size;
    qreal idealWidth;
};

// Readies `layout` for laying its text out as QLabel's document lays out its one paragraph.
void setUpAsDocument(QTextLayout& layout, const QString& text, const QFont& font, Qt::Alignment alignment,
                     bool wrap);

// Lays the lines of `layout` (between its beginLayout and endLayout) out afresh on a page
// `pageWidth` wide: lines as wide as the page (or their natural width, when a word is wider),
// with their leading, stacked by their rounded-up heights. Lengths go through the document's
// 1/64 fixed point, truncated as it truncates them. The shaped text stays, so laying one text
// out at several widths shapes it once.
DocumentSize layOutLines(QTextLayout& layout, qreal pageWidth);

// Lays `layout` out as QLabel's document lays out its one paragraph on a page `pageWidth` wide.
DocumentSize layOutAsDocument(QTextLayout& layout, const QString& text, const QFont& font,
                              Qt::Alignment alignment, bool wrap, qreal pageWidth);

// The document's own size for wrapped text with no width given: about golden-ratio
// proportions, at most 80 "x" wide, then shrunk to the widest line.
DocumentSize adjustedDocumentSize(QTextLayout& layout, const QFont& font);
