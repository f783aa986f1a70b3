#pragma once

#include "platform/SystemLogSink.h"

// syslog(3) with ident "app.zenlar"; the category leads the entry in brackets.
class SystemLogSinkLinux : public SystemLogSink {
public:
    void write(const QString& category, const QString& text) override;
};
