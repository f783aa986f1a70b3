#pragma once

#include "platform/NetCounters.h"

// Byte sums a test sets by hand.
class NetCountersFake : public NetCounters {
public:
    std::optional<Totals> sums = Totals{};

    std::optional<Totals> totals() const override { return sums; }
};
