#pragma once
// How Qt's texts and times print in a failed expectation (gtest would otherwise dump their bytes).

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '[' << list.join(QStringLiteral(" | ")).toStdString() << ']';
}
// Sorted, so that two sets with the same members print alike.
inline void PrintTo(const QSet<QString>& set, std::ostream* os) {
    QStringList sorted(set.cbegin(), set.cend());
    sorted.sort();
    *os << '{' << sorted.join(QStringLiteral(", ")).toStdString() << '}';
}
inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
    *os << '"' << bytes.toStdString() << '"';
}
inline void PrintTo(const std::optional<QString>& text, std::ostream* os) {
    if (text)
        PrintTo(*text, os);
    else
        *os << "(none)";
}
inline void PrintTo(const QDateTime& t, std::ostream* os) {
    *os << t.toString(Qt::ISODateWithMs).toStdString();
}
