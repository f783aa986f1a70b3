/*
 * GoogleTest finds these PrintTo overloads through argument-dependent lookup when it prints a
 * value.
 */
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <ostream>

// Readable failure messages for the Qt texts these tests compare.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '[' << list.join(QStringLiteral(" | ")).toStdString() << ']';
}

inline void PrintTo(const QSet<QString>& set, std::ostream* os) {
    // A QSet has no stable order; sorting a copy makes equal sets print alike in each run.
    QStringList sorted(set.cbegin(), set.cend());
    sorted.sort();
    *os << '{' << sorted.join(QStringLiteral(", ")).toStdString() << '}';
}
