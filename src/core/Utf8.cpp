/*
 * Decodes UTF-8 and puts U+FFFD where the bytes are malformed, so decoding always reaches the end
 * of the input. ASCII runs are copied whole; for other bytes leadOf gives the sequence length and
 * the range of its second byte, and the loop gathers the code point from there.
 */
#include "core/Utf8.h"

namespace {

struct Lead {
    int continuations;       // bytes that follow the lead
    unsigned char secondLow; // the range allowed for the first continuation byte
    unsigned char secondHigh;
};

// Well-formed sequences by their lead byte; the first continuation byte's range depends on it.
bool leadOf(unsigned char b, Lead& lead) {
    // The narrowed second-byte ranges shut out overlong forms (after E0 and F0), surrogates (after
    // ED) and code points past U+10FFFF (after F4).
    if (b >= 0xC2 && b <= 0xDF)
        lead = {1, 0x80, 0xBF};
    else if (b == 0xE0)
        lead = {2, 0xA0, 0xBF};
    else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF)
        lead = {2, 0x80, 0xBF};
    else if (b == 0xED)
        lead = {2, 0x80, 0x9F};
    else if (b == 0xF0)
        lead = {3, 0x90, 0xBF};
    else if (b >= 0xF1 && b <= 0xF3)
        lead = {3, 0x80, 0xBF};
    else if (b == 0xF4)
        lead = {3, 0x80, 0x8F};
    else
        return false;
    return true;
}

} // namespace

QString decodeUtf8Repaired(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        const unsigned char b = data[i];
        if (b < 0x80) {
            qsizetype end = i + 1;
            while (end < size && data[end] < 0x80)
                ++end;
            out += QLatin1String(bytes.constData() + i, end - i);
            i = end;
            continue;
        }
        Lead lead{};
        if (!leadOf(b, lead)) {
            out += QChar(QChar::ReplacementCharacter);
            ++i;
            continue;
        }
        // Keeps the lead's payload bits; each continuation adds six. E2 82 AC goes 0x2, 0x82,
        // 0x20AC, the euro sign.
        char32_t code = b & (lead.continuations == 1 ? 0x1F : lead.continuations == 2 ? 0x0F : 0x07);
        qsizetype taken = 1;
        bool whole = true;
        for (int k = 0; k < lead.continuations; ++k) {
            const unsigned char low = k == 0 ? lead.secondLow : 0x80;
            const unsigned char high = k == 0 ? lead.secondHigh : 0xBF;
            if (i + taken >= size || data[i + taken] < low || data[i + taken] > high) {
                whole = false;
                break;
            }
            code = (code << 6) | (data[i + taken] & 0x3F);
            ++taken;
        }
        if (whole) {
            const char32_t one[1] = {code};
            out += QString::fromUcs4(one, 1);
        } else {
            out += QChar(QChar::ReplacementCharacter);
        }
        // Skips the lead and the continuations accepted so far, but not the byte that broke the
        // sequence: E2 82 41 gives one U+FFFD, then "A".
        i += taken;
    }
    return out;
}
