#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

// Facts about the Mac that cannot change while the application runs; each is read once, on
// first use (thread-safe), and kept.
class SystemInfo {
public:
    SystemInfo() = delete;

    // One yes/no fact a tool prints, read by a command line within a time limit. A call while
    // a read runs waits for that read and takes its answer. A read the limit stopped gives
    // `whenStopped` and is not kept, so the next call reads again; any other answer is kept.
    class ToolFact {
    public:
        ToolFact(QString command, std::function<bool(const QString& output)> fromOutput, bool whenStopped,
                 std::chrono::seconds timeLimit);
        bool value();
        // The kept answer without starting or waiting for a read.
        std::optional<bool> ifKnown() const;

    private:
        const QString m_command;
        const std::function<bool(const QString&)> m_fromOutput;
        const bool m_whenStopped;
        const std::chrono::seconds m_timeLimit;
        std::atomic<int> m_known{-1}; // -1 until a read has ended within the limit, then 0 or 1
        std::mutex m_mutex;
        std::condition_variable m_readEnded;
        bool m_reading = false;
        quint64 m_readsEnded = 0;
    };

    // The SIP status, read by `/usr/bin/csrutil status`. A read the limit stopped counts as
    // enabled (the safe side: SIP-bound tweaks are refused).
    class SipReader : public ToolFact {
    public:
        explicit SipReader(std::chrono::seconds timeLimit);
        bool enabled() { return value(); }
    };

    static QString osShortVersion(); // "15.3.0": the patch is always there
    // /usr/bin/csrutil status says "enabled"; SipReader with kReadTimeLimit.
    static bool sipEnabled();
    // The kept SIP value without starting or waiting for csrutil: none until a read has ended.
    static std::optional<bool> sipEnabledIfKnown();
    static quint64 physicalMemory();  // bytes
    static int coreCount();           // logical processors
    static QString chip();            // machdep.cpu.brand_string, else "Apple Silicon"
    static QString modelIdentifier(); // hw.model, else empty
    static bool isFanless();
    static bool hasTouchBar(); // from the model identifier
    // An "InternalBattery" line in `pmset -g batt`, within kReadTimeLimit: blocking, so read it
    // in the background. A read the limit stopped counts as no battery (its tweaks are
    // refused rather than run on a guess) and is not kept.
    static bool hasBattery();
    static std::optional<bool> hasBatteryIfKnown();

    // ---- pure pieces ----
    static QString versionText(int major, int minor, int patch);
    static bool sipFromStatusOutput(const QString& output);
    static bool fanlessModel(const QString& modelIdentifier);
    static bool touchBarModel(const QString& modelIdentifier);
    static bool batteryFromPmsetOutput(const QString& output);
    // A system control value's bytes as text: up to the first zero byte, UTF-8 repaired;
    // `fallback` when there is no value or it is empty.
    static QString sysctlText(const std::optional<QByteArray>& value, const QString& fallback);
};
