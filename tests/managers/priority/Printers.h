#pragma once
// Readable failure messages for the values the priority tests compare.

#include "managers/PriorityManager.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '[' << list.join(QStringLiteral(" | ")).toStdString() << ']';
}
inline void PrintTo(const std::optional<QString>& text, std::ostream* os) {
    if (text)
        PrintTo(*text, os);
    else
        *os << "(none)";
}
inline void PrintTo(const PriorityProcess& p, std::ostream* os) {
    *os << '{' << p.id << ' ' << p.name.toStdString() << " [" << p.command.toStdString() << "] nice "
        << p.nice << " target " << (p.targetID ? p.targetID->toStdString() : std::string("(none)")) << " cpu "
        << p.cpu << '}';
}
inline void PrintTo(const QList<PriorityProcess>& list, std::ostream* os) {
    *os << '[';
    for (const PriorityProcess& p : list) {
        PrintTo(p, os);
        *os << ' ';
    }
    *os << ']';
}
template <typename T> void PrintTo(const QSet<T>& set, std::ostream* os) {
    QList<T> sorted(set.cbegin(), set.cend());
    std::sort(sorted.begin(), sorted.end());
    *os << '{';
    for (const T& v : sorted) {
        if constexpr (std::is_same_v<T, QString>)
            *os << v.toStdString() << ' ';
        else
            *os << v << ' ';
    }
    *os << '}';
}
