#pragma once
// Files that are no regular file of a readable size, for the readers that must refuse them.

#include <QByteArray>
#include <QString>
#include <functional>

namespace odd {

enum class Kind { fifo, device, oversize };
inline constexpr Kind kKinds[] = {Kind::fifo, Kind::device, Kind::oversize};
const char* name(Kind kind);

// Lays at `path` (its folder made): a FIFO nobody writes to, a link to /dev/zero, or a regular
// file one byte past the read limit made of `head`, spaces and `tail`, which would read well
// if its size were allowed.
void lay(Kind kind, const QString& path, const QByteArray& head = {}, const QByteArray& tail = {});

// 4,000 random bytes (always the same), as a disk fault or a bad copy leaves a file. QSettings
// finds no fault in them until it reads their keys.
QByteArray damaged();

// The forms besides plain UTF-8 that a Mac reads a text property list in.
enum class Encoding { utf8WithMark, utf16LittleEndian, utf16BigEndian };
inline constexpr Encoding kEncodings[] = {Encoding::utf8WithMark, Encoding::utf16LittleEndian,
                                          Encoding::utf16BigEndian};
const char* name(Encoding encoding);

// `text` in that form, its byte-order mark first; in UTF-16 an XML declaration of UTF-8 names
// UTF-16 instead, as such a file's does.
QByteArray encoded(const QString& text, Encoding encoding);

// Runs `read` on a thread of its own and waits for it. When it is still running after 20 s
// (blocked on the FIFO at `fifo`), a writer opens and closes the FIFO so that it ends. True
// when it returned by itself.
bool returnsUnaided(const QString& fifo, const std::function<void()>& read);

} // namespace odd
