#pragma once

#include <QString>

// The system log. On macOS: the unified log, subsystem "app.zenlar", category "app" for log
// lines and "audit" for audit records, default type, public arguments.
class SystemLogSink {
public:
    virtual ~SystemLogSink() = default;

    // One entry; callable from any thread at once.
    virtual void write(const QString& category, const QString& text) = 0;

    // The sink in use: the system's unless a test installed another. setCurrent(nullptr) goes
    // back to the system's. The caller keeps ownership and keeps it alive while installed.
    static SystemLogSink& current();
    static void setCurrent(SystemLogSink* sink);
};
