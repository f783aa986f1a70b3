#include "platform/FontWarmup.h"

#include "platform/SignalStack.h"

#include <fontconfig/fontconfig.h>

#include <future>
#include <mutex>
#include <vector>

namespace {
std::once_flag g_started;
std::shared_future<void> g_loaded;
std::vector<std::future<void>> g_steps; // only the main thread touches it
} // namespace

void FontWarmup::start() {
    std::call_once(g_started, [] {
        g_loaded = std::async(std::launch::async, [] {
                       SignalStack::ensureForThisThread();
                       FcInit();
                   }).share();
    });
}

void FontWarmup::then(std::function<void()> step) {
    start();
    g_steps.push_back(std::async(std::launch::async, [loaded = g_loaded, step = std::move(step)] {
        SignalStack::ensureForThisThread();
        loaded.wait();
        step();
    }));
}

void FontWarmup::wait() {
    // Only the main thread calls these, so the future is not read while start() writes it.
    if (g_loaded.valid()) g_loaded.wait();
    for (std::future<void>& step : g_steps)
        step.wait();
    g_steps.clear();
}
