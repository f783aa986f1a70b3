#include "core/Log.h"

#include "core/Graphemes.h"
#include "platform/SignalStack.h"
#include "platform/SystemLogSink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cxxabi.h>
#include <deque>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/time.h>
#include <thread>
#include <typeinfo>
#include <unistd.h>

namespace {

constexpr char crashText[] = "\n*** zenlar: fatal signal — aborting (see crash report) ***\n";
constexpr size_t crashTextSize = sizeof crashText - 1;

// Read by the signal handler: set before any handler is installed.
std::atomic<int> crashFd{-1};

// The serial writer: one thread appends the lines in the order they were handed over.
class Writer {
public:
    Writer()
        : m_path(QDir::homePath() + QStringLiteral("/Library/Logs/zenlar/zenlar.log")), m_owner(::getpid()) {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        std::thread(&Writer::loop, this).detach();
        // A normal exit still writes what was handed over (the quit line among it).
        std::atexit([] { instance().flushAtExit(); });
    }

    static Writer& instance() {
        // Made once and never released: the writer thread outlives every static.
        static Writer* const writer = new Writer;
        return *writer;
    }

    const QString& path() const { return m_path; }

    void ensureOpen() {
        std::call_once(m_opened, [this] {
            const QByteArray native = QFile::encodeName(m_path);
            m_fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
            crashFd.store(m_fd);
        });
    }

    void submit(QByteArray line) {
        {
            std::lock_guard lock(m_queueMutex);
            m_pending.push_back(std::move(line));
            ++m_submitted;
        }
        m_wake.notify_one();
    }

    void flush() {
        std::unique_lock lock(m_queueMutex);
        const quint64 target = m_submitted;
        m_done.wait(lock, [&] { return m_written >= target; });
    }

    // Writes everything queued, then `lines`, on the calling thread, before returning.
    void writeNow(const QList<QByteArray>& lines) {
        std::lock_guard writing(m_writeMutex);
        writePending(lines);
    }

private:
    void loop() {
        ::pthread_setname_np(::pthread_self(), "app.zenlar.log");
        SignalStack::ensureForThisThread();
        for (;;) {
            {
                std::unique_lock lock(m_queueMutex);
                m_wake.wait(lock, [&] { return !m_pending.empty(); });
            }
            // The write lock is taken before the batch is picked, so a synchronous writer
            // never gets ahead of lines that were handed over before its own.
            std::lock_guard writing(m_writeMutex);
            writePending({});
        }
    }

    // Writes the queued lines, then `extra`; the caller holds the write lock.
    void writePending(const QList<QByteArray>& extra) {
        std::deque<QByteArray> batch;
        {
            std::lock_guard lock(m_queueMutex);
            batch.swap(m_pending);
        }
        ensureOpen();
        for (const QByteArray& line : batch)
            writeLine(line);
        for (const QByteArray& line : extra)
            writeLine(line);
        {
            std::lock_guard lock(m_queueMutex);
            m_written += batch.size();
        }
        m_done.notify_all();
    }

    void writeLine(const QByteArray& line) {
        // One write per line: lines of an append-mode file never interleave. A log that cannot
        // be written is not worth failing over, but after a short write (a full disk) the file
        // ends inside the cut line, and the next one starts on a line of its own.
        if (m_fd < 0) return;
        const QByteArray bytes = m_cut ? '\n' + line : line;
        const ssize_t written = ::write(m_fd, bytes.constData(), size_t(bytes.size()));
        if (written > 0) m_cut = bytes.at(written - 1) != '\n';
    }

    void flushAtExit() {
        // A forked child has no writer thread to wait for.
        if (::getpid() == m_owner) flush();
    }

    const QString m_path;
    const pid_t m_owner;
    std::once_flag m_opened;
    int m_fd = -1;
    bool m_cut = false; // the file ends inside a line; under the write lock
    std::mutex m_queueMutex;
    std::mutex m_writeMutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<QByteArray> m_pending;
    quint64 m_submitted = 0;
    quint64 m_written = 0;
};

// Characters a viewer shows as something else, or not at all: controls, line and paragraph
// separators, format characters (direction marks, zero-width and tag characters among them) and
// every space but the blank, which would pass for one.
bool disguised(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    case QChar::Separator_Space:
        return c != U' ';
    default:
        return false;
    }
}

// A name from the system (a process, a job) can neither repaint a terminal that shows the log
// nor forge a field: such characters become \u{XXXX}, judged by code point so that one beyond
// the 16-bit range is one escape, and the two characters that would start such an escape or end
// a quoted value are escaped themselves.
QString escapeAuditText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const char32_t u = pair ? QChar::surrogateToUcs4(c, text.at(i + 1)) : c.unicode();
        if (u == U'\\') {
            out += QStringLiteral("\\\\");
        } else if (u == U'"') {
            out += QStringLiteral("\\\"");
        } else if (disguised(u)) {
            out += QStringLiteral("\\u{") +
                   QStringLiteral("%1").arg(uint(u), 4, 16, QLatin1Char('0')).toUpper() + QLatin1Char('}');
        } else {
            out += c;
            if (pair) out += text.at(i + 1);
        }
        if (pair) ++i;
    }
    return out;
}

QByteArray fileLine(const QString& timestamp, const QString& level, const QString& message) {
    return (timestamp + QStringLiteral(" [") + level + QStringLiteral("] ") + message + QLatin1Char('\n'))
        .toUtf8();
}

void onFatalSignal(int signal) {
    // Only async-signal-safe calls here: the bytes and the descriptor were made beforehand.
    const int fd = crashFd.load();
    if (fd >= 0 && ::write(fd, crashText, crashTextSize) < 0) {
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

QString demangled(const char* name) {
    int status = 0;
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    QString text = QString::fromUtf8(status == 0 && readable ? readable : name);
    std::free(readable);
    return text;
}

QString callStack() {
    void* frames[128];
    const int count = ::backtrace(frames, 128);
    char** symbols = ::backtrace_symbols(frames, count);
    QStringList parts;
    for (int i = 0; symbols && i < count; ++i)
        parts << QString::fromLocal8Bit(symbols[i]);
    std::free(symbols);
    return parts.join(QStringLiteral(" | "));
}

[[noreturn]] void onTerminate() {
    QString name = QStringLiteral("unknown");
    QString reason;
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            name = demangled(typeid(e).name());
            reason = QString::fromUtf8(e.what());
        } catch (...) {
            if (const std::type_info* type = abi::__cxa_current_exception_type())
                name = demangled(type->name());
        }
    }
    const QString level = QStringLiteral("CRASH");
    const QString first = QStringLiteral("uncaught ") + name + QStringLiteral(": ") + reason;
    const QString second = callStack();
    SystemLogSink::current().write(QStringLiteral("app"), level + QLatin1Char(' ') + first);
    SystemLogSink::current().write(QStringLiteral("app"), level + QLatin1Char(' ') + second);
    // The process ends right after this: queued lines would be lost, so write them here.
    const QString when = Log::timestamp();
    Writer::instance().writeNow({fileLine(when, level, first), fileLine(when, level, second)});
    std::abort();
}

} // namespace

void Log::info(const QString& message) {
    emitLine(QStringLiteral("INFO"), message);
}

void Log::error(const QString& message) {
    emitLine(QStringLiteral("ERROR"), message);
}

void Log::emitLine(const QString& level, const QString& message) {
    SystemLogSink::current().write(QStringLiteral("app"), level + QLatin1Char(' ') + message);
    const QString when = timestamp();
    Writer::instance().submit(fileLine(when, level, message));
}

void Log::audit(const QString& event, const QMap<QString, QString>& fields, std::optional<Outcome> result) {
    const QString line = auditLine(event, fields, result);
    SystemLogSink::current().write(QStringLiteral("audit"), QStringLiteral("CHANGE ") + line);
    const QString when = timestamp();
    Writer::instance().submit(fileLine(when, QStringLiteral("CHANGE"), line));
}

QString Log::outcomeWord(Outcome outcome) {
    switch (outcome) {
    case Outcome::ok:
        return QStringLiteral("ok");
    case Outcome::failed:
        return QStringLiteral("failed");
    case Outcome::cancelled:
        return QStringLiteral("cancelled");
    case Outcome::skipped:
        return QStringLiteral("skipped");
    }
    return {};
}

QString Log::cleanAuditValue(const QString& value) {
    QString v = value;
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    v.replace(QLatin1Char('='), QLatin1Char('-'));
    qsizetype start = 0;
    qsizetype end = v.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(v.at(start)))
        ++start;
    while (end > start && blank(v.at(end - 1)))
        --end;
    v = v.mid(start, end - start);
    // The cut counts what the value says, not the escapes that stand for it.
    if (graphemeCount(v) > 120) v = graphemePrefix(v, 120) + QStringLiteral("…");
    v = escapeAuditText(v);
    if (v.contains(QLatin1Char(' '))) return QLatin1Char('"') + v + QLatin1Char('"');
    if (v.isEmpty()) return QStringLiteral("-");
    return v;
}

QString Log::auditLine(const QString& event, const QMap<QString, QString>& fields,
                       std::optional<Outcome> result) {
    QStringList parts{QStringLiteral("event=") + event};
    // QMap iterates in ascending key order.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        parts << it.key() + QLatin1Char('=') + cleanAuditValue(it.value());
    if (result) parts << QStringLiteral("result=") + outcomeWord(*result);
    return parts.join(QLatin1Char(' '));
}

QString Log::launchLine(const QString& version, qint64 pid) {
    return QStringLiteral("——— zenlar launched (v") + (version.isEmpty() ? QStringLiteral("?") : version) +
           QStringLiteral(") pid ") + QString::number(pid) + QStringLiteral(" ———");
}

QString Log::timestamp() {
    struct timeval now {};
    ::gettimeofday(&now, nullptr);
    struct tm local {};
    const time_t seconds = now.tv_sec;
    ::localtime_r(&seconds, &local);
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900, local.tm_mon + 1,
                             local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                             int(now.tv_usec / 1000));
}

const QByteArray& Log::crashLine() {
    static const QByteArray bytes = QByteArray::fromRawData(crashText, qsizetype(crashTextSize));
    return bytes;
}

QString Log::filePath() {
    return Writer::instance().path();
}

void Log::flush() {
    Writer::instance().flush();
}

void Log::installCrashHandlers() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        Writer::instance().ensureOpen();
        info(launchLine(QCoreApplication::applicationVersion(), ::getpid()));
        std::set_terminate(onTerminate);
        // A stack overflow leaves the handler no room on the stack that overflowed: it runs on
        // a stack of its own, which each thread of the system's work makes for itself.
        SignalStack::ensureForThisThread();
        for (int signal : {SIGILL, SIGABRT, SIGSEGV, SIGBUS, SIGTRAP, SIGFPE}) {
            struct sigaction action {};
            action.sa_handler = onFatalSignal;
            action.sa_flags = SA_ONSTACK;
            sigemptyset(&action.sa_mask);
            ::sigaction(signal, &action, nullptr);
        }
        if (QCoreApplication* app = QCoreApplication::instance()) {
            QObject::connect(
                app, &QCoreApplication::aboutToQuit, app,
                [] {
                    info(QStringLiteral("app willTerminate (clean)"));
                    flush();
                },
                Qt::DirectConnection);
        }
    });
}
