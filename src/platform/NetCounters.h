#pragma once

#include <QMap>
#include <QString>
#include <QtGlobal>
#include <optional>

// Bytes through the Mac's own network ports. On macOS: getifaddrs, the link-level entries of
// the "en" interfaces (Ethernet and Wi-Fi), their 32-bit input and output byte counters.
class NetCounters {
public:
    struct Totals {
        quint64 rx = 0;
        quint64 tx = 0;
        bool operator==(const Totals&) const = default;
    };
    // Received and transmitted bytes by interface name.
    using Ports = QMap<QString, Totals>;

    virtual ~NetCounters() = default;

    // Each port's counters; nothing when the interface list cannot be had.
    virtual std::optional<Ports> counters() const = 0;
};
