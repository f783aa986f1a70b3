// Test helpers shared by every test executable (temporary HOME, await, log capture).
#include "TestSupport.h"

#include "core/Log.h"
#include "platform/SystemLogSinkFake.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdlib>

TemporaryHome::TemporaryHome() {
    m_hadPrevious = qEnvironmentVariableIsSet("HOME");
    m_previous = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(m_dir.path()));
}

TemporaryHome::~TemporaryHome() {
    if (m_hadPrevious)
        qputenv("HOME", m_previous);
    else
        qunsetenv("HOME");
}

LogCapture::LogCapture()
    : m_sink(std::make_unique<SystemLogSinkFake>()), m_previous(&SystemLogSink::current()) {
    Log::flush();
    m_start = QFileInfo(Log::filePath()).size();
    SystemLogSink::setCurrent(m_sink.get());
}

LogCapture::~LogCapture() {
    Log::flush();
    SystemLogSink::setCurrent(m_previous);
}

QStringList LogCapture::fileLines() const {
    Log::flush();
    QFile file(Log::filePath());
    if (!file.open(QIODevice::ReadOnly)) return {};
    file.seek(m_start);
    QString text = QString::fromUtf8(file.readAll());
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    if (text.isEmpty()) return {};
    return text.split(QLatin1Char('\n'));
}

QStringList LogCapture::fileMessages() const {
    static const QRegularExpression stamp(
        QStringLiteral(R"~(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} )~"));
    QStringList out;
    for (QString line : fileLines())
        out << line.remove(stamp);
    return out;
}

QStringList LogCapture::systemEntries() const {
    QStringList out;
    for (const auto& entry : m_sink->entries())
        out << entry.text;
    return out;
}

QStringList LogCapture::systemEntries(const QString& category) const {
    QStringList out;
    for (const auto& entry : m_sink->entries())
        if (entry.category == category) out << entry.text;
    return out;
}

QStringList LogCapture::messages(const QString& level) const {
    const QString prefix = QLatin1Char('[') + level + QStringLiteral("] ");
    QStringList out;
    for (const QString& message : fileMessages())
        if (message.startsWith(prefix)) out << message.mid(prefix.size());
    return out;
}

QStringList LogCapture::auditLines() const {
    return messages(QStringLiteral("CHANGE"));
}

int processesWithArgument(const QByteArray& word) {
    int count = 0;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile cmdline(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        // A zombie's command line reads empty.
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().split('\0').contains(word)) ++count;
    }
    return count;
}

bool insideMacSim() {
    return qEnvironmentVariable("MACSIM") == QLatin1String("1") && QFileInfo::exists("/etc/macsim-sandbox");
}

namespace {

// Test processes keep their log entries to themselves.
class QuietSystemLog : public SystemLogSink {
public:
    void write(const QString&, const QString&) override {}
};

} // namespace

void isolateTestProcess() {
    static QuietSystemLog quiet;
    SystemLogSink::setCurrent(&quiet);
    // The sandbox's HOME is a throw-away one already.
    if (!insideMacSim()) {
        // Lives as long as the process; removed at exit.
        static QTemporaryDir* home = [] {
            auto* dir = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/zenlar-test-home-XXXXXX"));
            std::atexit([] { delete home; });
            return dir;
        }();
        qputenv("HOME", QFile::encodeName(home->path()));
    }
    // The log file is fixed now, under the process's HOME, so a test that swaps HOME for a
    // while never sends the log into a folder that is removed after it.
    Log::filePath();
}
