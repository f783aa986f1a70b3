// The application's sheets on an X server without a window manager, as scripts/run starts one:
// an Xvfb of this test's own holds the windows of zenlar_stacking_check, which runs the
// application inside the simulated Mac and checks the stacking from the server's side.
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// An Xvfb on the first free display of :54 to :59, with an authority file of its own, ended
// when this object goes.
class OwnXvfb {
public:
    explicit OwnXvfb(const QString& folder) : m_authority(folder + QStringLiteral("/Xauthority")) {
        for (int n = 54; n <= 59 && m_display.isEmpty(); ++n) {
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
            if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) || QFileInfo::exists(socket))
                continue;
            const QString display = QStringLiteral(":%1").arg(n);
            QFile::remove(m_authority);
            QFile file(m_authority);
            if (!file.open(QIODevice::WriteOnly)) return;
            file.close();
            const QString cookie =
                QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, u'0') +
                QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, u'0');
            if (QProcess::execute(QStringLiteral("xauth"),
                                  {QStringLiteral("-q"), QStringLiteral("-f"), m_authority,
                                   QStringLiteral("add"), display, QStringLiteral("."), cookie}) != 0)
                return;
            m_server.setStandardOutputFile(folder + QStringLiteral("/xvfb.log"), QIODevice::Append);
            m_server.setStandardErrorFile(folder + QStringLiteral("/xvfb.log"), QIODevice::Append);
            m_server.start(QStringLiteral("Xvfb"),
                           {display, QStringLiteral("-screen"), QStringLiteral("0"),
                            QStringLiteral("1512x982x24"), QStringLiteral("-auth"), m_authority,
                            QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            if (!m_server.waitForStarted()) return;
            // Up once its socket is there; gone at once when another server took the number.
            for (int i = 0; i < 200 && !QFileInfo::exists(socket); ++i)
                if (m_server.waitForFinished(50)) break;
            if (m_server.state() == QProcess::Running && QFileInfo::exists(socket)) m_display = display;
        }
    }
    ~OwnXvfb() {
        if (m_server.state() == QProcess::NotRunning) return;
        m_server.terminate();
        if (!m_server.waitForFinished(10000)) m_server.kill();
        m_server.waitForFinished();
    }
    OwnXvfb(const OwnXvfb&) = delete;
    OwnXvfb& operator=(const OwnXvfb&) = delete;

    // Empty when no server could be started.
    QString display() const { return m_display; }
    QString authority() const { return m_authority; }

private:
    QString m_authority;
    QString m_display;
    QProcess m_server;
};

TEST(SheetStacking, OnAnXvfbWithoutAWindowManager) {
    const bool ci = qEnvironmentVariable("CI") == QLatin1String("true");
    for (const char* tool : {"Xvfb", "xauth", "xdotool"}) {
        if (!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) continue;
        const std::string why = std::string(tool) + " is missing (scripts/setup installs it)";
        if (ci) FAIL() << why;
        GTEST_SKIP() << why;
    }
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    OwnXvfb xvfb(work.path());
    ASSERT_FALSE(xvfb.display().isEmpty()) << "no Xvfb could be started on :54 to :59";

    QProcess check;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), xvfb.display());
    env.insert(QStringLiteral("XAUTHORITY"), xvfb.authority());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    check.setProcessEnvironment(env);
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(sourceDir() + QStringLiteral("/tests/macsim/macsim"),
                {QStringLiteral("--display"), QStringLiteral("--"), QStringLiteral(ZENLAR_STACKING_CHECK)});
    ASSERT_TRUE(check.waitForFinished(600000));
    const QByteArray output = check.readAll();
    std::fwrite(output.constData(), 1, size_t(output.size()), stdout);
    if (check.exitCode() == 77 && !ci) GTEST_SKIP() << "the simulated Mac cannot start here";
    EXPECT_EQ(check.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(check.exitCode(), 0) << "zenlar_stacking_check failed; its report is above";
}

} // namespace
