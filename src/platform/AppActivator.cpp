/*
 * Keeps one process-wide activator, and answers with an object that does nothing while none is
 * set.
 */
#include "platform/AppActivator.h"

#include <atomic>

namespace {

// No window system: nothing to bring forward.
class NoActivator : public AppActivator {
public:
    void activate() override {}
};

// Not owned: replacing it deletes nothing, so an installed activator must outlive its use.
std::atomic<AppActivator*> installed{nullptr};

} // namespace

AppActivator& AppActivator::current() {
    static NoActivator none;
    AppActivator* activator = installed.load(std::memory_order_acquire);
    return activator ? *activator : none;
}

void AppActivator::setCurrent(AppActivator* activator) {
    installed.store(activator, std::memory_order_release);
}
