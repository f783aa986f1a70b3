/*
 * GoogleTest finds these overloads by argument-dependent lookup and prints a kind's raw text or a
 * job's main figures when a comparison fails.
 */
#pragma once
// Readable failure messages for the values these tests compare.

#include "managers/LaunchService.h"
#include "support/QtPrinters.h"

#include <ostream>

inline void PrintTo(ServiceKind kind, std::ostream* os) {
    *os << rawValue(kind).toStdString();
}

// Two jobs that differ in a field left out here, such as their ports, print alike.
inline void PrintTo(const LaunchService& s, std::ostream* os) {
    *os << s.id().toStdString() << " pid=" << (s.pid ? QString::number(*s.pid).toStdString() : "-")
        << " cpu=" << s.cpu << " mb=" << s.memoryMB << " n=" << s.processCount;
}
