/*
 * Checks RegularFile::read against files it must return whole, a size limit it must respect, and
 * paths it must answer with nullopt, all laid out in a temporary home.
 */
#include "platform/RegularFile.h"
#include "support/OddFiles.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(RegularFile, ReadsRegularFilesOfABoundedSizeOnly) {
    const TemporaryHome home;
    const QString plain = home.file(QStringLiteral("plain"));
    const QString empty = home.file(QStringLiteral("empty"));
    const QString link = home.file(QStringLiteral("link"));
    for (const auto& [path, bytes] :
         {std::pair{plain, QByteArray("plain")}, std::pair{empty, QByteArray()}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    ASSERT_EQ(::symlink(QFile::encodeName(plain).constData(), QFile::encodeName(link).constData()), 0);
    EXPECT_EQ(RegularFile::read(plain), QByteArray("plain"));
    // An empty file gives a present but empty value, unlike the nullopt of a missing one.
    EXPECT_EQ(RegularFile::read(empty), QByteArray(""));
    EXPECT_EQ(RegularFile::read(link), QByteArray("plain"));
    // The limit is inclusive: five bytes pass a limit of 5, and under 4 they give nothing rather
    // than a shortened text.
    EXPECT_EQ(RegularFile::read(plain, 5), QByteArray("plain"));
    EXPECT_EQ(RegularFile::read(plain, 4), std::nullopt);
    EXPECT_EQ(RegularFile::read(home.path()), std::nullopt);
    EXPECT_EQ(RegularFile::read(home.file(QStringLiteral("missing"))), std::nullopt);
    for (const odd::Kind kind : odd::kKinds) {
        const QString path = home.file(QStringLiteral("odd-%1").arg(int(kind)));
        odd::lay(kind, path, "{", "}");
        // Holds a value beforehand, so the last check passes only if read ran and assigned
        // nullopt.
        std::optional<QByteArray> bytes{"unset"};
        EXPECT_TRUE(odd::returnsUnaided(path, [&] { bytes = RegularFile::read(path); })) << odd::name(kind);
        EXPECT_FALSE(bytes.has_value()) << odd::name(kind);
    }
}

} // namespace
