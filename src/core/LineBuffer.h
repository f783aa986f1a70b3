#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <mutex>

// Turns the chunks of a byte stream into complete lines. Each chunk is decoded by itself
// (bad or split UTF-8 sequences become U+FFFD); a line is complete at its line feed, which it
// loses (a carriage return before it stays). Safe to feed from several threads.
class LineBuffer {
public:
    // The lines this chunk completes, in order (possibly none).
    QStringList feed(const QByteArray& chunk);
    // What came after the last line feed so far.
    QString partial() const;

private:
    QString m_partial;
    mutable std::mutex m_lock;
};
