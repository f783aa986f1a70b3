/*
 * Prints processes and lists of them for GoogleTest, which finds PrintTo through the argument's
 * type; the list form calls the single form for each entry.
 */
#pragma once
// Readable failure messages for the values the priority tests compare.

#include "managers/PriorityManager.h"
#include "support/QtPrinters.h"

#include <QList>

#include <ostream>

// "(none)" keeps a missing target apart from an empty id.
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
