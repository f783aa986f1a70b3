/*
 * Answers machine facts from sysconf, /etc/os-release, /proc/cpuinfo and the DMI product file. The
 * reading of files is kept apart from parseVersion and cpuModelName, which work on any text handed
 * to them. No result is stored, so each query goes back to its source.
 */
#include "platform/PlatformFactsLinux.h"

#include <QFile>
#include <unistd.h>

namespace {

QByteArray readWhole(const char* path) {
    QFile file(QString::fromLatin1(path));
    // A file that does not open looks like an empty one, which the parsers turn into version 0.0.0
    // or no model name.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

} // namespace

PlatformFacts::Version PlatformFactsLinux::parseVersion(const QString& text) {
    // The first line that starts VERSION_ID= and, after an optional quote, a number; up to
    // three dotted numbers, a missing one is 0.
    const QLatin1String key("VERSION_ID=");
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (!line.startsWith(key)) continue;
        QStringView rest = line.mid(key.size());
        if (rest.startsWith(u'"')) rest = rest.mid(1);
        // Cuts the leading digits off rest and returns them, so successive calls walk along the
        // line.
        const auto digits = [&rest] {
            qsizetype n = 0;
            while (n < rest.size() && rest[n] >= u'0' && rest[n] <= u'9')
                ++n;
            const QStringView run = rest.left(n);
            rest = rest.mid(n);
            return run;
        };
        const QStringView major = digits();
        // A value without a leading number does not end the search; a later VERSION_ID line may
        // still match.
        if (major.isEmpty()) continue;
        int parts[2] = {0, 0};
        for (int& part : parts) {
            // A dot counts only with a digit after it. "22.04" gives parts 4 and 0, so 22.4.0;
            // "12.x" stops at once and gives 12.0.0.
            if (rest.size() < 2 || rest[0] != u'.' || rest[1] < u'0' || rest[1] > u'9') break;
            rest = rest.mid(1);
            part = digits().toInt();
        }
        return {major.toInt(), parts[0], parts[1]};
    }
    return {};
}

std::optional<QByteArray> PlatformFactsLinux::cpuModelName(const QByteArray& cpuinfo) {
    for (const QByteArray& line : cpuinfo.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0) continue;
        // Trimming removes the tab that /proc/cpuinfo puts before the colon. The first matching
        // line answers for the whole machine.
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
    // sysconf returns -1 when it cannot tell, which is reported as 0 bytes. Widening both factors
    // before multiplying avoids overflow where long has 32 bits.
    if (pages <= 0 || pageSize <= 0) return 0;
    return quint64(pages) * quint64(pageSize);
}

int PlatformFactsLinux::processorCount() const {
    const long n = sysconf(_SC_NPROCESSORS_CONF);
    // Falls back to 1, so the count is never zero or negative.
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
        // Unlike readWhole(), this keeps a failed open apart from an empty file, so a missing
        // product name reads as unknown.
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        QByteArray value = file.readAll();
        // sysfs ends the value with a line feed where the real control value ends with NUL.
        while (value.endsWith('\n'))
            value.chop(1);
        return value;
    }
    return std::nullopt;
}
