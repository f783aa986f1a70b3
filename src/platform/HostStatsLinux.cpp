/*
 * Derives CPU ticks and used memory from two proc files. Each query parses its own file and gives
 * up as soon as a needed field is missing or malformed, so a caller gets a complete result or
 * nothing.
 */
#include "platform/HostStatsLinux.h"

#include "platform/SysfsRead.h"

#include <QDir>

HostStatsLinux::HostStatsLinux(const QString& root)
    : m_stat(QDir(root).filePath(QStringLiteral("proc/stat"))),
      m_meminfo(QDir(root).filePath(QStringLiteral("proc/meminfo"))) {}

std::optional<HostStats::CpuTicks> HostStatsLinux::cpuTicks() const {
    const auto text = SysfsRead::file(m_stat, qint64{64} * 1024);
    if (!text) return std::nullopt;
    const qsizetype end = text->indexOf('\n');
    // The summary line comes first; a file without it (or cut off inside it) reads as failed.
    if (end < 0) return std::nullopt;
    const QList<QByteArray> words = text->left(end).simplified().split(' ');
    if (words.isEmpty() || words.first() != "cpu") return std::nullopt;
    // user nice system idle [iowait irq softirq steal guest guest_nice]
    quint64 f[8] = {};
    // The name takes one word. Four numbers are the minimum; later ones that are absent stay 0 in
    // f.
    const qsizetype count = std::min<qsizetype>(words.size() - 1, 8);
    if (count < 4) return std::nullopt;
    // Runs past the eight used fields, so a malformed guest value fails the reading too.
    for (qsizetype i = 0; i < words.size() - 1; ++i) {
        const auto n = SysfsRead::parseUnsigned(words[i + 1]);
        if (!n) return std::nullopt;
        if (i < 8) f[i] = *n;
    }
    CpuTicks t;
    t.user = f[0];
    t.nice = f[1];
    // For "cpu 10 2 5 80 3 1 1 0", system is 5 + 1 + 1 + 0 = 7 and idle is 80 + 3 = 83.
    t.system = f[2] + f[5] + f[6] + f[7];
    t.idle = f[3] + f[4];
    return t;
}

std::optional<quint64> HostStatsLinux::usedMemory() const {
    const auto text = SysfsRead::file(m_meminfo, qint64{64} * 1024);
    if (!text) return std::nullopt;
    std::optional<quint64> total, available;
    for (const QByteArray& line : text->split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0) continue;
        const QByteArray key = line.left(colon);
        std::optional<quint64>* slot = key == "MemTotal"       ? &total
                                       : key == "MemAvailable" ? &available
                                                               : nullptr;
        if (!slot) continue;
        QByteArray rest = line.mid(colon + 1).trimmed();
        if (!rest.endsWith(" kB")) return std::nullopt;
        const auto n = SysfsRead::parseUnsigned(rest.chopped(3).trimmed());
        // The bound keeps the multiplication by 1024 from wrapping around.
        if (!n || *n > std::numeric_limits<quint64>::max() / 1024) return std::nullopt;
        *slot = *n * 1024;
    }
    // The subtraction is unsigned and would wrap if available exceeded total. With 16000 kB total
    // and 6000 kB available the result is 10240000 bytes.
    if (!total || !available || *available > *total) return std::nullopt;
    return *total - *available;
}
