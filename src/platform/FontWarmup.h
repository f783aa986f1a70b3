#pragma once

#include <functional>

// Loads the system's font configuration on a thread of its own while the process starts, so
// that the first text the main thread lays out finds it loaded. On the Mac the system's fonts
// need no such step; on Linux it is fontconfig's configuration and caches, which Qt otherwise
// loads on the main thread at the first font it needs.
namespace FontWarmup {

// Starts the loading (once; later calls do nothing). Needs no QGuiApplication, so it can run
// before one exists, while Qt's own start-up runs on the main thread.
void start();

// Runs `step` on a thread of its own once the configuration is loaded (starting the loading if
// it has not started): font work that is safe off the main thread, such as listing the font
// database once a QGuiApplication exists.
void then(std::function<void()> step);

// Returns once what start() and then() began has ended (at once when it never started). Call it before
// the first font is used: the configuration is loaded once, by whichever thread comes first,
// and a second loader would only repeat the work.
void wait();

} // namespace FontWarmup
