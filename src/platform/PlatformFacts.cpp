/*
 * Hands out the installed facts, or one lazily built Linux instance while the pointer is null.
 */
#include "platform/PlatformFacts.h"

#include "platform/PlatformFactsLinux.h"

#include <atomic>

namespace {
std::atomic<const PlatformFacts*> installed{nullptr};
}

const PlatformFacts& PlatformFacts::current() {
    static const PlatformFactsLinux machine;
    const PlatformFacts* facts = installed.load(std::memory_order_acquire);
    return facts ? *facts : machine;
}

void PlatformFacts::setCurrent(const PlatformFacts* facts) {
    // Pairs with the acquire in current(), so readers see the object's earlier writes.
    installed.store(facts, std::memory_order_release);
}
