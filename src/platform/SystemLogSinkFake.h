/*
 * An in-memory log sink whose entries can be read back and compared by category and text.
 */
#pragma once

#include "platform/SystemLogSink.h"

#include <QList>
#include <QMutex>
#include <QString>

// Keeps every entry in memory, in arrival order.
class SystemLogSinkFake : public SystemLogSink {
public:
    struct Entry {
        QString category;
        QString text;
        bool operator==(const Entry&) const = default;
    };

    void write(const QString& category, const QString& text) override;
    QList<Entry> entries() const;
    void clear();

private:
    // Guards m_entries; mutable so that the const entries() can lock it.
    mutable QMutex m_mutex;
    QList<Entry> m_entries;
};
