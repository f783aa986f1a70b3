// The dashboard end to end in the simulated Mac: the real model and main window, the fakes of
// powermetrics, sudo, osascript and purge. One model serves every test of this executable.
#include "support/MacSim.h"
#include "support/TestSupport.h"

#include "app/AppModel.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MainWindowView.h"
#include "app/shell/Toast.h"
#include "core/Background.h"
#include "core/CommandRunner.h"
#include "core/Defaults.h"
#include "monitoring/CoreAudioWatchdog.h"
#include "monitoring/SystemMetrics.h"
#include "monitoring/ThermalMonitor.h"
#include "panels/tools/dashboard/AudioWatchdogCard.h"
#include "panels/tools/dashboard/DashboardLogic.h"
#include "panels/tools/dashboard/DashboardView.h"
#include "panels/tools/dashboard/LiveMetrics.h"
#include "panels/tools/dashboard/ThermalCard.h"
#include "tweaks/TweakEngine.h"
#include "ui/MetricMeter.h"
#include "ui/TextLabel.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The powermetrics fake's scenario: an efficiency cluster and one numbered performance cluster,
// three samples that repeat in turn.
const QByteArray kScenario = R"(layout modern
cluster E-Cluster 4 600 912 1284 1752 2004 2256 2424
cluster P0-Cluster 4 660 924 1188 1452 1704 1968 2208 2400 2568 2724 2868 2988 3096 3204 3324 3408 3504
sample 0 E-Cluster 1180 37.25 55 3.5 .07 41
sample 0 P0-Cluster 702 3.11 100
sample 1 E-Cluster 1312 60 20 10 10 60
sample 1 P0-Cluster 2064 40 10 0 0 0 90
sample 2 E-Cluster 972 12 80 20
sample 2 P0-Cluster 3204 97.31 0 0 0 0 0 0 0 0 0 0 0 0 0 100
)";

// The pids of the sandbox's processes whose command name is `name`.
QStringList runningNamed(const QString& name) {
    // Looks through /proc and not at the model, so a process that outlived whatever started it is
    // found as well.
    QStringList found;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        // The listing also holds names that aren't pids, such as "self"; toLongLong() gives 0 for
        // them.
        if (pid.toLongLong() <= 0) continue;
        QFile comm(QStringLiteral("/proc/") + pid + QStringLiteral("/comm"));
        // A process can end between the listing and this open, which then fails, and the entry is
        // skipped. The kernel ends comm with a newline, hence trimmed(), and cuts names to 15
        // characters, so a longer name would not match; powermetrics has 12.
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name.toUtf8()) found << pid;
    }
    return found;
}

// Handling one event can queue another, so the queue is run several times. This doesn't wait for
// background work or other processes; for those the tests poll with awaitCondition() and call
// settle() inside the condition where widgets must catch up.
void settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Names come in the order the card lists its rows, so a comparison checks the sorting too.
QStringList rowNames(const ThermalCard& card) {
    QStringList names;
    for (const ClusterRowView* row : card.clusterRows())
        names << row->nameLabel()->fullText();
    return names;
}

QStringList rowSpeeds(const ThermalCard& card) {
    QStringList speeds;
    for (const ClusterRowView* row : card.clusterRows())
        speeds << row->speedLabel()->fullText();
    return speeds;
}

} // namespace

// Fixture around one model and one window that live as long as the suite. Clusters sampled, the
// admin state and the chosen panel can therefore carry over from one test to the next; SetUp() and
// TearDown() bring back the part that every test counts on.
class DashboardSim : public MacSimTest {
protected:
    static inline AppModel* s_model = nullptr;
    static inline MainWindow* s_window = nullptr;

    static void TearDownTestSuite() {
        // The stream is stopped while the model still exists. The window goes before the model,
        // because it was constructed with a reference to it.
        if (s_model) s_model->thermal().stopLive();
        delete s_window;
        delete s_model;
        s_window = nullptr;
        s_model = nullptr;
    }

    void SetUp() override {
        MacSimTest::SetUp();
        // A skip or fatal failure in the base SetUp() returns only from that function, so it has
        // to be asked for here before the sandbox is touched.
        if (IsSkipped() || HasFatalFailure()) return;
        // Written anew for every test, and ahead of the model's construction in the first one, so
        // the fake finds the scenario whenever it is started.
        QFile scenario(QStringLiteral("/var/macsim/tools/powermetrics/scenario"));
        ASSERT_TRUE(scenario.open(QIODevice::WriteOnly | QIODevice::Truncate));
        scenario.write(kScenario);
        // Closing flushes the buffered text to disk, where another process reads it.
        scenario.close();
        if (!s_model) {
            // Stored before the model and the window are constructed, so that both can find it set
            // from the start.
            Defaults::standard().setBool(QStringLiteral("didOnboard"), true);
            s_model = new AppModel();
            s_window = new MainWindow(*s_model);
            s_window->show();
            ASSERT_TRUE(await(s_model->bootChain(), 120000));
        }
        // A test may have closed or left the window hidden or chosen another panel; each one
        // starts on a visible dashboard.
        if (!s_window->isVisible()) s_window->show();
        s_model->setPanel(Panel::dashboard());
        settle();
        // Asks for the admin state again, since the previous test may have changed it.
        ASSERT_TRUE(await(engine().refreshAdminStatus()));
        settle();
        // The helpers below dereference dashboard() without a check, so a missing one has to end
        // the test here.
        ASSERT_TRUE(dashboard());
    }
    void TearDown() override {
        // s_model is still null when SetUp() returned early, and then there is nothing to stop.
        if (!s_model) return;
        thermal().stopLive();
        s_model->audioWatchdog().setEnabled(false);
    }

    TweakEngine& engine() { return s_model->engine(); }
    ThermalMonitor& thermal() { return s_model->thermal(); }
    // Null while another panel is shown. It is looked up on each call, as the detail view changes
    // with the panel; card() may be called only while the dashboard is up.
    DashboardView* dashboard() { return qobject_cast<DashboardView*>(s_window->view()->detailView()); }
    ThermalCard& card() { return *dashboard()->thermalCard(); }

    // Sampling must have begun by the time the click returns; otherwise the wait for its end would
    // succeed at once without a check having run. A failed ASSERT leaves only this helper, not the
    // test that called it.
    void clickSample() {
        ASSERT_FALSE(card().sampleButton()->isHidden());
        QTest::mouseClick(card().sampleButton(), Qt::LeftButton);
        ASSERT_TRUE(thermal().sampling());
        ASSERT_TRUE(awaitCondition([&] { return !thermal().sampling(); }, 60000));
        settle();
    }
    // Waits until no start of the live stream is still on its way and none runs.
    void expectNoStream() {
        // The order matters: a start still queued in the pool could launch powermetrics just after
        // a look at /proc had found none. So the pool is drained first, then its results are
        // delivered, and only then are the processes polled.
        ASSERT_TRUE(Background::pool()->waitForDone(30000));
        settle();
        ASSERT_TRUE(
            awaitCondition([] { return runningNamed(QStringLiteral("powermetrics")).isEmpty(); }, 15000));
        EXPECT_FALSE(thermal().live());
    }
    void startLive() {
        QTest::mouseClick(card().liveButton(), Qt::LeftButton);
        // Waits for both the model's flag and the actual process, as either could come first.
        ASSERT_TRUE(awaitCondition(
            [&] { return thermal().live() && !runningNamed(QStringLiteral("powermetrics")).isEmpty(); },
            30000));
        settle();
    }
};

// What the dashboard names about the Mac is what the Mac's own sysctl says, on every profile.
TEST_F(DashboardSim, ChipMemoryAndCoresAreTheSysctlFigures) {
    const auto sysctl = [](const char* name) {
        return CommandRunner::shell(QStringLiteral("sysctl -n ") + QLatin1String(name)).output;
    };
    // Needs 64 bits: 16 GB is 17179869184 bytes, beyond the 32-bit maximum of 4294967295. A failed
    // command or parse gives 0, which the assertions below catch before the texts are compared.
    const quint64 memsize = sysctl("hw.memsize").toULongLong();
    const int cores = sysctl("hw.ncpu").toInt();
    ASSERT_GT(memsize, 0u);
    ASSERT_GT(cores, 0);
    EXPECT_EQ(dashboard()->titleLine()->fullText(),
              DashboardLogic::titleLine(sysctl("machdep.cpu.brand_string"), memsize));
    QStringList cpuTexts;
    // The meter holds more than one kind of text, so the core count is looked for among all its
    // labels and not at a fixed place.
    for (const TextLabel* label : dashboard()->liveMetrics()->cpuMeter()->findChildren<TextLabel*>())
        cpuTexts << label->fullText();
    EXPECT_TRUE(cpuTexts.contains(DashboardLogic::cpuDetail(cores))) << cpuTexts.join(u'|').toStdString();
}

TEST_F(DashboardSim, CheckSpeedThroughThePromptAndCancelledChecks) {
    // The first part needs a model that has never sampled. As the model is shared, this holds only
    // if no earlier test in the run has taken a sample.
    ASSERT_TRUE(thermal().clusters().isEmpty());
    EXPECT_EQ(card().sampleButton()->text(), QStringLiteral("Check speed"));

    MacSim::setKnob(QStringLiteral("osascript-cancel"));
    clickSample();
    EXPECT_TRUE(card().clusterBlock()->isHidden());
    EXPECT_FALSE(card().sampleErrorLabel()->isHidden());
    EXPECT_EQ(card().sampleErrorLabel()->fullText(), QStringLiteral("Cancelled."));
    MacSim::clearKnob(QStringLiteral("osascript-cancel"));

    // Prompts are compared with the count so far, since the cancelled check before may have added
    // to it.
    const int prompts = MacSim::promptCount();
    clickSample();
    EXPECT_EQ(MacSim::promptCount(), prompts + 1);
    // The scenario names the efficiency cluster first, but the card puts performance cores on top.
    // The 0 comes from the P0-Cluster name.
    EXPECT_EQ(rowNames(card()), (QStringList{"Performance cores 0", "Efficiency cores"}));
    EXPECT_TRUE(card().sampleErrorLabel()->isHidden());
    // Kept to show further down that a cancelled re-check doesn't touch the time of the last good
    // one.
    const QString sampled = card().liveText()->fullText();
    EXPECT_TRUE(sampled.startsWith(QStringLiteral("Sampled "))) << sampled.toStdString();
    EXPECT_EQ(card().sampleButton()->text(), QStringLiteral("Re-check"));

    // A cancelled re-check keeps the speeds and their time, and shows no error.
    const QStringList speeds = rowSpeeds(card());
    MacSim::setKnob(QStringLiteral("osascript-cancel"));
    clickSample();
    // The model does record the cancellation; it is the card that leaves it out while it has
    // speeds to show.
    EXPECT_EQ(thermal().sampleError(), QStringLiteral("Cancelled."));
    EXPECT_EQ(rowSpeeds(card()), speeds);
    EXPECT_EQ(card().liveText()->fullText(), sampled);
    EXPECT_TRUE(card().sampleErrorLabel()->isHidden());
}

TEST_F(DashboardSim, LiveNeedsAdminStreamsAndEndsWhenTheDashboardGoes) {
    // The Live button is tested on a card that already has speeds. Run alone, this test has to
    // take a sample first; passwordless sudo is switched on just for that and off again, because
    // the next step needs sudo to refuse.
    if (thermal().clusters().isEmpty()) {
        MacSim::setKnob(QStringLiteral("sudo-nopasswd"));
        clickSample();
        MacSim::clearKnob(QStringLiteral("sudo-nopasswd"));
    }
    ASSERT_FALSE(card().clusterBlock()->isHidden());
    EXPECT_EQ(card().liveButton()->text(), QStringLiteral("Go live"));

    // sudo -n refused: the blocked sentence.
    QTest::mouseClick(card().liveButton(), Qt::LeftButton);
    ASSERT_TRUE(awaitCondition(
        [&] {
            // Events are run inside the condition, because the label changes only after the
            // model's refusal has reached the card.
            settle();
            return thermal().liveBlocked().has_value() && !card().liveBlockedLabel()->isHidden();
        },
        30000));
    EXPECT_EQ(
        card().liveBlockedLabel()->fullText(),
        QStringLiteral("Live speeds need Admin Access unlocked — powermetrics has to keep running as root."));

    MacSim::setKnob(QStringLiteral("sudo-nopasswd"));
    startLive();
    EXPECT_TRUE(card().liveBlockedLabel()->isHidden());
    EXPECT_EQ(card().liveText()->fullText(), QStringLiteral("Live · refreshing every second"));
    EXPECT_FALSE(card().liveDot()->isHidden());
    EXPECT_EQ(card().liveButton()->text(), QStringLiteral("Stop live"));
    EXPECT_TRUE(card().sampleButton()->isHidden());
    const QStringList first = rowSpeeds(card());
    ASSERT_TRUE(awaitCondition(
        [&] {
            settle();
            // dashboard() is tested first, since card() would dereference null without it. The
            // scenario's three samples differ for both clusters, so a stream that arrives must
            // change the rows.
            return dashboard() && rowSpeeds(card()) != first;
        },
        30000))
        << "the rows follow the stream";

    // Leaving the dashboard ends the stream; the forwarded SIGTERM is on record.
    const auto signalsBefore = MacSim::calls(QStringLiteral("sudo-signal")).size();
    // Only the panel changes here; nobody presses "Stop live", so the end of the stream must come
    // from the dashboard going away.
    s_model->setPanel(Panel::favorites());
    settle();
    expectNoStream();
    EXPECT_GT(MacSim::calls(QStringLiteral("sudo-signal")).size(), signalsBefore);

    // Back: the last speeds, and "Go live" again.
    s_model->setPanel(Panel::dashboard());
    settle();
    ASSERT_TRUE(dashboard());
    EXPECT_EQ(rowNames(card()), (QStringList{"Performance cores 0", "Efficiency cores"}));
    EXPECT_EQ(card().liveButton()->text(), QStringLiteral("Go live"));

    // Minimising "main" is not leaving: Qt hides and shows its widgets spontaneously, and the
    // stream and the sampler's viewer count stay as they are.
    startLive();
    SystemMetrics& metrics = s_model->metrics();
    // The dashboard on screen is the one viewer at this point, the baseline for the minimised and
    // restored states.
    ASSERT_EQ(metrics.subscribers(), 1);
    for (const bool minimised : {true, false}) {
        SCOPED_TRACE(minimised);
        if (minimised)
            s_window->showMinimized();
        else
            s_window->showNormal();
        settle();
        // Makes sure the window state really changed; otherwise the checks after it would pass
        // without testing anything.
        ASSERT_EQ(s_window->isMinimized(), minimised);
        EXPECT_TRUE(thermal().live());
        EXPECT_FALSE(runningNamed(QStringLiteral("powermetrics")).isEmpty());
        EXPECT_EQ(metrics.subscribers(), 1);
        EXPECT_EQ(card().liveButton()->text(), QStringLiteral("Stop live"));
    }

    // Closing "main" is leaving too.
    s_window->close();
    settle();
    expectNoStream();
    // The window object survives its close and is shown again, as the later tests share it.
    s_window->show();
    s_model->setPanel(Panel::dashboard());
    settle();
    ASSERT_TRUE(dashboard());

    // "Go live" and at once away: no stream either.
    QTest::mouseClick(card().liveButton(), Qt::LeftButton);
    // The panel changes before any events are run, so the start can still be under way when the
    // dashboard goes. A stream that came up late would have no card left to stop it.
    s_model->setPanel(Panel::favorites());
    settle();
    expectNoStream();
}

TEST_F(DashboardSim, TheSamplerCountsTheDashboardWhileItIsOnScreen) {
    SystemMetrics& metrics = s_model->metrics();
    // SetUp() has put the dashboard on screen, which accounts for the one viewer.
    EXPECT_EQ(metrics.subscribers(), 1);
    s_model->setPanel(Panel::favorites());
    settle();
    EXPECT_EQ(metrics.subscribers(), 0);
    s_model->setPanel(Panel::dashboard());
    settle();
    EXPECT_EQ(metrics.subscribers(), 1);
    s_window->close();
    settle();
    EXPECT_EQ(metrics.subscribers(), 0);
    s_window->show();
    settle();
    // Showing the window again is enough to be counted: the panel is still the dashboard and isn't
    // set anew.
    EXPECT_EQ(metrics.subscribers(), 1);
}

TEST_F(DashboardSim, PurgeRunsOnceAsRootAndTheToastSaysSo) {
    // The cast gives access to busy(), which the plain action button doesn't offer to this test.
    auto* chip = qobject_cast<MeterActionButton*>(dashboard()->liveMetrics()->memoryMeter()->actionButton());
    ASSERT_TRUE(chip);
    QTest::mouseClick(chip, Qt::LeftButton);
    ASSERT_TRUE(awaitCondition(
        [&] {
            settle();
            return engine().lastMessage() == QStringLiteral("Purge Inactive Memory — done.");
        },
        60000));
    // Exactly one call is expected, so a click that started the command twice would fail here.
    const auto purges = MacSim::calls(QStringLiteral("purge"));
    ASSERT_EQ(purges.size(), 1u);
    EXPECT_TRUE(purges[0].asRoot);
    EXPECT_EQ(s_window->view()->toast()->message(), QStringLiteral("Purge Inactive Memory — done."));
    // The button may leave its busy state a little after the message appears, so this is waited
    // for and not checked at once.
    ASSERT_TRUE(awaitCondition([&] { return !chip->busy(); }));
}

TEST_F(DashboardSim, UnlockTurnsTheAdminCardAndTheWatchdogSentence) {
    // The whole test is about the change from locked to unlocked, so it must start locked.
    ASSERT_FALSE(engine().adminUnlocked());
    QPushButton* button = dashboard()->adminButton();
    EXPECT_EQ(button->text(), QStringLiteral("Unlock"));
    s_model->audioWatchdog().setEnabled(true);
    settle();
    // The sentence checked next belongs to a watchdog that has not acted yet.
    ASSERT_FALSE(s_model->audioWatchdog().lastAction().has_value());
    AudioWatchdogCard* watchdog = dashboard()->watchdogCard();
    EXPECT_EQ(
        watchdog->statusLabel()->fullText(),
        QStringLiteral(
            "Watching… unlock Admin Access above so it can restart silently, without a password prompt."));

    const int prompts = MacSim::promptCount();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(awaitCondition(
        [&] {
            settle();
            return engine().adminUnlocked() && button->text() == QStringLiteral("Lock");
        },
        60000));
    EXPECT_EQ(MacSim::promptCount(), prompts + 1);
    // The button is relabelled and not replaced, so the pointer taken at the start stays valid.
    EXPECT_EQ(dashboard()->adminButton(), button);
    // Only the beginning is compared, because the figure after "now" depends on the moment.
    EXPECT_TRUE(watchdog->statusLabel()->fullText().startsWith(QStringLiteral("Watching coreaudiod (now ")))
        << watchdog->statusLabel()->fullText().toStdString();
    // Locks again, since the model is shared and other tests expect prompts or a refusal from
    // sudo.
    ASSERT_TRUE(await(engine().lockAdmin(), 60000));
}
