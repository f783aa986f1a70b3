#pragma once

#include <QString>

// One shell word: the text in single quotes, each inner ' written as '\''.
QString shellQuote(const QString& text);
