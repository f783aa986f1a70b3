// A status command that never ends cannot keep a scan unfinished.
#include "core/Background.h"
#include "core/CommandRunner.h"
#include "core/Log.h"
#include "core/SystemInfo.h"
#include "tweaks/TweakEngine.h"

#include "support/MacSim.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QSet>
#include <QTimer>
#include <unistd.h>

class StuckProbe : public MacSimTest {};

TEST_F(StuckProbe, ReportingScanEndsWithTheStuckTweakUnknown) {
    TweakEngine::Environment env = TweakEngine::system();
    ASSERT_EQ(env.tweaks.size(), 51);
    TweakEngine reference(env);
    ASSERT_TRUE(await(reference.refreshAll(true)));

    // A child that ignores SIGTERM keeps the pipes open, as a wedged tool's helper would.
    const QByteArray word = "86400." + QByteArray::number(::getpid());
    const QString sleeper = QStringLiteral("sleep ") + QString::fromLatin1(word);
    Tweak& stuck = env.tweaks[7];
    stuck.statusCommand = QStringLiteral("(trap '' TERM; ") + sleeper + QStringLiteral(") & ") + sleeper;
    // The engine hands its limit to the probe shell. Only the stuck command gets the short one:
    // on a loaded machine a real status command may well take more than a second.
    env.probeTimeLimit = std::chrono::seconds(1);
    env.probeShell = [command = stuck.statusCommand](const QString& line, std::chrono::seconds limit) {
        EXPECT_EQ(limit, std::chrono::seconds(1));
        return CommandRunner::shellWithin(line, line == command ? limit : TweakEngine::kProbeTimeLimit);
    };

    TweakEngine engine(env);
    LogCapture log;
    ASSERT_TRUE(await(engine.refreshAll(true), 60000));
    EXPECT_FALSE(engine.isRefreshing());
    EXPECT_FALSE(engine.scanProgress().has_value());
    ASSERT_TRUE(engine.scanSummary().has_value());
    EXPECT_EQ(engine.scanSummary()->checked, 51);

    EXPECT_EQ(engine.stateOf(stuck.key), TweakState::unknown);
    const TweakState stuckBefore = reference.stateOf(stuck.key);
    EXPECT_EQ(engine.scanSummary()->applied,
              reference.scanSummary()->applied - (stuckBefore == TweakState::applied ? 1 : 0));
    EXPECT_EQ(engine.scanSummary()->unavailable,
              reference.scanSummary()->unavailable - (stuckBefore == TweakState::unavailable ? 1 : 0));
    for (const Tweak& tweak : env.tweaks) {
        if (tweak.key == stuck.key) continue;
        EXPECT_EQ(engine.stateOf(tweak.key), reference.stateOf(tweak.key)) << tweak.key.toStdString();
    }

    EXPECT_EQ(log.messages(QStringLiteral("ERROR")),
              QStringList{QStringLiteral("status of ") + stuck.key + QStringLiteral(" (\"") + stuck.title +
                          QStringLiteral("\") unknown: the command was stopped after 1 second")});
    EXPECT_EQ(processesWithArgument(word), 0);
}

// A csrutil that never answers cannot keep a scan unfinished either: the SIP read stops at its
// limit and counts as enabled, once for the whole scan, and the next read asks again.
TEST_F(StuckProbe, HeldSipReadEndsTheScanWithSipBoundTweaksUnavailable) {
    SystemInfo::SipReader sip(std::chrono::seconds(1));
    TweakEngine::Environment env = TweakEngine::system();
    env.sipEnabled = [&sip] { return sip.enabled(); };
    TweakEngine engine(env);
    // Fewer pool threads than tweaks, whatever the machine: probes start after the first read.
    const int poolSize = Background::pool()->maxThreadCount();
    Background::pool()->setMaxThreadCount(8);

    // A stopped csrutil records no call; each one leaves its own marker while it waits.
    QSet<QString> reads;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&reads] {
        const QDir held(MacSim::stateDir() + QStringLiteral("/held"));
        for (const QString& marker : held.entryList({QStringLiteral("csrutil.*")}, QDir::Files))
            reads.insert(marker);
    });
    watch.start(20);
    MacSim::hold(QStringLiteral("csrutil"));
    const bool ended = await(engine.refreshAll(true), 45000);
    const int held = MacSim::heldCount(QStringLiteral("csrutil"));
    MacSim::release(QStringLiteral("csrutil"));
    watch.stop();
    Background::pool()->setMaxThreadCount(poolSize);
    ASSERT_TRUE(ended);
    EXPECT_EQ(held, 0) << "a stopped csrutil is still running";
    EXPECT_EQ(reads.size(), 1) << reads.values().join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(engine.scanSummary().has_value());
    EXPECT_EQ(engine.scanSummary()->checked, 51);
    qsizetype sipBound = 0;
    for (const Tweak& tweak : env.tweaks) {
        if (!tweak.sipRequired) continue;
        ++sipBound;
        EXPECT_EQ(engine.stateOf(tweak.key), TweakState::unavailable) << tweak.key.toStdString();
    }
    EXPECT_GT(sipBound, 0);
    EXPECT_EQ(sip.ifKnown(), std::nullopt);

    MacSim::setKnob(QStringLiteral("csrutil-status"), QStringLiteral("disabled"));
    EXPECT_FALSE(sip.enabled());
    EXPECT_EQ(sip.ifKnown(), std::optional<bool>(false));
}
