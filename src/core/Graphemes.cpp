/*
 * Both functions step a Qt boundary finder from cluster to cluster, so surrogate pairs and
 * combining marks stay whole.
 */
#include "core/Graphemes.h"

#include <QTextBoundaryFinder>

qsizetype graphemeCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // The finder returns -1 past the end, so empty text counts 0.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QString graphemePrefix(const QString& text, qsizetype count) {
    if (count <= 0) return {};
    if (text.size() <= count) return text; // never more graphemes than code units
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        // Two surrogate pairs with count 3: boundaries 2, 4, then -1.
        if (next < 0) return text;
        end = next;
    }
    return text.left(end);
}
