#include "platform/PlatformFactsLinux.h"

#include <QFile>
#include <QRegularExpression>
#include <unistd.h>

namespace {

QByteArray readWhole(const char* path) {
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

} // namespace

PlatformFacts::Version PlatformFactsLinux::parseVersion(const QString& text) {
    static const QRegularExpression versionId(
        QStringLiteral(R"~(^VERSION_ID="?([0-9]+)(?:\.([0-9]+))?(?:\.([0-9]+))?)~"),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = versionId.match(text);
    if (!m.hasMatch()) return {};
    return {m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()};
}

std::optional<QByteArray> PlatformFactsLinux::cpuModelName(const QByteArray& cpuinfo) {
    for (const QByteArray& line : cpuinfo.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0) continue;
        if (line.left(colon).trimmed() != "model name") continue;
        return line.mid(colon + 1).trimmed();
    }
    return std::nullopt;
}

PlatformFacts::Version PlatformFactsLinux::osVersion() const {
    return parseVersion(QString::fromUtf8(readWhole("/etc/os-release")));
}

quint64 PlatformFactsLinux::physicalMemory() const {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return quint64(pages) * quint64(pageSize);
}

int PlatformFactsLinux::processorCount() const {
    const long n = sysconf(_SC_NPROCESSORS_CONF);
    return n > 0 ? int(n) : 1;
}

int PlatformFactsLinux::activeProcessorCount() const {
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? int(n) : 1;
}

std::optional<QByteArray> PlatformFactsLinux::sysctl(const QString& name) const {
    if (name == QLatin1String("machdep.cpu.brand_string")) return cpuModelName(readWhole("/proc/cpuinfo"));
    if (name == QLatin1String("hw.model")) {
        QFile file(QStringLiteral("/sys/class/dmi/id/product_name"));
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        QByteArray value = file.readAll();
        // sysfs ends the value with a line feed where the real control value ends with NUL.
        while (value.endsWith('\n'))
            value.chop(1);
        return value;
    }
    return std::nullopt;
}
