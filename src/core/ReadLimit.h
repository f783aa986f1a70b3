#pragma once

#include <chrono>

// The limit of a command that only reads the system's state (a tweak's status, the SIP status):
// one hung tool must not keep everything that waits on it unfinished. A header of its own so
// that what needs the number does not recompile with the command runner.
inline constexpr std::chrono::seconds kReadTimeLimit{20};

// The limit of a command that changes the system (an apply, a launchctl load, a renice): a
// change may take a while, yet one that never ends must not hold its worker for good.
inline constexpr std::chrono::minutes kChangeTimeLimit{5};

// The limit of a command behind the administrator password prompt, where a person has to
// read and answer the dialog first.
inline constexpr std::chrono::minutes kPromptTimeLimit{10};
