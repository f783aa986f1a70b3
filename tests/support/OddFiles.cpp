/*
 * Makes the awkward inputs a file reader must cope with, and times a reader that may hang on one.
 * The file kinds are laid on disk, while damaged and re-encoded contents come back as bytes for
 * the caller to write. Laying reports trouble as a fatal gtest failure, which ends only that call,
 * so the calling test runs on.
 */
#include "support/OddFiles.h"

#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace odd {

const char* name(Kind kind) {
    static const char* const names[] = {"fifo", "link to /dev/zero", "oversize"};
    // Indexed by the enumerator's value, so the texts must keep the order of Kind.
    return names[int(kind)];
}

void lay(Kind kind, const QString& path, const QByteArray& head, const QByteArray& tail) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray native = QFile::encodeName(path);
    switch (kind) {
    case Kind::fifo:
        ASSERT_EQ(::mkfifo(native.constData(), 0600), 0) << native.constData();
        return;
    case Kind::device:
        ASSERT_EQ(::symlink("/dev/zero", native.constData()), 0) << native.constData();
        return;
    case Kind::oversize: {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << native.constData();
        // The padding makes up whatever head and tail leave, so the total is one byte over the
        // limit whatever their lengths.
        const qint64 padding = RegularFile::kLimit + 1 - head.size() - tail.size();
        ASSERT_EQ(file.write(head + QByteArray(padding, ' ') + tail), RegularFile::kLimit + 1);
        return;
    }
    }
}

QByteArray damaged() {
    QByteArray bytes(4000, '\0');
    // The fixed seed gives the same bytes on each run. The fill goes by 32-bit words, 4000 / 4 =
    // 1000 of them, so the size must stay a multiple of 4.
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return bytes;
}

const char* name(Encoding encoding) {
    static const char* const names[] = {"UTF-8 with its mark", "UTF-16LE", "UTF-16BE"};
    return names[int(encoding)];
}

QByteArray encoded(const QString& text, Encoding encoding) {
    if (encoding == Encoding::utf8WithMark) return "\xef\xbb\xbf" + text.toUtf8();
    QString declared = text;
    declared.replace(QStringLiteral("encoding=\"UTF-8\""), QStringLiteral("encoding=\"UTF-16\""));
    const bool little = encoding == Encoding::utf16LittleEndian;
    QByteArray out = little ? QByteArray("\xff\xfe") : QByteArray("\xfe\xff");
    for (const QChar c : std::as_const(declared)) {
        // Each UTF-16 unit is split by hand, whatever the host's byte order: "A" (0x0041) becomes
        // 41 00 in little endian and 00 41 in big endian.
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xff);
        out.append(little ? low : high).append(little ? high : low);
    }
    return out;
}

bool returnsUnaided(const QString& fifo, const std::function<void()>& read) {
    std::packaged_task<void()> task(read);
    std::future<void> done = task.get_future();
    std::thread reader(std::move(task));
    // The verdict is taken before the loop below helps the reader, so a rescued read still counts
    // as blocked.
    const bool unaided = done.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    // Repeated because a reader may open the FIFO again after one rescue, or may not have it open
    // at the moment of a try.
    while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        struct stat info {};
        const QByteArray native = QFile::encodeName(fifo);
        if (::stat(native.constData(), &info) != 0 || !S_ISFIFO(info.st_mode)) continue;
        // Without O_NONBLOCK this open would itself block while nobody reads; with it, it fails
        // and the loop tries again. Closing the only writer gives the reader its end of file.
        const int writer = ::open(native.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0) ::close(writer);
    }
    reader.join();
    return unaided;
}

} // namespace odd
