#include "platform/PropertyList.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QTimeZone>
#include <QVariantList>
#include <QVariantMap>
#include <QtEndian>
#include <gtest/gtest.h>
#include <random>

namespace {

QString fixture(const char* name) {
    return sourceDir() + QStringLiteral("/tests/platform/fixtures/plist/") + QLatin1String(name);
}

QByteArray readFixture(const char* name) {
    QFile file(fixture(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// A binary list from its objects (each already encoded, object references one byte wide
// unless refSize says otherwise) with the trailer fields given.
QByteArray binaryList(const QList<QByteArray>& objects, int offsetSize, int refSize, quint64 count,
                      quint64 top, qint64 tableOffset = -1) {
    QByteArray out("bplist00");
    QList<quint64> offsets;
    for (const QByteArray& object : objects) {
        offsets << quint64(out.size());
        out += object;
    }
    const quint64 table = tableOffset < 0 ? quint64(out.size()) : quint64(tableOffset);
    for (quint64 offset : offsets)
        for (int i = offsetSize - 1; i >= 0; --i)
            out += char((offset >> (8 * i)) & 0xff);
    out += QByteArray(6, '\0');
    out += char(offsetSize);
    out += char(refSize);
    for (quint64 v : {count, top, table}) {
        const quint64 big = qToBigEndian(v);
        out += QByteArray(reinterpret_cast<const char*>(&big), 8);
    }
    return out;
}

TEST(PropertyList, ReadsBothFormatsIntoTheSameTree) {
    const QVariantMap expected{
        {QStringLiteral("CFBundleIdentifier"), QStringLiteral("org.example.Sample")},
        {QStringLiteral("CFBundleName"), QStringLiteral("Sämple & Co")},
        {QStringLiteral("Count"), qint64(-42)},
        {QStringLiteral("Ratio"), 1.5},
        {QStringLiteral("Enabled"), true},
        {QStringLiteral("Built"), QDateTime(QDate(2024, 3, 1), QTime(12, 30), QTimeZone::utc())},
        {QStringLiteral("Blob"), QByteArray::fromHex("000102ff")},
        {QStringLiteral("ProgramArguments"),
         QVariantList{QStringLiteral("/bin/sh"), QStringLiteral("-c"), QStringLiteral("echo hi")}},
        {QStringLiteral("Empty"), QVariantMap{}},
    };
    for (const char* name : {"sample.plist", "sample.bplist"}) {
        const std::optional<QVariant> tree = PropertyList::fromFile(fixture(name));
        ASSERT_TRUE(tree) << name;
        const QVariantMap map = tree->toMap();
        EXPECT_EQ(map.keys(), expected.keys()) << name;
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            EXPECT_EQ(map.value(it.key()).metaType(), it.value().metaType())
                << name << " " << qPrintable(it.key());
            EXPECT_EQ(map.value(it.key()), it.value()) << name << " " << qPrintable(it.key());
        }
    }
}

TEST(PropertyList, WhatIsNoListGivesNothing) {
    EXPECT_EQ(PropertyList::fromFile(fixture("missing.plist")), std::nullopt);
    const QByteArray cases[] = {
        "",
        "bplist00",
        "not a list at all",
        "<html><body>hello</body></html>",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>a</array></plist>",
        QByteArray("\x00\x01\x02\xff\xfe", 5),
    };
    for (const QByteArray& bytes : cases)
        EXPECT_EQ(PropertyList::fromData(bytes), std::nullopt) << bytes.toHex().constData();
}

// Every prefix of both fixtures, and the committed cycle: a value or nothing, never a crash.
TEST(PropertyList, TruncationsAndCyclesNeverCrash) {
    for (const char* name : {"sample.plist", "sample.bplist"}) {
        const QByteArray whole = readFixture(name);
        for (qsizetype n = 0; n < whole.size(); ++n) {
            const std::optional<QVariant> tree = PropertyList::fromData(whole.left(n));
            if (tree) {
                EXPECT_TRUE(tree->isValid()) << name << " " << n;
            }
        }
    }
    // The binary trailer sits at the end, so no prefix of a binary list is one.
    const QByteArray binary = readFixture("sample.bplist");
    for (qsizetype n = 0; n < binary.size(); ++n)
        EXPECT_EQ(PropertyList::fromData(binary.left(n)), std::nullopt) << n;
    EXPECT_EQ(PropertyList::fromFile(fixture("cycle.bplist")), std::nullopt);
    // An array holding itself.
    EXPECT_EQ(PropertyList::fromData(binaryList({QByteArray("\xa1\x00", 2)}, 1, 1, 1, 0)), std::nullopt);
}

TEST(PropertyList, RandomBytesAfterTheHeaderNeverCrash) {
    std::mt19937 random(20240301);
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes("bplist00");
        const int length = int(random() % 200);
        for (int i = 0; i < length; ++i)
            bytes += char(random() & 0xff);
        const std::optional<QVariant> tree = PropertyList::fromData(bytes);
        if (tree) {
            EXPECT_TRUE(tree->isValid());
        }
    }
}

TEST(PropertyList, DeepNestingGivesNothing) {
    constexpr int depth = 10000;
    QByteArray xml("<?xml version=\"1.0\"?><plist version=\"1.0\">");
    for (int i = 0; i < depth; ++i)
        xml += "<array>";
    for (int i = 0; i < depth; ++i)
        xml += "</array>";
    xml += "</plist>";
    EXPECT_EQ(PropertyList::fromData(xml), std::nullopt);

    // Object i is an array holding object i + 1; two-byte references.
    QList<QByteArray> objects;
    for (int i = 0; i < depth - 1; ++i) {
        const int next = i + 1;
        objects << QByteArray("\xa1", 1) + char(next >> 8) + char(next & 0xff);
    }
    objects << QByteArray("\xa0", 1);
    EXPECT_EQ(PropertyList::fromData(binaryList(objects, 4, 2, depth, 0)), std::nullopt);

    // A modest nesting still reads.
    QByteArray shallow("<plist version=\"1.0\">");
    for (int i = 0; i < 20; ++i)
        shallow += "<array>";
    for (int i = 0; i < 20; ++i)
        shallow += "</array>";
    shallow += "</plist>";
    EXPECT_TRUE(PropertyList::fromData(shallow));
}

TEST(PropertyList, TrailerFieldsPastTheEndGiveNothing) {
    const QList<QByteArray> one{QByteArray("\x51", 1) + "a"}; // the ASCII string "a"
    ASSERT_EQ(PropertyList::fromData(binaryList(one, 1, 1, 1, 0)), QVariant(QStringLiteral("a")));
    const QByteArray cases[] = {
        binaryList(one, 1, 1, 1'000'000, 0),                     // more objects than the table holds
        binaryList(one, 1, 1, ~quint64(0), 0),                   // a count that overflows any size
        binaryList(one, 1, 1, 1, 5),                             // top object past the count
        binaryList(one, 1, 1, 1, 0, 4096),                       // table offset past the end
        binaryList(one, 1, 1, 1, 0, 0x7fffffffffffffff),         // and far past it
        binaryList(one, 0, 1, 1, 0),                             // no width for offsets
        binaryList({QByteArray("\xa1\x07", 2)}, 1, 1, 1, 0),     // a reference past the count
        binaryList({QByteArray("\x5f\x10\xff", 3)}, 1, 1, 1, 0), // a string longer than the file
        binaryList({QByteArray("\xd1\x01\x02", 3)}, 1, 1, 1, 0), // a dictionary without its objects
    };
    for (const QByteArray& bytes : cases)
        EXPECT_EQ(PropertyList::fromData(bytes), std::nullopt) << bytes.toHex().constData();
}

} // namespace
