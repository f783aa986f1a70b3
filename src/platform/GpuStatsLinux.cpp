/*
 * Reads the busy and memory counters of amdgpu cards from sysfs. A query lists the directory,
 * keeps the card entries in numeric order, drops those with another driver or a suspended device,
 * and turns the remaining counters into one map per card.
 */
#include "platform/GpuStatsLinux.h"

#include "platform/SysfsRead.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

GpuStatsLinux::GpuStatsLinux(const QString& root)
    : m_base(QDir(root).filePath(QStringLiteral("sys/class/drm"))) {}

std::optional<QList<std::optional<QVariantMap>>> GpuStatsLinux::accelerators() const {
    QList<std::optional<QVariantMap>> cards;
    const QString& base = m_base;
    static const QRegularExpression cardName(QStringLiteral("^card[0-9]+$"));
    QStringList names = SysfsRead::entries(base);
    // card2 before card10.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        // Length first, then text: for names with the same prefix and no leading zeros this equals
        // numeric order.
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    for (const QString& name : names) {
        // Connector entries such as card0-DP-1 fail the anchored pattern.
        if (!cardName.match(name).hasMatch()) continue;
        const QString device = base + QLatin1Char('/') + name + QStringLiteral("/device");
        const QString driver = QFileInfo(device + QStringLiteral("/driver")).symLinkTarget();
        if (QFileInfo(driver).fileName() != QLatin1String("amdgpu")) continue;
        // Reading a suspended card's counters would wake it.
        if (SysfsRead::value(device + QStringLiteral("/power/runtime_status")) == QByteArray("suspended"))
            continue;
        QVariantMap stats;
        // A counter that does not read only leaves out its key; the card still gets an entry,
        // possibly an empty map.
        if (const auto busy = SysfsRead::number(device + QStringLiteral("/gpu_busy_percent")))
            stats.insert(QStringLiteral("Device Utilization %"), qulonglong(*busy));
        if (const auto gtt = SysfsRead::number(device + QStringLiteral("/mem_info_gtt_used")))
            stats.insert(QStringLiteral("In use system memory"), qulonglong(*gtt));
        cards.append(stats);
    }
    return cards;
}
