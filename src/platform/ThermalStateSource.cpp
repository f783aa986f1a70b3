#include "platform/ThermalStateSource.h"

#include "platform/ThermalStateSourceLinux.h"

#include <atomic>

namespace {
std::atomic<const ThermalStateSource*> installed{nullptr};
}

const ThermalStateSource& ThermalStateSource::current() {
    // Made on first use and kept for the process; its poller ends with it.
    static ThermalStateSourceLinux machine(ThermalStateSourceLinux::Options{.poll = true});
    const ThermalStateSource* source = installed.load(std::memory_order_acquire);
    return source ? *source : machine;
}

void ThermalStateSource::setCurrent(const ThermalStateSource* source) {
    installed.store(source, std::memory_order_release);
}
