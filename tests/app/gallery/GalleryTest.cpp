// Runs the application gallery inside the simulated Mac on the seed and unpacks the tar
// stream it sends out into <build>/tests/app/gallery; every listed picture must be there and
// show something, and each light picture must differ from its dark twin.
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>

namespace {

int distinctColours(const QImage& image) {
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); y += 9)
        for (int x = 0; x < image.width(); x += 9)
            seen.insert(image.pixel(x, y));
    return int(seen.size());
}

TEST(AppGallery, EveryShotArrivesAndShowsSomething) {
    const QString out = binaryDir() + QStringLiteral("/tests/app/gallery");
    // The folder is also where the gallery is built: only the previous run's pictures go.
    QDir folder(out);
    for (const QString& old :
         folder.entryList({QStringLiteral("*.png"), QStringLiteral("gallery*.txt")}, QDir::Files))
        folder.remove(old);

    // The seed, then the gallery into a folder of the sandbox, then that folder as a tar stream;
    // `groups` (when not empty) are the only groups run, and the list arrives as `listName`.
    const QString inner = QStringLiteral(
        R"(set -e; "$1" >/dev/null; d=$(mktemp -d); ZENLAR_GALLERY_GROUPS="$3" "$2" "$d" >&2; )"
        R"([ "$4" = gallery.txt ] || mv "$d/gallery.txt" "$d/$4"; tar -C "$d" -cf - .)");
    QStringList files;
    const auto run = [&](const QStringList& profile, const QString& groups, const QString& listName) {
        QProcess sandbox;
        QProcess unpack;
        sandbox.setStandardOutputProcess(&unpack);
        sandbox.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        unpack.setWorkingDirectory(out);
        unpack.start(QStringLiteral("tar"), {QStringLiteral("-xf"), QStringLiteral("-")});
        sandbox.start(sourceDir() + QStringLiteral("/tests/macsim/macsim"),
                      profile + QStringList{QStringLiteral("--"), QStringLiteral("bash"),
                                            QStringLiteral("-c"), inner, QStringLiteral("gallery"),
                                            QStringLiteral(ZENLAR_SEED), QStringLiteral(ZENLAR_APP_GALLERY),
                                            groups, listName});
        ASSERT_TRUE(sandbox.waitForFinished(600000));
        ASSERT_TRUE(unpack.waitForFinished(60000));
        if (sandbox.exitCode() == 77 && qEnvironmentVariable("CI") != QLatin1String("true"))
            GTEST_SKIP() << "the simulated Mac cannot start here";
        ASSERT_EQ(sandbox.exitCode(), 0);
        ASSERT_EQ(unpack.exitCode(), 0);
        QFile list(out + QLatin1Char('/') + listName);
        ASSERT_TRUE(list.open(QIODevice::ReadOnly));
        const QStringList shot =
            QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_FALSE(shot.isEmpty());
        files += shot;
    };
    run({}, {}, QStringLiteral("gallery.txt"));
    if (HasFatalFailure() || IsSkipped()) return;
    // The thermal card's fanless note, in a second, small run on the fanless profile.
    run({QStringLiteral("--profile"), QStringLiteral("fanless")}, QStringLiteral("dashboard_fanless"),
        QStringLiteral("gallery-fanless.txt"));
    if (HasFatalFailure() || IsSkipped()) return;

    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const QImage image(out + QLatin1Char('/') + file);
        ASSERT_FALSE(image.isNull());
        // The window "main" at 1200 x 800, its small shots at the smallest 880 x 620; the menu
        // window 288 wide; all at 2 pixels a point.
        if (file.startsWith(QLatin1String("menu-")))
            EXPECT_EQ(image.width(), 2 * 288);
        else if (file.startsWith(QLatin1String("small-")))
            EXPECT_EQ(image.size(), QSize(1760, 1240));
        else
            EXPECT_EQ(image.size(), QSize(2400, 1600));
        EXPECT_GT(distinctColours(image), 8);
        if (file.endsWith(QLatin1String("-light.png"))) {
            QString dark = file;
            dark.replace(QLatin1String("-light.png"), QLatin1String("-dark.png"));
            EXPECT_NE(image, QImage(out + QLatin1Char('/') + dark).convertToFormat(image.format()));
        }
    }
    std::printf("app gallery: %lld pictures in %s\n", static_cast<long long>(files.size()), qPrintable(out));
}

} // namespace
