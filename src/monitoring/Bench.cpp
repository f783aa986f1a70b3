#include "monitoring/Bench.h"

#include "core/FileOps.h"
#include "core/Log.h"
#include "platform/PlatformFacts.h"
#include "platform/SignalStack.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <new>
#include <signal.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

volatile double BenchSink::value = 0.0;

void BenchSink::add(double amount) {
    value = value + amount;
}

namespace {

// Compiler barriers. The clock reads are calls the optimiser cannot see into, and these
// pin the work between them: nothing may be moved across, nor its result left unused.
inline void clobber() {
    asm volatile("" ::: "memory");
}
// The value may have been read and changed here, so work using it starts after this point
// and work producing it ends before it.
inline void opaque(double& value) {
    asm volatile("" : "+m"(value) : : "memory");
}
// Memory behind the pointer may be read or written here.
inline void escape(const void* pointer) {
    asm volatile("" : : "r"(pointer) : "memory");
}

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using Block = std::unique_ptr<unsigned char, FreeDeleter>;

// `bytes` of zeros, every page written before any timed section (a malloc followed by a zero
// fill could otherwise be folded into calloc, leaving the page faults to the first timed use).
Block zeroedBlock(size_t bytes) {
    Block block(static_cast<unsigned char*>(std::malloc(bytes)));
    if (!block) return block;
    escape(block.get());
    std::memset(block.get(), 0, bytes);
    escape(block.get());
    return block;
}

double elapsedSeconds(const Bench::Span& span) {
    return double(span.after - span.before) / 1'000'000'000.0;
}

const QString kScratchPrefix = QStringLiteral("zenlar-bench-");

QString scratchFolder() {
    // QDir::tempPath() is empty when TMPDIR names a folder that does not exist; the scratch file
    // then stays where TMPDIR points (and fails there) instead of landing in "/".
    QString folder = QDir::tempPath();
    if (folder.isEmpty()) folder = QDir::cleanPath(qEnvironmentVariable("TMPDIR"));
    if (folder.isEmpty()) folder = QStringLiteral("/tmp");
    return folder;
}

const char* const kDiskFailure = "Disk benchmark: %1 failed: %2: %3";

void diskFailure(const QString& step, const QByteArray& path, const QString& reason) {
    Log::error(QString::fromLatin1(kDiskFailure).arg(step, QFile::decodeName(path), reason));
}

// Writes all of `size` bytes; false on any error, with errno set (EIO for no progress).
bool writeAll(int fd, const unsigned char* data, size_t size, size_t& written) {
    written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, size - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        written += size_t(n);
    }
    return true;
}

// Reads to the end into `buffer` (of `size` bytes); the count is size + 1 for a longer file.
qint64 readToEnd(int fd, unsigned char* buffer, size_t size) {
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, buffer + got, size - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) return qint64(got);
        got += size_t(n);
    }
    unsigned char extra = 0;
    for (;;) {
        const ssize_t n = ::read(fd, &extra, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        return qint64(got) + (n > 0 ? 1 : 0);
    }
}

} // namespace

namespace Bench {

double score(double work, double scale, std::initializer_list<Span> sections, bool succeeded) {
    if (!succeeded) return 0.0;
    double seconds = 0.0;
    for (const Span& span : sections)
        seconds += elapsedSeconds(span);
    if (!(seconds > 0.0)) return 0.0;
    return work / seconds / scale;
}

double squareRootChain(double x, qint64 iterations) {
    double acc = 0.0;
    for (qint64 i = 1; i <= iterations; ++i) {
        x = std::sqrt(x + double(i));
        acc += std::fmod(x, 7.0);
    }
    return acc;
}

quint64 now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return quint64(ts.tv_sec) * 1'000'000'000ull + quint64(ts.tv_nsec);
}

QString scratchPath() {
    return scratchFolder() + QLatin1Char('/') + kScratchPrefix +
           QString::number(QCoreApplication::applicationPid()) + QStringLiteral(".bin");
}

void removeStaleScratchFiles() {
    const QString folder = scratchFolder();
    const qint64 self = QCoreApplication::applicationPid();
    for (const QString& name : FileOps::entryNames(folder)) {
        // "zenlar-bench-<pid>.bin", and what its write leaves beside it (".bin.XXXXXX").
        if (!name.startsWith(kScratchPrefix)) continue;
        const QStringView rest = QStringView(name).mid(kScratchPrefix.size());
        const qsizetype digits = rest.indexOf(u".bin");
        bool number = digits > 0;
        for (qsizetype i = 0; number && i < digits; ++i)
            number = rest[i] >= u'0' && rest[i] <= u'9';
        if (!number) continue;
        bool ok = false;
        const qint64 pid = rest.left(digits).toLongLong(&ok);
        if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max() || pid == self) continue;
        // Running, or another user's process: its file may be in use.
        if (::kill(pid_t(pid), 0) == 0 || errno == EPERM) continue;
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + name);
        struct stat info {};
        if (::lstat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
            continue;
        ::unlink(path.constData());
    }
}

double singleCore() {
    const quint64 before = now();
    double x = 1.0;
    opaque(x);
    double acc = squareRootChain(x, kSingleCoreIterations);
    opaque(acc);
    const quint64 after = now();
    BenchSink::add(acc);
    return score(double(kSingleCoreIterations), 1'000'000.0, {{before, after}});
}

double multiCore() {
    const int n = std::max(1, PlatformFacts::current().activeProcessorCount());
    const qint64 total = qint64(n) * kWorkerIterations;
    std::unique_ptr<double[]> accs(new (std::nothrow) double[size_t(n)]());
    if (!accs) return 0.0;

    // Threads of our own, all made before the clock starts and released at once: a shared
    // pool may be busy with long commands, and a worker waiting for a free thread there would
    // sit inside the timed section.
    enum : int { waiting, go, abandoned };
    std::atomic<int> gate{waiting};
    std::vector<std::thread> workers;
    const auto release = [&](int how) {
        gate.store(how, std::memory_order_release);
        gate.notify_all();
        for (std::thread& worker : workers)
            worker.join();
    };
    try {
        workers.reserve(size_t(n));
        for (int k = 0; k < n; ++k) {
            workers.emplace_back([&gate, &accs, k] {
                SignalStack::ensureForThisThread();
                gate.wait(waiting, std::memory_order_acquire);
                if (gate.load(std::memory_order_acquire) != go) return;
                double x = double(k) + 1.0;
                opaque(x);
                double acc = squareRootChain(x, kWorkerIterations);
                opaque(acc);
                accs[size_t(k)] = acc;
            });
        }
    } catch (const std::exception&) {
        release(abandoned);
        return 0.0;
    }

    const quint64 before = now();
    clobber();
    release(go);
    clobber();
    const quint64 after = now();

    double sum = 0.0;
    for (int k = 0; k < n; ++k)
        sum += accs[size_t(k)];
    BenchSink::add(sum);
    return score(double(total), 1'000'000.0, {{before, after}});
}

double memoryBandwidth() {
    constexpr size_t words = size_t(kMemoryBytes) / sizeof(quint64);
    Block source(static_cast<unsigned char*>(std::malloc(size_t(kMemoryBytes))));
    if (!source) return 0.0;
    Block destination = zeroedBlock(size_t(kMemoryBytes));
    if (!destination) return 0.0;
    std::fill_n(reinterpret_cast<quint64*>(source.get()), words, kMemoryWord);
    escape(source.get());

    const quint64 before = now();
    clobber();
    std::memcpy(destination.get(), source.get(), size_t(kMemoryBytes));
    escape(destination.get());
    const quint64 after = now();

    qint64 first = 0;
    std::memcpy(&first, destination.get(), sizeof first);
    BenchSink::add(double(first));
    return score(1536.0, 1.0, {{before, after}});
}

double disk() {
    const QByteArray scratch = QFile::encodeName(scratchPath());
    QByteArray temporary = scratch + ".XXXXXX";
    bool temporaryExists = false;
    const auto removeFiles = qScopeGuard([&] {
        if (temporaryExists) ::unlink(temporary.constData());
        ::unlink(scratch.constData());
    });

    Block buffer = zeroedBlock(size_t(kDiskBytes));
    if (!buffer) return 0.0;

    // The write: a new file beside the scratch name, moved over it. No sync: the score is of
    // writing and reading, not of flushing to the device.
    bool wrote = false;
    const quint64 writeBefore = now();
    const int out = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (out < 0) {
        diskFailure(QStringLiteral("creating the temporary file"), temporary, qt_error_string(errno));
    } else {
        temporaryExists = true;
        size_t written = 0;
        const bool all = writeAll(out, buffer.get(), size_t(kDiskBytes), written);
        const int writeError = errno;
        const bool closed = ::close(out) == 0;
        if (!all) {
            diskFailure(QStringLiteral("writing the temporary file"), temporary,
                        qt_error_string(writeError) + QStringLiteral(" after ") + QString::number(written) +
                            QStringLiteral(" of ") + QString::number(kDiskBytes) + QStringLiteral(" bytes"));
        } else if (!closed) {
            diskFailure(QStringLiteral("writing the temporary file"), temporary, qt_error_string(errno));
        } else if (::rename(temporary.constData(), scratch.constData()) != 0) {
            diskFailure(QStringLiteral("renaming the temporary file over the scratch file"), scratch,
                        qt_error_string(errno));
        } else {
            temporaryExists = false;
            wrote = true;
        }
    }
    clobber();
    const quint64 writeAfter = now();
    if (!wrote) return 0.0;

    qint64 got = -1;
    int readError = 0;
    const quint64 readBefore = now();
    const int in = ::open(scratch.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in >= 0) {
        got = readToEnd(in, buffer.get(), size_t(kDiskBytes));
        if (got < 0) readError = errno;
        ::close(in);
    } else {
        readError = errno;
    }
    escape(buffer.get());
    const quint64 readAfter = now();

    if (got != kDiskBytes) {
        const QString expected = QString::number(kDiskBytes) + QStringLiteral(" bytes");
        const QString reason = got < 0            ? qt_error_string(readError)
                               : got > kDiskBytes ? QStringLiteral("more than ") + expected
                                                  : QStringLiteral("read ") + QString::number(got) +
                                                        QStringLiteral(" of ") + expected;
        diskFailure(QStringLiteral("reading the scratch file back"), scratch, reason);
        return 0.0;
    }
    BenchSink::add(double(got));
    return score(256.0, 1.0, {{writeBefore, writeAfter}, {readBefore, readAfter}});
}

} // namespace Bench
