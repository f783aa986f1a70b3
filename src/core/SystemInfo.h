#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

// Facts about the Mac that cannot change while the application runs; each is read once, on
// first use (thread-safe), and kept.
class SystemInfo {
public:
    SystemInfo() = delete;

    // The SIP status, read by `/usr/bin/csrutil status` within a time limit. A call while a
    // read runs waits for that read and takes its answer. A read the limit stopped counts as
    // enabled (the safe side: SIP-bound tweaks are refused) and is not kept, so the next call
    // reads again; any other answer is kept.
    class SipReader {
    public:
        explicit SipReader(std::chrono::seconds timeLimit);
        bool enabled();
        // The kept answer without starting or waiting for a read.
        std::optional<bool> ifKnown() const;

    private:
        const std::chrono::seconds m_timeLimit;
        std::atomic<int> m_known{-1}; // -1 until a read has ended within the limit, then 0 or 1
        std::mutex m_mutex;
        std::condition_variable m_readEnded;
        bool m_reading = false;
        quint64 m_readsEnded = 0;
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

    // ---- pure pieces ----
    static QString versionText(int major, int minor, int patch);
    static bool sipFromStatusOutput(const QString& output);
    static bool fanlessModel(const QString& modelIdentifier);
    // A system control value's bytes as text: up to the first zero byte, UTF-8 repaired;
    // `fallback` when there is no value or it is empty.
    static QString sysctlText(const std::optional<QByteArray>& value, const QString& fallback);
};
