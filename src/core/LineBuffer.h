#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <mutex>

// Turns the chunks of a byte stream into complete lines. Bytes are kept undecoded until their
// line is complete, so a character split across two chunks arrives whole; bad UTF-8 sequences
// become U+FFFD. A line is complete at its line feed, which it loses (a carriage return before
// it stays). A pending line that grows past kMaxLineBytes without a line feed is delivered as a
// line of its own, so memory stays bounded. Safe to feed from several threads.
class LineBuffer {
public:
    static constexpr qsizetype kMaxLineBytes = qsizetype{1024} * 1024;

    // The lines this chunk completes, in order (possibly none).
    QStringList feed(const QByteArray& chunk);
    // What came after the last line feed so far.
    QString partial() const;

private:
    QByteArray m_pending;
    mutable std::mutex m_lock;
};
