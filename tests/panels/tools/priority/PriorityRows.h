/*
 * Builds a PriorityProcess from a few values, reusing the name as the command and defaulting to no
 * load and no target.
 */
#pragma once
// Listed processes for the priority panel's tests.

#include "managers/PriorityManager.h"

inline PriorityProcess listedProcess(qint32 pid, const QString& name, qint64 nice, double cpu = 0,
                                     std::optional<QString> targetID = std::nullopt) {
    PriorityProcess p;
    p.id = pid;
    p.name = name;
    p.command = name;
    p.nice = nice;
    p.cpu = cpu;
    p.targetID = targetID;
    return p;
}
