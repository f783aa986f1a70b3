#include "core/SystemInfo.h"

#include "core/CommandRunner.h"
#include "core/ReadLimit.h"
#include "core/Utf8.h"
#include "platform/PlatformFacts.h"

#include <QSet>

namespace {

SystemInfo::SipReader& systemSip() {
    static SystemInfo::SipReader reader(kReadTimeLimit);
    return reader;
}

} // namespace

QString SystemInfo::versionText(int major, int minor, int patch) {
    return QString::asprintf("%d.%d.%d", major, minor, patch);
}

bool SystemInfo::sipFromStatusOutput(const QString& output) {
    return output.contains(QLatin1String("enabled"), Qt::CaseInsensitive);
}

bool SystemInfo::fanlessModel(const QString& model) {
    if (model.startsWith(QLatin1String("MacBookAir"))) return true;
    if (model.startsWith(QLatin1String("MacBook")) && !model.startsWith(QLatin1String("MacBookPro")))
        return true;
    static const QSet<QString> listed = {
        QStringLiteral("MacBookAir10,1"), QStringLiteral("Mac14,2"),  QStringLiteral("Mac14,15"),
        QStringLiteral("Mac15,12"),       QStringLiteral("Mac15,13"), QStringLiteral("Mac16,12"),
        QStringLiteral("Mac16,13"),
    };
    return listed.contains(model);
}

QString SystemInfo::sysctlText(const std::optional<QByteArray>& value, const QString& fallback) {
    if (!value || value->isEmpty()) return fallback;
    const qsizetype zero = value->indexOf('\0');
    return decodeUtf8Repaired(zero < 0 ? *value : value->left(zero));
}

QString SystemInfo::osShortVersion() {
    static const QString version = [] {
        const PlatformFacts::Version v = PlatformFacts::current().osVersion();
        return versionText(v.major, v.minor, v.patch);
    }();
    return version;
}

SystemInfo::SipReader::SipReader(std::chrono::seconds timeLimit) : m_timeLimit(timeLimit) {}

bool SystemInfo::SipReader::enabled() {
    if (const std::optional<bool> known = ifKnown()) return *known;
    std::unique_lock lock(m_mutex);
    if (m_reading) {
        const quint64 ended = m_readsEnded;
        m_readEnded.wait(lock, [&] { return m_readsEnded != ended; });
        // A read stopped by the limit kept nothing and counts as enabled.
        return ifKnown().value_or(true);
    }
    if (const std::optional<bool> known = ifKnown()) return *known; // ended while this call waited
    m_reading = true;
    lock.unlock();
    const CommandResult result =
        CommandRunner::shellWithin(QStringLiteral("/usr/bin/csrutil status"), m_timeLimit);
    const bool on = result.stopped || sipFromStatusOutput(result.output);
    lock.lock();
    if (!result.stopped) m_known.store(on ? 1 : 0, std::memory_order_release);
    ++m_readsEnded;
    m_reading = false;
    lock.unlock();
    m_readEnded.notify_all();
    return on;
}

std::optional<bool> SystemInfo::SipReader::ifKnown() const {
    const int known = m_known.load(std::memory_order_acquire);
    if (known < 0) return std::nullopt;
    return known == 1;
}

bool SystemInfo::sipEnabled() {
    return systemSip().enabled();
}

std::optional<bool> SystemInfo::sipEnabledIfKnown() {
    return systemSip().ifKnown();
}

quint64 SystemInfo::physicalMemory() {
    static const quint64 bytes = PlatformFacts::current().physicalMemory();
    return bytes;
}

int SystemInfo::coreCount() {
    static const int cores = PlatformFacts::current().processorCount();
    return cores;
}

QString SystemInfo::chip() {
    static const QString name =
        sysctlText(PlatformFacts::current().sysctl(QStringLiteral("machdep.cpu.brand_string")),
                   QStringLiteral("Apple Silicon"));
    return name;
}

QString SystemInfo::modelIdentifier() {
    static const QString model =
        sysctlText(PlatformFacts::current().sysctl(QStringLiteral("hw.model")), QString());
    return model;
}

bool SystemInfo::isFanless() {
    static const bool fanless = fanlessModel(modelIdentifier());
    return fanless;
}
