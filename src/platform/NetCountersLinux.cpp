/*
 * Collects received and transmitted byte counts from sysfs, keyed by interface name, for ports
 * backed by a device.
 */
#include "platform/NetCountersLinux.h"

#include "platform/SysfsRead.h"

#include <QDir>

NetCountersLinux::NetCountersLinux(const QString& root)
    : m_base(QDir(root).filePath(QStringLiteral("sys/class/net"))) {}

std::optional<NetCounters::Ports> NetCountersLinux::counters() const {
    const QString& base = m_base;
    bool listed = false;
    const QStringList names = SysfsRead::entries(base, &listed);
    // A directory that cannot be listed is a failure, whereas a listed one without usable ports
    // gives an empty map.
    if (!listed) return std::nullopt;
    Ports ports;
    for (const QString& port : names) {
        const QString path = base + QLatin1Char('/') + port;
        // Physical ports have a device behind them; lo, bridges and veths do not.
        if (!SysfsRead::present(path + QStringLiteral("/device"))) continue;
        const auto rx = SysfsRead::number(path + QStringLiteral("/statistics/rx_bytes"));
        const auto tx = SysfsRead::number(path + QStringLiteral("/statistics/tx_bytes"));
        // One unreadable counter drops the port, so a failure is not mistaken for zero traffic.
        if (!rx || !tx) continue;
        ports.insert(port, Totals{*rx, *tx});
    }
    return ports;
}
