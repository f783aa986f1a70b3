/*
 * Checks how a stream of byte chunks, cut at arbitrary places, becomes whole lines of text. feed()
 * takes the next chunk and returns the lines that are complete, without their line feeds, while
 * partial() shows what still waits for its end. The buffer carries unfinished bytes from one feed
 * to the next, so each case starts with a fresh one and order matters within it. A line that
 * outgrows kMaxLineBytes is handed out in pieces, so the waiting part stays bounded.
 */
#include "core/LineBuffer.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    std::vector<QByteArray> chunks;
    QStringList lines; // everything delivered, in order
    QString partial;   // what stays behind
};

TEST(LineBuffer, TurnsChunksIntoCompleteLines) {
    const QString replacement(QChar(0xFFFD));
    const std::vector<Case> cases = {
        {"three chunks", {"ab", "c\nde", "\n\nf"}, {"abc", "de", ""}, "f"},
        {"carriage return stays", {"one\r\ntwo\r\n"}, {"one\r", "two\r"}, ""},
        {"no final line feed, no delivery", {"last line"}, {}, "last line"},
        {"empty lines", {"\n\n"}, {"", ""}, ""},
        // "é" is C3 A9: the halves of two reads make one character.
        {"split multi-byte character", {"caf\xC3", "\xA9\n"}, {QStringLiteral("café")}, ""},
        {"bad byte stays a replacement", {"a\xFF", "b\n"}, {"a" + replacement + "b"}, ""},
        {"whole multi-byte character", {"Grüße — 日本\n"}, {QStringLiteral("Grüße — 日本")}, ""},
    };
    for (const Case& c : cases) {
        LineBuffer buffer;
        QStringList delivered;
        // The results of all feeds are joined, so this checks what arrives and in which order, not
        // which feed delivered it.
        for (const QByteArray& chunk : c.chunks)
            delivered += buffer.feed(chunk);
        EXPECT_EQ(delivered, c.lines) << c.name;
        EXPECT_EQ(buffer.partial(), c.partial) << c.name;
    }
}

TEST(LineBuffer, CharacterSplitAtEveryBytePosition) {
    for (const QString& character : {QStringLiteral("é"), QStringLiteral("€"), QStringLiteral("😀")}) {
        const QByteArray bytes = character.toUtf8();
        // Both halves always hold at least one byte: one cut for é, two for €, three for 😀.
        for (qsizetype cut = 1; cut < bytes.size(); ++cut) {
            LineBuffer buffer;
            QStringList delivered = buffer.feed("<" + bytes.first(cut));
            // The bracket and one replacement character, even when three of the four bytes of 😀
            // are in. The next feed still gives the true character, so the buffer must keep the
            // raw bytes and not this decoded text.
            EXPECT_EQ(buffer.partial().size(), 2) << "only the lead bytes so far";
            delivered += buffer.feed(bytes.sliced(cut) + ">\n");
            EXPECT_EQ(delivered, QStringList{"<" + character + ">"})
                << character.toStdString() << " cut at " << cut;
        }
        LineBuffer buffer;
        QStringList delivered;
        for (char byte : bytes + "\n")
            delivered += buffer.feed(QByteArray(1, byte));
        EXPECT_EQ(delivered, QStringList{character}) << character.toStdString() << " a byte at a time";
    }
}

TEST(LineBuffer, OverlongLineIsDeliveredInBoundedPieces) {
    const qsizetype cap = LineBuffer::kMaxLineBytes;
    LineBuffer buffer;
    // One byte per character, so the text sizes below can be compared with a limit in bytes. No
    // line feed is ever sent.
    const QByteArray chunk(cap, 'x');
    qsizetype deliveredBytes = 0;
    for (int i = 0; i < 64; ++i) {
        for (const QString& line : buffer.feed(chunk)) {
            EXPECT_EQ(line.size(), cap);
            deliveredBytes += line.size();
        }
        // A full piece may wait in the buffer, but never more than that.
        ASSERT_LE(buffer.partial().size(), cap) << "after " << i + 1 << " MiB";
    }
    // Delivered and waiting bytes together must equal all that was fed: nothing lost, nothing
    // doubled.
    EXPECT_EQ(deliveredBytes + buffer.partial().size(), 64 * cap);

    // A piece never ends inside a character; the line feed still ends the line.
    LineBuffer split;
    // The euro sign takes three bytes and would run from cap - 1 to cap + 2, across the limit. The
    // first piece therefore ends before it, one byte short of the cap, and the sign opens the next
    // piece.
    const QStringList lines = split.feed(QByteArray(cap - 1, 'y') + "\xE2\x82\xAC" + "z\n");
    EXPECT_EQ(lines, (QStringList{QString(cap - 1, u'y'), QStringLiteral("€z")}));
    EXPECT_EQ(split.partial(), QString());
}

TEST(LineBuffer, EachFeedReturnsOnlyTheLinesItCompletes) {
    LineBuffer buffer;
    EXPECT_EQ(buffer.feed("ab"), QStringList());
    EXPECT_EQ(buffer.feed("c\nde"), QStringList({"abc"}));
    EXPECT_EQ(buffer.feed("\n\nf"), QStringList({"de", ""}));
}

} // namespace
