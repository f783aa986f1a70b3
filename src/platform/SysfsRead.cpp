/*
 * Reads small kernel files and folders with direct system calls. The readers build on one another:
 * number() parses what value() returns, and value() takes the first line of what file() reads, so
 * a failure in that chain comes out as an empty optional. No state is kept between calls.
 */
#include "platform/SysfsRead.h"

#include <QFile>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SysfsRead {

// Plain system calls: these run once a second, and the file layer's bookkeeping would cost
// more than the kernel's own work.
std::optional<QByteArray> file(const QString& path, qint64 limit) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    // Kernel files report size 0: read until the end, not by the size.
    QByteArray bytes;
    char chunk[4096];
    bool failed = false;
    while (bytes.size() < limit) {
        const ssize_t n = ::read(fd, chunk, size_t(std::min<qint64>(sizeof chunk, limit - bytes.size())));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = true;
        if (n <= 0) break;
        bytes.append(chunk, n);
    }
    ::close(fd);
    // An error part way drops the bytes already read, so a caller never takes a piece for the
    // whole. Reaching the limit is no error: the first `limit` bytes are returned.
    if (failed) return std::nullopt;
    return bytes;
}

QStringList entries(const QString& path, bool* listed) {
    QStringList names;
    DIR* dir = ::opendir(QFile::encodeName(path).constData());
    if (listed) *listed = dir != nullptr;
    if (!dir) return names;
    while (const dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        names << QFile::decodeName(e->d_name);
    }
    ::closedir(dir);
    return names;
}

bool present(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

std::optional<QByteArray> value(const QString& path) {
    const auto bytes = file(path, 4096);
    if (!bytes) return std::nullopt;
    // "42\n" gives "42", but "\n7" gives nothing: an empty first line is not skipped.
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
    // With only digits left, what can still fail is the range: 18446744073709551615 parses, and
    // one more gives nothing instead of a wrapped number.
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
