#pragma once

#include "platform/SystemLogSink.h"

// syslog(3) with ident "app.zenlar". syslog has no categories: audit entries are told apart
// by their leading "CHANGE ".
class SystemLogSinkLinux : public SystemLogSink {
public:
    void write(const QString& category, const QString& text) override;
};
