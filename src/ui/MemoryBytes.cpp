#include "ui/MemoryBytes.h"

#include "core/NumberFormat.h"

#include <array>

QString memoryBytes(quint64 bytes) {
    if (bytes < 1024) return QString::number(bytes) + QStringLiteral(" bytes");
    static const std::array<QString, 4> units{QStringLiteral("KB"), QStringLiteral("MB"),
                                              QStringLiteral("GB"), QStringLiteral("TB")};
    double value = double(bytes) / 1024.0;
    size_t unit = 0;
    QString text = formatFixed(value, 1);
    // A value that rounds up to 1024 reads as one of the next unit ("1 MB", not "1024 KB").
    while (unit + 1 < units.size() && (value >= 1024.0 || text == QStringLiteral("1024.0"))) {
        value /= 1024.0;
        ++unit;
        text = formatFixed(value, 1);
    }
    if (text.endsWith(QStringLiteral(".0"))) text.chop(2);
    return text + u' ' + units[unit];
}
