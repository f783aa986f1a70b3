/*
 * Appends to, copies and empties one list under one mutex, so entries() returns a snapshot that
 * later writes leave unchanged.
 */
#include "platform/SystemLogSinkFake.h"

#include <QMutexLocker>

void SystemLogSinkFake::write(const QString& category, const QString& text) {
    QMutexLocker lock(&m_mutex);
    m_entries.append({category, text});
}

QList<SystemLogSinkFake::Entry> SystemLogSinkFake::entries() const {
    QMutexLocker lock(&m_mutex);
    return m_entries;
}

void SystemLogSinkFake::clear() {
    QMutexLocker lock(&m_mutex);
    m_entries.clear();
}
