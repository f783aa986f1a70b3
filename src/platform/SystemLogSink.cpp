/*
 * Keeps one process-wide pointer to the installed log sink; while it is null, as at the start,
 * current() gives the system's.
 */
#include "platform/SystemLogSink.h"

#include "platform/SystemLogSinkLinux.h"

#include <atomic>

namespace {
std::atomic<SystemLogSink*> installed{nullptr};
}

SystemLogSink& SystemLogSink::current() {
    static SystemLogSinkLinux system;
    SystemLogSink* sink = installed.load(std::memory_order_acquire);
    return sink ? *sink : system;
}

void SystemLogSink::setCurrent(SystemLogSink* sink) {
    installed.store(sink, std::memory_order_release);
}
