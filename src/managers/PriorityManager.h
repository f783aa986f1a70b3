#pragma once
// Process priorities of the latency-sensitive catalog targets and their login agents.

#include <QStringList>

class PriorityManager {
public:
    // The emergency revert script's priority section, ten lines without line ends: every
    // catalog target back to nice 0, then every priority login agent removed (current and
    // former product names). Reads no state.
    static QStringList revertScriptLines();
};
