#include "platform/NetCountersLinux.h"

#include "platform/SysfsRead.h"

#include <QDir>
#include <QFileInfo>

NetCountersLinux::NetCountersLinux(QString root) : m_root(std::move(root)) {}

std::optional<NetCounters::Totals> NetCountersLinux::totals() const {
    const QString base = QDir(m_root).filePath(QStringLiteral("sys/class/net"));
    QDir dir(base);
    if (!dir.exists()) return std::nullopt;
    Totals sum;
    const QStringList ports = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& port : ports) {
        const QString path = base + QLatin1Char('/') + port;
        // Physical ports have a device behind them; lo, bridges and veths do not.
        const QFileInfo device(path + QStringLiteral("/device"));
        if (!device.exists() && !device.isSymLink()) continue;
        const auto rx = SysfsRead::number(path + QStringLiteral("/statistics/rx_bytes"));
        const auto tx = SysfsRead::number(path + QStringLiteral("/statistics/tx_bytes"));
        if (!rx || !tx) continue;
        sum.rx += *rx;
        sum.tx += *tx;
    }
    return sum;
}
