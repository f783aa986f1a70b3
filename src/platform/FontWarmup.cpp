#include "platform/FontWarmup.h"

#include <fontconfig/fontconfig.h>

#include <future>
#include <mutex>

namespace {
std::once_flag g_started;
std::future<void> g_loaded;
} // namespace

void FontWarmup::start() {
    std::call_once(g_started, [] { g_loaded = std::async(std::launch::async, [] { FcInit(); }); });
}

void FontWarmup::wait() {
    // Only the main thread calls these, so the future is not read while start() writes it.
    if (g_loaded.valid()) g_loaded.wait();
}
