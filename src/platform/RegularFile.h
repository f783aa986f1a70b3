#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

// How every file the program takes in is read: property lists, Info.plists, the benchmark
// history. Only a regular file (links followed) of a bounded size is read.
namespace RegularFile {

// No file the program reads is larger than this.
inline constexpr qint64 kLimit = 16 << 20;

// The bytes of `path` when it is a regular file of at most `limit` bytes; nothing otherwise.
// Nothing that is not a regular file is opened, so a FIFO, a device or a socket never blocks
// or streams.
std::optional<QByteArray> read(const QString& path, qint64 limit = kLimit);

} // namespace RegularFile
