#pragma once

#include <chrono>

// The limit of a command that only reads the system's state (a tweak's status, the SIP status):
// one hung tool must not keep everything that waits on it unfinished. A header of its own so
// that what needs the number does not recompile with the command runner.
inline constexpr std::chrono::seconds kReadTimeLimit{20};
