/*
 * Turns activation into an atomic count that can be read back.
 */
#pragma once

#include "platform/AppActivator.h"

#include <atomic>

// Counts the calls.
class AppActivatorFake : public AppActivator {
public:
    void activate() override { ++calls; }
    std::atomic<int> calls{0};
};
