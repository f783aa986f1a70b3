#pragma once

#include "platform/NetCounters.h"

// Byte counters a test sets by hand: `ports` when set, else `sums` as the one port "en0".
class NetCountersFake : public NetCounters {
public:
    std::optional<Totals> sums = Totals{};
    std::optional<Ports> ports;

    std::optional<Ports> counters() const override {
        if (ports) return ports;
        if (!sums) return std::nullopt;
        return Ports{{QStringLiteral("en0"), *sums}};
    }
};
