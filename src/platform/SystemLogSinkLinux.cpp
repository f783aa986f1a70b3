#include "platform/SystemLogSinkLinux.h"

#include <mutex>
#include <syslog.h>

void SystemLogSinkLinux::write(const QString&, const QString& text) {
    static std::once_flag opened;
    // The ident must outlive every syslog call: a static literal.
    std::call_once(opened, [] { openlog("app.zenlar", LOG_PID, LOG_USER); });
    const QByteArray bytes = text.toUtf8();
    syslog(LOG_NOTICE, "%s", bytes.constData());
}
