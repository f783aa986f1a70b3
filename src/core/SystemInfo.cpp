/*
 * Answers questions about the Mac from two kinds of source. Values from PlatformFacts sit in
 * function-local statics, so the first caller computes them and later ones get the copy; the
 * fanless and Touch Bar answers derive from the model identifier. SIP and battery come from
 * command-line tools through one shared ToolFact each, which may block in value() while the
 * IfKnown variants only look at what is already kept.
 */
#include "core/SystemInfo.h"

#include "core/CommandRunner.h"
#include "core/ReadLimit.h"
#include "core/Utf8.h"
#include "platform/PlatformFacts.h"

#include <QSet>
#include <utility>

namespace {

SystemInfo::SipReader& systemSip() {
    static SystemInfo::SipReader reader(kReadTimeLimit);
    return reader;
}

SystemInfo::ToolFact& systemBattery() {
    static SystemInfo::ToolFact reader(QStringLiteral("/usr/bin/pmset -g batt"),
                                       &SystemInfo::batteryFromPmsetOutput, false, kReadTimeLimit);
    return reader;
}

} // namespace

QString SystemInfo::versionText(int major, int minor, int patch) {
    return QString::asprintf("%d.%d.%d", major, minor, patch);
}

// "disabled" does not contain "enabled", so a plain substring test tells the two apart.
bool SystemInfo::sipFromStatusOutput(const QString& output) {
    return output.contains(QLatin1String("enabled"), Qt::CaseInsensitive);
}

bool SystemInfo::fanlessModel(const QString& model) {
    if (model.startsWith(QLatin1String("MacBookAir"))) return true;
    // "MacBookPro" also starts with "MacBook", so it has to be excluded by name.
    if (model.startsWith(QLatin1String("MacBook")) && !model.startsWith(QLatin1String("MacBookPro")))
        return true;
    // Identifiers of the form "Mac14,2" do not name the model family, so the fanless ones are
    // listed one by one.
    static const QSet<QString> listed = {
        QStringLiteral("MacBookAir10,1"), QStringLiteral("Mac14,2"),  QStringLiteral("Mac14,15"),
        QStringLiteral("Mac15,12"),       QStringLiteral("Mac15,13"), QStringLiteral("Mac16,12"),
        QStringLiteral("Mac16,13"),
    };
    return listed.contains(model);
}

bool SystemInfo::touchBarModel(const QString& model) {
    // The only Apple-silicon Macs with a Touch Bar: the 13-inch laptops of 2020 and 2022.
    return model == QLatin1String("MacBookPro17,1") || model == QLatin1String("Mac14,7");
}

bool SystemInfo::batteryFromPmsetOutput(const QString& output) {
    for (QStringView line : QStringView(output).split(u'\n'))
        if (line.contains(QLatin1String("InternalBattery"))) return true;
    return false;
}

QString SystemInfo::sysctlText(const std::optional<QByteArray>& value, const QString& fallback) {
    // Only a missing or zero-length value gets the fallback; one that starts with a zero byte
    // gives an empty string.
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

SystemInfo::ToolFact::ToolFact(QString command, std::function<bool(const QString&)> fromOutput,
                               bool whenStopped, std::chrono::seconds timeLimit)
    : m_command(std::move(command)), m_fromOutput(std::move(fromOutput)), m_whenStopped(whenStopped),
      m_timeLimit(timeLimit) {}

SystemInfo::SipReader::SipReader(std::chrono::seconds timeLimit)
    : ToolFact(QStringLiteral("/usr/bin/csrutil status"), &SystemInfo::sipFromStatusOutput, true, timeLimit) {
}

// Lets one caller run the command while the others wait for its outcome. The kept answer is looked
// up first without the mutex, so once a read has succeeded, calls no longer lock.
bool SystemInfo::ToolFact::value() {
    if (const std::optional<bool> known = ifKnown()) return *known;
    std::unique_lock lock(m_mutex);
    if (m_reading) {
        const quint64 ended = m_readsEnded;
        // Waits for the count to move rather than for m_reading to drop: after a stopped read
        // another caller may set m_reading again before this thread wakes, and it would then sit
        // through a second read.
        m_readEnded.wait(lock, [&] { return m_readsEnded != ended; });
        // A read stopped by the limit kept nothing.
        return ifKnown().value_or(m_whenStopped);
    }
    if (const std::optional<bool> known = ifKnown()) return *known; // ended while this call waited
    m_reading = true;
    // The command runs unlocked, so that callers arriving meanwhile can reach the wait above;
    // m_reading keeps them from starting a read of their own.
    lock.unlock();
    const CommandResult result = CommandRunner::shellWithin(m_command, m_timeLimit);
    const bool on = result.stopped ? m_whenStopped : m_fromOutput(result.output);
    lock.lock();
    // Stored before the count moves, so a woken waiter finds the answer. The release order pairs
    // with the acquire load in ifKnown, which takes no lock.
    if (!result.stopped) m_known.store(on ? 1 : 0, std::memory_order_release);
    ++m_readsEnded;
    m_reading = false;
    lock.unlock();
    m_readEnded.notify_all();
    return on;
}

std::optional<bool> SystemInfo::ToolFact::ifKnown() const {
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

bool SystemInfo::hasTouchBar() {
    static const bool touchBar = touchBarModel(modelIdentifier());
    return touchBar;
}

bool SystemInfo::hasBattery() {
    return systemBattery().value();
}

std::optional<bool> SystemInfo::hasBatteryIfKnown() {
    return systemBattery().ifKnown();
}
