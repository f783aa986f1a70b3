/*
 * Prepares a paragraph on a QTextLayout, then breaks it into lines at a page width and stacks
 * them, reporting the size taken. layOutAsDocument does both and brackets the line breaking with
 * beginLayout and endLayout; whoever calls layOutLines or adjustedDocumentSize directly must set
 * the layout up and bracket it first. adjustedDocumentSize searches for a width by repeated
 * passes, each starting from the size the last one gave.
 */
#include "ui/DocumentSizing.h"

#include <QFont>
#include <QFontMetrics>
#include <QStyle>
#include <QTextLayout>
#include <QtMath>
#include <cmath>

namespace {
// The direction a text document gives a paragraph: its first strong character's, else left to right.
Qt::LayoutDirection paragraphDirection(const QString& text) {
    // Whole code points are needed here, since half of a surrogate pair has no direction of its
    // own.
    for (const char32_t c : QStringView(text).toUcs4()) {
        switch (QChar::direction(c)) {
        case QChar::DirL:
            return Qt::LeftToRight;
        case QChar::DirR:
        case QChar::DirAL:
            return Qt::RightToLeft;
        default:
            break;
        }
    }
    return Qt::LeftToRight;
}

unsigned intSqrt(unsigned n) {
    auto root = unsigned(std::sqrt(double(n)));
    // The floating-point root may land one off after rounding, so both loops settle it on the
    // floor: 28200 gives 167, as 168 * 168 is 28224.
    while (root > 0 && root * root > n)
        --root;
    while ((root + 1) * (root + 1) <= n)
        ++root;
    return root;
}
} // namespace

bool breaksDocumentLine(QChar c) {
    switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case QChar::ParagraphSeparator:
    case QChar::LineSeparator:
    case QChar::ObjectReplacementCharacter:
    case 0xfdd0: // a text frame's beginning and end
    case 0xfdd1:
        return true;
    default:
        return false;
    }
}

void setUpAsDocument(QTextLayout& layout, const QString& text, const QFont& font, Qt::Alignment alignment,
                     bool wrap) {
    QTextOption option;
    const Qt::LayoutDirection direction = paragraphDirection(text);
    option.setTextDirection(direction);
    option.setAlignment(QStyle::visualAlignment(direction, alignment));
    option.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
    option.setTabStopDistance(80);
    layout.setText(text);
    layout.setFont(font);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
}

DocumentSize layOutLines(QTextLayout& layout, qreal pageWidth) {
    const auto fixed = [](qreal value) { return int(value * 64); };
    const int page = fixed(qMax(pageWidth, qreal(0)));
    int y = 0, bottom = 0, contents = 0;
    layout.clearLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(page / 64.0);
        // A word wider than the page would otherwise overhang its line, so the line grows to hold
        // it.
        if (fixed(line.naturalTextWidth()) > page)
            line.setLineWidth(qMax(line.naturalTextWidth(), page / 64.0));
        line.setPosition(QPointF(0, y / 64.0));
        bottom = y + fixed(line.height());
        y += fixed(qCeil(line.ascent() + line.descent() + line.leading()));
        contents = qMax(contents, fixed(line.x() + line.naturalTextWidth()));
    }
    return {QSizeF(qMax(page, contents) / 64.0, qMax(y, bottom) / 64.0), contents / 64.0};
}

DocumentSize layOutAsDocument(QTextLayout& layout, const QString& text, const QFont& font,
                              Qt::Alignment alignment, bool wrap, qreal pageWidth) {
    setUpAsDocument(layout, text, font, alignment, wrap);
    layout.beginLayout();
    const DocumentSize size = layOutLines(layout, pageWidth);
    layout.endLayout();
    return size;
}

// The first pass reports at least the full page width, even for short text. With a page of 600 and
// a height of 20, the first guess is the root of 5 * 20 * 600 / 3 = 20000, so 141.
DocumentSize adjustedDocumentSize(QTextLayout& layout, const QFont& font) {
    const int most = QFontMetrics(font).horizontalAdvance(u'x') * 80;
    int width = most;
    DocumentSize size = layOutLines(layout, width);
    if (size.size.width() != 0) {
        width = int(intSqrt(unsigned(5 * size.size.height() * size.size.width() / 3)));
        size = layOutLines(layout, qMin(width, most));
        // Still too tall for its width: at 141 wide and 100 high, 423 < 500, so the width becomes
        // the root of 2 * 100 * 141, which is 167.
        if (width * 3 < 5 * size.size.height()) {
            width = int(intSqrt(unsigned(2 * size.size.height() * size.size.width())));
            size = layOutLines(layout, qMin(width, most));
        }
    }
    return layOutLines(layout, size.idealWidth);
}
