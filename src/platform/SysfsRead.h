#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// Small reads of kernel files (procfs, sysfs), shared by the Linux readers.
namespace SysfsRead {

// The whole file, at most `limit` bytes; nothing when it cannot be opened or read.
std::optional<QByteArray> file(const QString& path, qint64 limit = 1 << 20);
// The first line, trimmed; nothing when the file does not read or is empty.
std::optional<QByteArray> value(const QString& path);
// The first line as an unsigned decimal number (ASCII digits only).
std::optional<quint64> number(const QString& path);
// The names in a folder (no "." or ".."), unsorted; empty when it cannot be listed.
// `listed` tells the two apart.
QStringList entries(const QString& path, bool* listed = nullptr);
// True when `path` names anything, a dangling link included.
bool present(const QString& path);
// ASCII digits only, fitting 64 bits.
std::optional<quint64> parseUnsigned(QByteArrayView digits);

} // namespace SysfsRead
