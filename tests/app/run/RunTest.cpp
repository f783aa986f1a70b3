/*
 * Runs the run script as a child process with its screenshot option, then checks what it left
 * behind. The exit status and the error output are judged first, since the virtual server's pid is
 * read from that text. The picture is then checked for size, variety of colour and the switches'
 * final state.
 */
#include "support/TestSupport.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(Run, ScreenshotOnAnXvfbOfItsOwn) {
    QTemporaryDir out;
    const QString shot = out.filePath(QStringLiteral("shot.png"));
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without these two the script cannot draw on the desktop of whoever runs the tests.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("XAUTHORITY"));
    env.insert(QStringLiteral("ZENLAR_BUILD_DIR"), binaryDir());
    run.setProcessEnvironment(env);
    run.start(sourceDir() + QStringLiteral("/scripts/run"),
              {QStringLiteral("--no-build"), QStringLiteral("--screenshot"), shot});
    ASSERT_TRUE(run.waitForFinished(180000));
    const QString errors = QString::fromUtf8(run.readAllStandardError());
    // Only exit code 1 together with this message skips; where CI is "true" the same failure
    // reaches the assertion below.
    if (run.exitCode() == 1 && errors.contains(QLatin1String("cannot start here")) &&
        qEnvironmentVariable("CI") != QLatin1String("true"))
        GTEST_SKIP() << errors.toStdString();
    ASSERT_EQ(run.exitCode(), 0) << errors.toStdString();

    const QRegularExpressionMatch xvfb = QRegularExpression(QStringLiteral("Xvfb pid (\\d+)")).match(errors);
    ASSERT_TRUE(xvfb.hasMatch()) << errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/") + xvfb.captured(1)))
        << "the Xvfb outlived the run";

    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(1512, 982));
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 5)
        for (int x = 0; x < image.width(); x += 5)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 8);

    // The menu window, at the screen's top right, has painted the state boot ended with: the
    // seeded Mac's three favourites are on, so their switches at its trailing edge are filled
    // with the accent colour (before boot they are off, grey).
    int accent = 0;
    // The region is 90 rows by 72 columns, 6480 pixels, of which more than 360 must be accent, 120
    // for each of three switches.
    for (int y = 195; y < 285; ++y)
        for (int x = image.width() - 72; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 140 && c.blue() < 90) ++accent;
        }
    EXPECT_GT(accent, 3 * 120)
        << "the menu window's switches were photographed before they showed boot's state";
}

} // namespace
