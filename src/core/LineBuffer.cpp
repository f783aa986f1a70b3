#include "core/LineBuffer.h"

#include "core/Utf8.h"

namespace {

// Where to cut a line of more than `limit` bytes: at `limit`, or before the character that
// would be split there.
qsizetype cutBefore(const QByteArray& bytes, qsizetype limit) {
    qsizetype cut = limit;
    // Step back over at most three continuation bytes (10xxxxxx) to the start of their character.
    for (int i = 0; i < 3 && cut > 0 && (uchar(bytes.at(cut)) & 0xC0) == 0x80; ++i)
        --cut;
    return cut > 0 && (uchar(bytes.at(cut)) & 0xC0) != 0x80 ? cut : limit;
}

} // namespace

QStringList LineBuffer::feed(const QByteArray& chunk) {
    std::lock_guard<std::mutex> guard(m_lock);
    QStringList lines;
    qsizetype start = 0; // first byte not yet delivered
    // Delivers the stretch up to `end` in pieces of at most kMaxLineBytes while it is longer.
    auto deliverOverlong = [&](qsizetype end) {
        while (end - start > kMaxLineBytes) {
            const qsizetype cut = cutBefore(m_pending, start + kMaxLineBytes);
            lines << decodeUtf8Repaired(m_pending.sliced(start, cut - start));
            start = cut;
        }
    };
    // Only the new bytes can hold a line feed: the pending ones were scanned before.
    qsizetype scan = m_pending.size();
    m_pending.append(chunk);
    for (qsizetype at; (at = m_pending.indexOf('\n', scan)) >= 0; scan = start) {
        deliverOverlong(at);
        lines << decodeUtf8Repaired(m_pending.sliced(start, at - start));
        start = at + 1;
    }
    deliverOverlong(m_pending.size());
    m_pending.remove(0, start);
    return lines;
}

QString LineBuffer::partial() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return decodeUtf8Repaired(m_pending);
}
