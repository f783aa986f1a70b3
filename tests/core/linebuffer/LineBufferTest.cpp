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
        // "é" is C3 A9: each half is decoded with its own chunk.
        {"split multi-byte character", {"caf\xC3", "\xA9\n"}, {"caf" + replacement + replacement}, ""},
        {"whole multi-byte character", {"Grüße — 日本\n"}, {QStringLiteral("Grüße — 日本")}, ""},
    };
    for (const Case& c : cases) {
        LineBuffer buffer;
        QStringList delivered;
        for (const QByteArray& chunk : c.chunks)
            delivered += buffer.feed(chunk);
        EXPECT_EQ(delivered, c.lines) << c.name;
        EXPECT_EQ(buffer.partial(), c.partial) << c.name;
    }
}

TEST(LineBuffer, EachFeedReturnsOnlyTheLinesItCompletes) {
    LineBuffer buffer;
    EXPECT_EQ(buffer.feed("ab"), QStringList());
    EXPECT_EQ(buffer.feed("c\nde"), QStringList({"abc"}));
    EXPECT_EQ(buffer.feed("\n\nf"), QStringList({"de", ""}));
}

} // namespace
