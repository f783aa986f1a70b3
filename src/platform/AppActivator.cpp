#include "platform/AppActivator.h"

#include "platform/AppActivatorLinux.h"

#include <atomic>

namespace {
std::atomic<AppActivator*> installed{nullptr};
}

AppActivator& AppActivator::current() {
    static AppActivatorLinux system;
    AppActivator* activator = installed.load(std::memory_order_acquire);
    return activator ? *activator : system;
}

void AppActivator::setCurrent(AppActivator* activator) {
    installed.store(activator, std::memory_order_release);
}
