#pragma once

#include <QString>

// Counting and cutting in user-perceived characters (grapheme clusters).
qsizetype graphemeCount(const QString& text);

// The first `count` user-perceived characters of `text`; a shorter text whole.
QString graphemePrefix(const QString& text, qsizetype count);
