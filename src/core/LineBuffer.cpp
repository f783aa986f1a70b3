#include "core/LineBuffer.h"

QStringList LineBuffer::feed(const QByteArray& chunk) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_partial += QString::fromUtf8(chunk);
    QStringList lines = m_partial.split(QLatin1Char('\n'));
    m_partial = lines.takeLast();
    return lines;
}

QString LineBuffer::partial() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_partial;
}
