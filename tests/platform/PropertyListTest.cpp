#include "platform/PropertyList.h"
#include "support/OddFiles.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QTimeZone>
#include <QVariantList>
#include <QVariantMap>
#include <QtEndian>
#include <gtest/gtest.h>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

// `depth` arrays, each holding the next; three-byte references.
QByteArray nestedBinary(int depth) {
    QList<QByteArray> objects;
    for (int i = 0; i < depth - 1; ++i) {
        const int next = i + 1;
        objects << QByteArray("\xa1", 1) + char(next >> 16) + char((next >> 8) & 0xff) + char(next & 0xff);
    }
    objects << QByteArray("\xa0", 1);
    return binaryList(objects, 4, 3, quint64(depth), 0);
}

QByteArray nestedXml(int depth) {
    QByteArray xml("<?xml version=\"1.0\"?><plist version=\"1.0\">");
    for (int i = 0; i < depth; ++i)
        xml += "<array>";
    for (int i = 0; i < depth; ++i)
        xml += "</array>";
    return xml + "</plist>";
}

TEST(PropertyList, DeepNestingGivesNothing) {
    EXPECT_EQ(PropertyList::fromData(nestedXml(100'000)), std::nullopt);
    EXPECT_EQ(PropertyList::fromData(nestedBinary(100'000)), std::nullopt);
    // Both formats draw the line at the same depth.
    EXPECT_EQ(PropertyList::fromData(nestedXml(257)), std::nullopt);
    EXPECT_EQ(PropertyList::fromData(nestedBinary(257)), std::nullopt);
    EXPECT_TRUE(PropertyList::fromData(nestedXml(256)));
    EXPECT_TRUE(PropertyList::fromData(nestedBinary(256)));
    // Shared objects are no nesting: 200 references to one string, and a list of lists of it.
    QList<QByteArray> shared{QByteArray("\xaf\x10\xc8", 3) + QByteArray(200, '\x01'),
                             QByteArray("\x51", 1) + "s"};
    const std::optional<QVariant> wide = PropertyList::fromData(binaryList(shared, 1, 1, 2, 0));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->toList().size(), 200);
}

// Keys are read by their stored length, and one holding a NUL (which the library would cut
// short, or abort on) is no key of a list; strings keep every character.
TEST(PropertyList, KeysWithANulAndDanglingReferencesGiveNothing) {
    EXPECT_EQ(PropertyList::fromFile(fixture("nul-key.bplist")), std::nullopt);
    const QByteArray cases[] = {
        binaryList({QByteArray("\xd1\x01\x02", 3),
                    QByteArray("\x53"
                               "a\0b",
                               4),
                    QByteArray("\x51x", 2)},
                   1, 1, 3, 0),
        QByteArray("<plist version=\"1.0\"><dict><key>a")
            .append('\0')
            .append("b</key><string>x</string></dict></plist>"),
        binaryList({QByteArray("\xd1\x07\x01", 3), QByteArray("\x51x", 2)}, 1, 1, 2, 0), // key past the count
        binaryList({QByteArray("\xd1\x01\x07", 3), QByteArray("\x51k", 2)}, 1, 1, 2, 0), // value past it
        binaryList({QByteArray("\xd1\x01\x01", 3), QByteArray("\x10\x01", 2)}, 1, 1, 2, 0), // a number as key
    };
    for (const QByteArray& bytes : cases)
        EXPECT_EQ(PropertyList::fromData(bytes), std::nullopt) << bytes.toHex().constData();

    const QByteArray nulValue = binaryList(
        {QByteArray("\xd1\x01\x02", 3), QByteArray("\x51k", 2), QByteArray("\x63\0a\0\0\0b", 7)}, 1, 1, 3, 0);
    EXPECT_EQ(PropertyList::fromData(nulValue),
              QVariant(QVariantMap{{QStringLiteral("k"), QString(QStringLiteral("a")) + QChar(0) + u'b'}}));
}

// Seeded mutations of real lists in both formats: each gives a value or nothing, never a crash,
// and enough of them still read for the walk over the tree to be tried too.
TEST(PropertyList, MutatedListsNeverCrash) {
    std::mt19937 random(20261217);
    const unsigned char markers[] = {0x00, 0xff, 0x0f, 0x13, 0x1f, 0x4f, 0x5f,
                                     0x6f, 0x63, 0xa1, 0xaf, 0xd1, 0xdf, 0x01};
    for (const char* name : {"sample.plist", "sample.bplist"}) {
        const QByteArray original = readFixture(name);
        constexpr int rounds = 20000;
        int read = 0;
        for (int round = 0; round < rounds; ++round) {
            QByteArray bytes = original;
            const int edits = 1 + int(random() % 4);
            for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
                const qsizetype at = qsizetype(random() % quint32(bytes.size()));
                switch (random() % 5) {
                case 0:
                    bytes[at] = char(bytes[at] ^ (1 << (random() % 8)));
                    break;
                case 1:
                    bytes[at] = char(markers[random() % sizeof markers]);
                    break;
                case 2:
                    bytes.insert(at, char(random() & 0xff));
                    break;
                case 3:
                    bytes.remove(at, 1 + qsizetype(random() % 8));
                    break;
                default: // a piece of the list copied over another place
                    const qsizetype from = qsizetype(random() % quint32(bytes.size()));
                    const qsizetype n =
                        std::min<qsizetype>(1 + qsizetype(random() % 16), bytes.size() - std::max(at, from));
                    bytes.replace(at, n, bytes.mid(from, n));
                }
            }
            const std::optional<QVariant> tree = PropertyList::fromData(bytes);
            if (tree) {
                EXPECT_TRUE(tree->isValid()) << name << " " << round;
                ++read;
            }
        }
        EXPECT_GT(read, rounds / 20) << name;
    }
}

// A FIFO, a device and a file past the limit are not read; a link to a list is.
TEST(PropertyList, OnlyRegularFilesOfABoundedSizeAreRead) {
    const TemporaryHome home;
    const QString link = home.file(QStringLiteral("link.plist"));
    ASSERT_EQ(::symlink(QFile::encodeName(fixture("sample.plist")).constData(),
                        QFile::encodeName(link).constData()),
              0);
    EXPECT_TRUE(PropertyList::fromFile(link));
    for (const odd::Kind kind : odd::kKinds) {
        const QString path = home.file(QStringLiteral("%1.plist").arg(int(kind)));
        odd::lay(kind, path,
                 "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Label</key><string>x</string>",
                 "</dict></plist>\n");
        std::optional<QVariant> tree{QVariant(1)};
        EXPECT_TRUE(odd::returnsUnaided(path, [&] { tree = PropertyList::fromFile(path); }))
            << odd::name(kind);
        EXPECT_EQ(tree, std::nullopt) << odd::name(kind);
    }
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

TEST(PropertyList, ByteOrderMarksAndUtf16ReadAsPlainUtf8) {
    const QString plain = QString::fromUtf8(readFixture("sample.plist"));
    const std::optional<QVariant> expected = PropertyList::fromData(plain.toUtf8());
    ASSERT_TRUE(expected);
    // Checked as text after the conversion: a NUL inside a key, nesting too deep.
    const QString nulKey = QStringLiteral("<plist version=\"1.0\"><dict><key>a") + QChar(0) +
                           QStringLiteral("b</key><string>x</string></dict></plist>");
    for (const odd::Encoding encoding : odd::kEncodings) {
        EXPECT_EQ(PropertyList::fromData(odd::encoded(plain, encoding)), expected) << odd::name(encoding);
        EXPECT_EQ(PropertyList::fromData(odd::encoded(nulKey, encoding)), std::nullopt)
            << odd::name(encoding);
        EXPECT_EQ(PropertyList::fromData(odd::encoded(QString::fromUtf8(nestedXml(257)), encoding)),
                  std::nullopt)
            << odd::name(encoding);
        EXPECT_TRUE(PropertyList::fromData(odd::encoded(QString::fromUtf8(nestedXml(256)), encoding)))
            << odd::name(encoding);
    }
    // UTF-16 cut inside a unit.
    EXPECT_EQ(PropertyList::fromData(odd::encoded(plain, odd::Encoding::utf16LittleEndian).chopped(1)),
              std::nullopt);
}

// Reads `bytes` in a child process whose memory is capped, so that a reader that builds without
// bound or runs off its stack fails this test, not the machine or the rest of the suite. The
// stack is cut to 1 MiB, so a tree too deep for the library's recursion ends the child at a
// small size. 0 when it gave nothing, 1 when it gave a tree, -1 when the child was ended.
int readInChild(const QByteArray& bytes) {
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        const rlimit stack{rlim_t(1) << 20, rlim_t(1) << 20};
        ::setrlimit(RLIMIT_STACK, &stack);
#ifndef __SANITIZE_ADDRESS__ // the sanitizer's shadow memory takes far more address space
        const rlimit memory{rlim_t(2) << 30, rlim_t(2) << 30};
        ::setrlimit(RLIMIT_AS, &memory);
#endif
        ::_exit(PropertyList::fromData(bytes) ? 1 : 0);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Array i holds object i + 1 twice, `levels` deep, down to `bottom`: read afresh at every
// reference, the last level is built 2^(levels - 1) times.
QByteArray doubling(int levels, const QByteArray& bottom) {
    QList<QByteArray> objects;
    for (int i = 1; i < levels; ++i)
        objects << QByteArray("\xa2", 1) + char(i) + char(i);
    objects << bottom;
    return binaryList(objects, 4, 1, quint64(levels), 0);
}

QByteArray asciiObject(qsizetype length, char fill) {
    QByteArray head("\x5f\x12", 2); // a long ASCII string, its length in four bytes
    for (int shift = 24; shift >= 0; shift -= 8)
        head += char((length >> shift) & 0xff);
    return head + QByteArray(length, fill);
}

// A dictionary of `entries` keys, all one string of `keyLength` characters, each with value 0.
QByteArray sharedKey(int entries, qsizetype keyLength) {
    QByteArray dict("\xdf\x10", 2);
    dict += char(entries);
    dict += QByteArray(entries, '\x01') + QByteArray(entries, '\x02');
    return binaryList({dict, asciiObject(keyLength, 'k'), QByteArray("\x10\x00", 2)}, 4, 1, 3, 0);
}

// What the library would build, every shared child counted at each of its references, decides:
// objects, bytes of text (keys too) and a count past 2^64.
TEST(PropertyList, SharedChildrenCountEachTimeTheyAreReferenced) {
    const struct {
        const char* name;
        QByteArray bytes;
        bool read;
    } cases[] = {
        {"2^17 leaves", doubling(18, QByteArray("\x51x", 2)), true},
        {"2^21 leaves", doubling(22, QByteArray("\x51x", 2)), false},
        {"2^69 leaves", doubling(70, QByteArray("\x51x", 2)), false},
        {"512 times 64 KiB", doubling(10, asciiObject(64 << 10, 's')), true},
        {"2048 times 64 KiB", doubling(12, asciiObject(64 << 10, 's')), false},
        {"a 1 MiB key 40 times", sharedKey(40, 1 << 20), true},
        {"a 1 MiB key 80 times", sharedKey(80, 1 << 20), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readInChild(c.bytes), c.read ? 1 : 0) << c.name;
    const std::optional<QVariant> wide = PropertyList::fromData(cases[0].bytes);
    ASSERT_TRUE(wide);
    QVariant bottom = *wide;
    for (int level = 1; level < 18; ++level) {
        ASSERT_EQ(bottom.toList().size(), 2) << level;
        bottom = bottom.toList().last();
    }
    EXPECT_EQ(bottom, QVariant(QStringLiteral("x")));
}

// Units repeated `times` and closed with as many "</array>": the markup the parser skips holds
// closing tags it never sees, or opening tags it never sees.
QByteArray repeatedXml(const QByteArray& unit, int times) {
    QByteArray xml("<?xml version=\"1.0\"?><plist version=\"1.0\">");
    xml += unit.repeated(times) + QByteArray("</array>").repeated(times);
    return xml + "</plist>";
}

TEST(PropertyList, XmlDepthIsCountedAsTheParserReadsTheMarkup) {
    const QByteArray hidingClosings[] = {
        "<array><!--</array>-->",           "<array><?pi </array>?>",
        "<array><?pi \"?></array>\"?>",     "<array><string><![CDATA[</array>]]></string>",
        "<array><!DOCTYPE x \"</array>\">", "<array><!DOCTYPE x [<!ENTITY e \"</array>]>\">]>",
        "<array a=\"</array>\">",           "<array a=\"/>\">",
    };
    for (const QByteArray& unit : hidingClosings) {
        EXPECT_EQ(readInChild(repeatedXml(unit, 3)), 1) << unit.constData();
        EXPECT_EQ(readInChild(repeatedXml(unit, 100'000)), 0) << unit.constData();
    }
    // Openings the parser skips are no nesting: 300 of them in a list two deep.
    const QByteArray hidingOpenings = "<!--<array>--><?pi <dict>?><!DOCTYPE x \"<array>\">"
                                      "<string><![CDATA[<array>]]></string><string a=\"<dict>\">s</string>";
    const std::optional<QVariant> wide =
        PropertyList::fromData(repeatedXml("<array>" + hidingOpenings.repeated(300), 1));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->toList().size(), 600);
    EXPECT_EQ(wide->toList().first(), QVariant(QStringLiteral("<array>")));
}

TEST(PropertyList, LongArraysReadWhole) {
    constexpr int count = 200'000;
    QByteArray array("\xaf\x12", 2);
    QList<QByteArray> objects{QByteArray()};
    for (int i = 1; i <= count; ++i) {
        array += char(i >> 16) + QByteArray(1, char((i >> 8) & 0xff)) + char(i & 0xff);
        objects << QByteArray("\x12", 1) + char(0) + char(i >> 16) + char((i >> 8) & 0xff) + char(i & 0xff);
    }
    for (int shift = 24; shift >= 0; shift -= 8)
        array.insert(2 + (24 - shift) / 8, char((count >> shift) & 0xff));
    objects[0] = array;
    const std::optional<QVariant> tree = PropertyList::fromData(binaryList(objects, 4, 3, count + 1, 0));
    ASSERT_TRUE(tree);
    const QVariantList list = tree->toList();
    ASSERT_EQ(list.size(), count);
    for (int i : {0, 1, count / 2, count - 1})
        EXPECT_EQ(list.at(i), QVariant(qint64(i + 1))) << i;
}

} // namespace
