#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Facts about the Mac that cannot change while the application runs; each is read once, on
// first use (thread-safe), and kept.
class SystemInfo {
public:
    SystemInfo() = delete;

    static QString osShortVersion(); // "15.3.0": the patch is always there
    static bool sipEnabled();        // /usr/bin/csrutil status says "enabled"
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
