#include "platform/SysfsRead.h"

#include <QFile>
#include <charconv>

namespace SysfsRead {

std::optional<QByteArray> file(const QString& path, qint64 limit) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return std::nullopt;
    // Kernel files report size 0: read until the end, not by the size.
    QByteArray bytes;
    char chunk[4096];
    while (bytes.size() < limit) {
        const qint64 n = f.read(chunk, std::min<qint64>(sizeof chunk, limit - bytes.size()));
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        bytes.append(chunk, n);
    }
    return bytes;
}

std::optional<QByteArray> value(const QString& path) {
    const auto bytes = file(path, 4096);
    if (!bytes) return std::nullopt;
    const qsizetype end = bytes->indexOf('\n');
    const QByteArray line = (end < 0 ? *bytes : bytes->left(end)).trimmed();
    if (line.isEmpty()) return std::nullopt;
    return line;
}

std::optional<quint64> parseUnsigned(QByteArrayView digits) {
    if (digits.isEmpty()) return std::nullopt;
    for (char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    quint64 n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return n;
}

std::optional<quint64> number(const QString& path) {
    const auto v = value(path);
    if (!v) return std::nullopt;
    return parseUnsigned(*v);
}

} // namespace SysfsRead
