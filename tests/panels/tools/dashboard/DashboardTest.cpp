// The dashboard offscreen over a real engine (fixture commands in files, FIFOs holding runs
// open), with the sampler, the thermal monitor and the watchdog over fake readers.
#include "support/TweakEngineFixture.h"

#include "monitoring/CoreAudioWatchdog.h"
#include "monitoring/SystemMetrics.h"
#include "monitoring/ThermalMonitor.h"
#include "panels/tools/dashboard/AudioWatchdogCard.h"
#include "panels/tools/dashboard/DashboardView.h"
#include "panels/tools/dashboard/LiveMetrics.h"
#include "panels/tools/dashboard/PresetButton.h"
#include "panels/tools/dashboard/ThermalCard.h"
#include "platform/GpuStatsFake.h"
#include "platform/HostStatsFake.h"
#include "platform/NetCountersFake.h"
#include "platform/ThermalStateSourceFake.h"
#include "ui/BusyButton.h"
#include "ui/GlyphTile.h"
#include "ui/MetricMeter.h"
#include "ui/Pill.h"
#include "ui/Sparkline.h"
#include "ui/Spinner.h"
#include "ui/StatTile.h"
#include "ui/SymbolView.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/ToggleSwitch.h"

#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <algorithm>

// Runs the dashboard and its cards offscreen and checks what they show and do as the engine and
// the monitors beneath them change. The fixture wires the sampler, the thermal monitor and the
// watchdog to fake readers and one clock that moves only when a test moves it. A test changes a
// fake, samples or clicks, then turns the event loop with settle or awaitCondition before it reads
// the widgets. FIFOs, gates and semaphores hold commands open so that the states in between can be
// seen, and a held command must be released before the test can see it finish. The access structs
// reach the private sampling step and the timers, whose presence stands for running.
struct SystemMetricsTestAccess {
    static void sample(SystemMetrics& m) { m.sample(); }
    static bool sampling(const SystemMetrics& m) { return m.m_timer != nullptr; }
};
// The timer's presence is the test, because the stored setting alone would not show that the
// watchdog has really started.
struct CoreAudioWatchdogTestAccess {
    static bool watching(const CoreAudioWatchdog& w) { return w.m_timer != nullptr; }
};

namespace {

constexpr quint64 GiB = 1024ull * 1024 * 1024;

// The efficiency cluster comes first in this text, while the thermal card test expects the
// performance row first. That way the test proves the order is the monitor's own and not the
// input's.
const QString kSample = QStringLiteral(R"(**** Processor usage ****

E-Cluster HW active frequency: 1180 MHz
E-Cluster HW active residency:  37.25% (600 MHz:  55% 2064 MHz:  45%)
E-Cluster idle residency:  62.75%

P0-Cluster HW active frequency: 702 MHz
P0-Cluster HW active residency:   3.11% (660 MHz: 100% 3504 MHz:   0%)
P0-Cluster idle residency:  96.89%
)");

// Collects labels at any depth. isHidden is false for a label whose ancestor alone is hidden, so
// the texts can still be read after the whole view is hidden, as ASampleUpdatesInPlace does.
// fullText keeps the result independent of the width.
QStringList texts(const QWidget* widget) {
    QStringList out;
    for (const TextLabel* label : widget->findChildren<TextLabel*>())
        if (!label->isHidden()) out << label->fullText();
    return out;
}

} // namespace

class DashboardTest : public TweakEngineFixture {
protected:
    // The monitors below keep pointers to these fakes. Members are destroyed in reverse order, so
    // the fakes must stay declared first to outlive them.
    HostStatsFake host;
    NetCountersFake net;
    GpuStatsFake gpu;
    ThermalStateSourceFake thermalSource;
    // Shared by all three monitors through lambdas that read it on each call. Rates depend on the
    // time between samples, so tests add one second before each sample to keep the sums simple.
    QDateTime now = QDateTime(QDate(2026, 3, 5), QTime(10, 0), QTimeZone::utc());
    std::unique_ptr<SystemMetrics> metrics;
    std::unique_ptr<ThermalMonitor> thermal;
    std::unique_ptr<CoreAudioWatchdog> watchdog;
    std::unique_ptr<TweakEngine> tweaks;
    // Atomic because the one-shot command runs off the test's thread:
    // ThermalTrailingSlotKeepsOneWidth goes on turning the event loop while a command waits at the
    // gate.
    std::atomic<int> oneShots{0};
    // Read when a one-shot command starts, so it has to be set before the click that starts one.
    // Each held command then needs one release of oneShotGate.
    std::atomic<bool> holdOneShot{false};
    QSemaphore oneShotGate;
    // Starts with no permits, so the slow SIP read blocks until a test releases one.
    QSemaphore sipGate;
    // Empty means the answer is not known yet, which leaves the tile to wait for the slow read.
    std::optional<bool> sipKnown;

    void SetUp() override {
        host.ticks = HostStats::CpuTicks{0, 0, 0, 0};
        host.used = 4 * GiB;
        SystemMetrics::Environment s;
        s.host = &host;
        s.net = &net;
        s.gpu = &gpu;
        s.thermal = &thermalSource;
        s.clock = [this] { return now; };
        s.memTotalBytes = 16 * GiB;
        metrics = std::make_unique<SystemMetrics>(s);

        ThermalMonitor::Environment t;
        t.thermal = &thermalSource;
        // Counts after the gate, so oneShots holds the commands that got through, not those still
        // waiting.
        t.admin = [this](const QString&) {
            if (holdOneShot) oneShotGate.acquire();
            ++oneShots;
            return CommandResult{kSample, {}, 0};
        };
        // With no passwordless access, going live must end in the blocked sentence. The stream
        // below therefore has nothing to deliver and hands back a null handle.
        t.hasPasswordlessAdmin = [] { return false; };
        t.streamAdmin = [](const QString&, const std::function<void(const QString&)>&,
                           const std::function<void()>&) {
            return std::shared_ptr<CommandRunner::StreamHandle>();
        };
        t.clock = [this] { return now; };
        thermal = std::make_unique<ThermalMonitor>(t);

        // The same store the switch test reads back, which is how that test can tell a write from
        // none.
        CoreAudioWatchdog::Environment w{.settings = Defaults::standard()};
        // No reading at all, as opposed to a reading of zero. The card's status line still shows
        // 0% in that case.
        w.readCPUSeconds = [] { return std::optional<double>(); };
        w.clock = [this] { return now; };
        w.hasPasswordlessAdmin = [] { return false; };
        watchdog = std::make_unique<CoreAudioWatchdog>(w);
    }

    // The first four facts answer at once. Only sipEnabled can block, and it then reports false,
    // so "Disabled" on the tile can come only from the slow read, since dashboard() makes the
    // quick answer true.
    DashboardView::MacFacts facts() {
        DashboardView::MacFacts f;
        f.chip = [] { return QStringLiteral("Apple M2"); };
        f.physicalMemory = [] { return 16 * GiB; };
        f.osShortVersion = [] { return QStringLiteral("15.3.0"); };
        f.sipEnabledIfKnown = [this] { return sipKnown; };
        f.sipEnabled = [this] {
            sipGate.acquire();
            return false;
        };
        return f;
    }
    // The quick SIP answer is set before the view is built, so tests that never release sipGate do
    // not depend on the blocking read. The view refers to the engine and the monitors and must be
    // dropped before them.
    std::unique_ptr<DashboardView> dashboard(TweakEngine& engine) {
        sipKnown = true;
        return std::make_unique<DashboardView>(engine, *metrics, *thermal, *watchdog, nullptr, facts());
    }
    // Two turns, because the view can follow a change in the engine one turn later, and a single
    // pass could read the widgets too early.
    static void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Preset buttons and the two wide buttons are different classes, so they are gathered under
    // their common base to be checked in one loop.
    static QList<QAbstractButton*> batchButtons(const DashboardView& view) {
        QList<QAbstractButton*> all;
        for (PresetButton* p : view.presetButtons())
            all << p;
        all << view.applyRecommendedButton() << view.revertAllButton();
        return all;
    }
    // The button must be a PresetButton or a BusyButton, as those from batchButtons are: the
    // second cast is used without a check. Both the busy flag and a shown spinner are needed for
    // true.
    static bool spinning(QAbstractButton* button) {
        if (auto* p = qobject_cast<PresetButton*>(button)) return p->busy() && !p->spinner()->isHidden();
        auto* b = qobject_cast<BusyButton*>(button);
        return b->busy() && !b->spinner()->isHidden();
    }
};

TEST_F(DashboardTest, PresetsApplyAndEveryBatchButtonWaitsForARunningBatch) {
    const QString fifo = makeFifo(QStringLiteral("batch.fifo"));
    Tweak held = stateTweak(QStringLiteral("held"), QStringLiteral("Held"));
    held.recommended = true;
    // The wait goes in front of the real command, so the state file stays OFF and the batch stays
    // open until the FIFO is released.
    held.applyCommand = holdOn(fifo) + held.applyCommand;
    writeState(QStringLiteral("held"), "OFF");
    auto e = engine({held});
    scan(*e);
    auto view = dashboard(*e);
    view->resize(900, 1400);
    view->show();
    settle();

    // An assertion that stops the test, because the lines below index the third button.
    ASSERT_EQ(view->presetButtons().size(), 11);
    const Preset& third = Presets::all().at(2);
    EXPECT_EQ(view->presetButtons().at(2)->toolTip().toStdString(),
              (third.name + QLatin1Char('\n') + third.blurb).toStdString());
    QTest::mouseClick(view->presetButtons().at(2), Qt::LeftButton);
    // The next click needs the button the view enables a turn or more after the batch.
    ASSERT_TRUE(awaitCondition([&] {
        // The loop is turned inside the condition, so that each check sees a view that has had its
        // chance to catch up with the engine.
        settle();
        return e->lastMessage().has_value() && !e->batchRunning() &&
               view->applyRecommendedButton()->isEnabled();
    }));
    // A preset that finds nothing left to apply still reports a sentence and ends its batch. It
    // never touches the FIFO, so this first click needs no release.
    EXPECT_TRUE(e->lastMessage()->startsWith(third.name + QStringLiteral(": already active")))
        << e->lastMessage()->toStdString();

    QTest::mouseClick(view->applyRecommendedButton(), Qt::LeftButton);
    // Waits for the view as well as the engine: the batch may be running before the buttons have
    // changed.
    ASSERT_TRUE(awaitCondition([&] {
        settle();
        return e->batchRunning() && !view->revertAllButton()->isEnabled();
    }));
    // Every batch button must change, not just the one that was clicked.
    for (QAbstractButton* button : batchButtons(*view)) {
        EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
        EXPECT_TRUE(spinning(button)) << button->text().toStdString();
    }
    // Disabled buttons take no click: no second batch starts.
    QTest::mouseClick(view->revertAllButton(), Qt::LeftButton);
    // Comes only after the refused click. Released earlier, the batch could end and the buttons
    // come back, and the click would then start a real revert.
    release(fifo);
    ASSERT_TRUE(awaitCondition([&] {
        settle();
        return !e->batchRunning() && view->revertAllButton()->isEnabled();
    }));
    for (QAbstractButton* button : batchButtons(*view)) {
        EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();
        EXPECT_FALSE(spinning(button)) << button->text().toStdString();
    }
    // A revert would have left OFF here, so ON shows that only the apply ran.
    EXPECT_EQ(readState(QStringLiteral("held")), "ON") << "the revert click came while the batch ran";
    EXPECT_EQ(view->appliedTile()->findChildren<TextLabel*>().size() > 0, true);
    EXPECT_TRUE(texts(view->appliedTile()).contains(QStringLiteral("1")));
}

// Two clicks delivered in one turn of the event loop, as a quick double click can be: the
// first click's batch disables the buttons before the second reaches them.
TEST_F(DashboardTest, ADoubleClickOnABatchButtonStartsOneBatch) {
    enum class Button { preset, recommended, revertAll };
    const struct {
        const char* name;
        Button button;
        // Each row starts in the state its button has to change: OFF for the two that apply, ON
        // for the revert. Otherwise there would be no command to count.
        QByteArray initial;
        QString beginEvent; // the batch's own, where it writes one
    } rows[] = {
        {"Balanced preset", Button::preset, "OFF", QStringLiteral("event=preset.begin ")},
        {"Apply Recommended", Button::recommended, "OFF", QString()},
        {"Revert All", Button::revertAll, "ON", QStringLiteral("event=revertAll.begin ")},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh key for each row keeps its state file and its run count apart from those of the
        // row before.
        const QString key = QStringLiteral("t%1").arg(++n);
        Tweak t = stateTweak(key, QStringLiteral("T"));
        t.recommended = true; // in the recommended set and the Balanced preset
        // Put in front of both commands, this appends one line to the key's .runs file each time
        // either runs. The file's line count is then the number of runs.
        const QString counted =
            QStringLiteral("print x >> ") + quoted(key + QStringLiteral(".runs")) + QStringLiteral("; ");
        t.applyCommand = counted + t.applyCommand;
        t.revertCommand = counted + t.revertCommand;
        writeState(key, row.initial);
        auto e = engine({t});
        scan(*e);
        auto view = dashboard(*e);
        view->resize(900, 1400);
        view->show();
        settle();
        QAbstractButton* button = view->presetButtons().first();
        if (row.button == Button::recommended) button = view->applyRecommendedButton();
        if (row.button == Button::revertAll) button = view->revertAllButton();
        ASSERT_TRUE(button->isEnabled());

        // Created after the scan and just before the clicks, so the lines counted below belong to
        // the clicks.
        LogCapture log;
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(button, Qt::LeftButton);
        // The view enables the button a turn after the batch ends.
        ASSERT_TRUE(awaitCondition([&] {
            settle();
            return e->lastMessage().has_value() && !e->batchRunning() && e->busy().isEmpty() &&
                   button->isEnabled();
        }));
        QFile runs(file(key + QStringLiteral(".runs")));
        ASSERT_TRUE(runs.open(QIODevice::ReadOnly));
        // One newline is one run of the command. A second batch that repeated the work would leave
        // two.
        EXPECT_EQ(runs.readAll().count('\n'), 1);
        // Apply Recommended has no begin line in this table, so for that row the run count is the
        // only evidence.
        if (!row.beginEvent.isEmpty()) {
            const QStringList lines = log.auditLines();
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                    [&](const QString& line) { return line.startsWith(row.beginEvent); }),
                      1)
                << lines.join(u'\n').toStdString();
        }
    }
}

TEST_F(DashboardTest, PurgeChipWaitsForTheLastOfTwoOverlappingPurges) {
    SystemAction purge;
    purge.key = QStringLiteral("purge-memory");
    purge.title = QStringLiteral("Purge Inactive Memory");
    // Each run reports its arrival and then waits for its own turn: arrived(n) and open(n) speak
    // of the nth run. This lets the test end the first purge while the second is still held.
    purge.command = gated(QStringLiteral("true"));
    auto e = engine({}, {purge});
    auto view = dashboard(*e);
    view->show();
    settle();
    MetricMeter* memory = view->liveMetrics()->memoryMeter();
    auto* chip = qobject_cast<MeterActionButton*>(memory->actionButton());
    ASSERT_TRUE(chip);
    EXPECT_FALSE(chip->busy());

    QTest::mouseClick(chip, Qt::LeftButton);
    // Waits until the command has really started, so the busy state checked next belongs to a
    // purge in progress.
    ASSERT_TRUE(awaitCondition([&] { return arrived(1); }));
    settle();
    EXPECT_TRUE(chip->busy());
    EXPECT_FALSE(chip->isEnabled());
    QTest::mouseClick(chip, Qt::LeftButton);
    settle();
    EXPECT_FALSE(arrived(2)) << "a busy chip takes no click";

    // A second purge from elsewhere (the menu window) overlaps the first.
    QFuture<void> second = e->clearRAM();
    ASSERT_TRUE(awaitCondition([&] { return arrived(2); }));
    // Both purges are still held, so neither can have reported yet. This makes the message awaited
    // below proof that the first one ended.
    EXPECT_FALSE(e->lastMessage().has_value());
    open(1);
    // The first has ended (its sentence is out); the key stays busy until the second does.
    ASSERT_TRUE(awaitCondition([&] { return e->lastMessage().has_value(); }));
    settle();
    EXPECT_TRUE(chip->busy());
    open(2);
    // The second purge must have finished before the key is checked, or the chip could still
    // rightly be busy.
    ASSERT_TRUE(await(second));
    settle();
    EXPECT_FALSE(e->busy().contains(QStringLiteral("purge-memory")));
    EXPECT_FALSE(chip->busy());
    EXPECT_TRUE(chip->isEnabled());
}

TEST_F(DashboardTest, ASampleUpdatesInPlace) {
    auto e = engine({});
    auto view = dashboard(*e);
    view->show();
    settle();
    ASSERT_EQ(metrics->history().size(), 1) << "showing samples once at once";
    // The samples below are the test's own: the sampler's timer stops with the last viewer.
    view->hide();
    ASSERT_FALSE(SystemMetricsTestAccess::sampling(*metrics));
    // Kept as pointers in tree order, so the comparison at the end notices a widget that was
    // replaced by an equal one, not just a changed count.
    const QList<QWidget*> before = view->findChildren<QWidget*>();
    const QString memoryBefore = texts(view->liveMetrics()->memoryMeter()).join(u'|');

    now = now.addSecs(1);
    host.ticks = HostStats::CpuTicks{50, 0, 50, 0};
    host.used = 8 * GiB;
    // The totals are cumulative, and the rate is the difference over the elapsed second: 4096 KB
    // more than before is 4096 KB/s, shown as 4.0 MB/s. The next sample doubles the total, which
    // adds the same 4096 KB and keeps the rate.
    net.sums = NetCounters::Totals{quint64{4096} * 1024, 1024};
    thermalSource.setState(2);
    SystemMetricsTestAccess::sample(*metrics);
    now = now.addSecs(1);
    net.sums = NetCounters::Totals{quint64{2} * 4096 * 1024, 2048};
    SystemMetricsTestAccess::sample(*metrics);
    settle();

    EXPECT_EQ(view->findChildren<QWidget*>(), before) << "no widget is made or dropped by a sample";
    EXPECT_NE(texts(view->liveMetrics()->memoryMeter()).join(u'|'), memoryBefore);
    EXPECT_TRUE(texts(view->liveMetrics()->memoryMeter()).contains(QStringLiteral("8 GB of 16 GB")));
    EXPECT_TRUE(texts(view->liveMetrics()->downloadTile()).contains(QStringLiteral("4.0 MB/s")));
    EXPECT_TRUE(view->liveMetrics()->cpuMeter()->showsTrend());
    EXPECT_TRUE(view->liveMetrics()->downloadTile()->showsTrend());
    // One value from the sample taken on showing, at state 0, then one for each of the two manual
    // samples at state 2.
    EXPECT_EQ(view->thermalCard()->sparkline()->values(), (QList<double>{0, 2, 2}));
    EXPECT_FALSE(view->thermalCard()->trend()->isHidden());
}

TEST_F(DashboardTest, ARateThatChangesEasesInItsOwnValue) {
    LiveMetrics live(*metrics, false, [] {});
    live.show();
    settle(); // the first sample, shown without easing
    QWidget* down = live.downloadTile()->valueView();
    QWidget* up = live.uploadTile()->valueView();
    EXPECT_EQ(Theme::opacity(down), 1.0);

    now = now.addSecs(1);
    // Upload stays at zero, so its text does not change and must not ease.
    net.sums = NetCounters::Totals{quint64{4096} * 1024, 0};
    SystemMetricsTestAccess::sample(*metrics);
    // Only the download rate moved: its text eases in, the upload value and the tiles do not.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Theme::opacity(down) < 1.0; }, 2000));
    EXPECT_EQ(Theme::opacity(up), 1.0);
    EXPECT_EQ(Theme::opacity(live.downloadTile()), 1.0);
    EXPECT_EQ(Theme::opacity(live.rateRow()), 1.0);
    // The fade has to finish at full opacity, not stop partway.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Theme::opacity(down) == 1.0; }, 2000));
}

// The rate tiles name their trend's top line by the real peak, formatted as the rates are.
TEST_F(DashboardTest, RateTilesLabelTheirTrendByTheRealPeak) {
    LiveMetrics live(*metrics, false, [] {});
    live.show();
    settle();
    // Gives the label only when there is exactly one grid line and it sits at the top, fraction 1.
    // Anything else becomes "none", so a wrong set of lines fails as a text mismatch. The tile
    // must contain a Sparkline.
    const auto peakLabel = [](StatTile* tile) {
        const QList<Sparkline::GridLevel> levels = tile->findChild<Sparkline*>()->gridLevels();
        return levels.size() == 1 && levels[0].fraction == 1 ? levels[0].label : QStringLiteral("none");
    };
    // The totals do not move between these samples, so every rate is zero. Without a real peak the
    // top line must still be named.
    for (int i = 0; i < 3; ++i) {
        now = now.addSecs(1);
        SystemMetricsTestAccess::sample(*metrics);
    }
    settle();
    EXPECT_EQ(peakLabel(live.downloadTile()), QStringLiteral("0 KB/s")) << "a trend that is all zero";
    EXPECT_EQ(peakLabel(live.uploadTile()), QStringLiteral("0 KB/s"));

    now = now.addSecs(1);
    // In one second 1536 KB come down and 300 KB go up. 1536 / 1024 gives 1.5 MB/s, while 300
    // stays in KB/s. The earlier rates are zero, so the latest sample is also the peak.
    net.sums = NetCounters::Totals{quint64{1536} * 1024, quint64{300} * 1024};
    SystemMetricsTestAccess::sample(*metrics);
    settle();
    EXPECT_EQ(peakLabel(live.downloadTile()), LiveMetrics::formatRate(metrics->history().last().netDown));
    EXPECT_EQ(peakLabel(live.downloadTile()), QStringLiteral("1.5 MB/s"));
    EXPECT_EQ(peakLabel(live.uploadTile()), QStringLiteral("300 KB/s"));
}

TEST_F(DashboardTest, WatchdogSwitchWritesOnlyWhenClicked) {
    auto e = engine({});
    auto view = dashboard(*e);
    view->show();
    settle();
    AudioWatchdogCard* card = view->watchdogCard();
    EXPECT_FALSE(card->toggle()->isOn());
    EXPECT_FALSE(Defaults::standard().contains(CoreAudioWatchdog::kEnabledKey))
        << "showing the state writes nothing";
    EXPECT_FALSE(card->tile()->prominent());

    QTest::mouseClick(card->toggle(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(Defaults::standard().value(CoreAudioWatchdog::kEnabledKey).toBool());
    EXPECT_TRUE(CoreAudioWatchdogTestAccess::watching(*watchdog));
    EXPECT_TRUE(card->toggle()->isOn());
    EXPECT_TRUE(card->tile()->prominent());
    // Zero is the expected percentage because the fake reader gives no value. The lock state is
    // taken from the engine, so the sentence is right in either case.
    EXPECT_EQ(card->statusLabel()->fullText(),
              AudioWatchdogCard::statusLine(true, 0, std::nullopt, e->adminUnlocked()));
    watchdog->setEnabled(false);
}

TEST_F(DashboardTest, SipTileFillsWhenTheHeldBackFactArrives) {
    auto e = engine({});
    // The view is built directly here, because dashboard() would set the quick answer again and
    // the slow read would not be tested.
    sipKnown.reset();
    // The read waits until released: building the dashboard must not wait for it.
    DashboardView view(*e, *metrics, *thermal, *watchdog, nullptr, facts());
    view.show();
    settle();
    EXPECT_EQ(view.titleLine()->fullText(), QStringLiteral("Apple M2 · 16 GB RAM"));
    // While the answer is outstanding, the tile must claim neither state.
    EXPECT_FALSE(texts(view.sipTile()).contains(QStringLiteral("Disabled")));
    EXPECT_FALSE(texts(view.sipTile()).contains(QStringLiteral("Enabled")));
    // A single permit lets the waiting read return false, which the tile shows as "Disabled".
    sipGate.release();
    ASSERT_TRUE(awaitCondition([&] { return texts(view.sipTile()).contains(QStringLiteral("Disabled")); }));
}

TEST_F(DashboardTest, AdminCardFollowsTheEngine) {
    passwordless = true;
    auto e = engine({});
    // The engine learns of a change to passwordless only by a refresh, so one follows each change
    // of the flag and is awaited before the view is read.
    ASSERT_TRUE(await(e->refreshAdminStatus()));
    auto view = dashboard(*e);
    view->show();
    settle();
    EXPECT_EQ(view->adminButton()->text(), QStringLiteral("Lock"));
    EXPECT_EQ(view->adminSymbol()->systemName(), QStringLiteral("lock.open.fill"));
    passwordless = false;
    ASSERT_TRUE(await(e->refreshAdminStatus()));
    settle();
    EXPECT_EQ(view->adminButton()->text(), QStringLiteral("Unlock"));
    EXPECT_EQ(view->adminSymbol()->systemName(), QStringLiteral("lock.fill"));
    // The card has one button that changes its text. Locking again must not add a second.
    EXPECT_EQ(view->adminCard()->findChildren<QPushButton*>().size(), 1);
}

TEST_F(DashboardTest, ViewerCountFollowsTheDashboardOnScreen) {
    auto e = engine({});
    {
        auto view = dashboard(*e);
        EXPECT_EQ(metrics->subscribers(), 0) << "not counted before it is shown";
        view->show();
        settle();
        EXPECT_EQ(metrics->subscribers(), 1);
        EXPECT_TRUE(SystemMetricsTestAccess::sampling(*metrics));
        view->hide();
        // Checked without turning the loop: hiding uncounts the viewer at once, as showing counts
        // it just below.
        EXPECT_EQ(metrics->subscribers(), 0);
        EXPECT_FALSE(SystemMetricsTestAccess::sampling(*metrics));
        view->show();
        EXPECT_EQ(metrics->subscribers(), 1);
        // The menu window's metrics count themselves too.
        metrics->addSubscriber();
        EXPECT_EQ(metrics->subscribers(), 2);
        // Hidden, then destroyed: one uncount only.
        view->hide();
    }
    // The count was 2, and the view took away its one. Had it uncounted again on destruction, this
    // would be 0 and the sampler would have stopped under the other viewer.
    EXPECT_EQ(metrics->subscribers(), 1);
    EXPECT_TRUE(SystemMetricsTestAccess::sampling(*metrics));
    // Balances the addSubscriber above, which no widget will undo.
    metrics->removeSubscriber();
}

TEST_F(DashboardTest, ThermalCardRefreshesOnEachShowAndKeepsClusterRows) {
    auto e = engine({});
    ThermalCard card(*thermal, {});
    thermalSource.setState(3);
    // The source's change notices are queued; before any runs the card still reads nominal.
    EXPECT_EQ(card.statePill()->text(), QStringLiteral("Nominal"));
    card.show();
    settle();
    EXPECT_EQ(card.statePill()->text(), QStringLiteral("Critical"));
    EXPECT_TRUE(card.statePill()->prominent());
    EXPECT_EQ(card.litStep(), 3);
    // This card was given an empty trend, so there is nothing to draw and the block stays hidden.
    EXPECT_TRUE(card.trend()->isHidden());
    EXPECT_TRUE(card.clusterBlock()->isHidden());
    EXPECT_EQ(card.sampleButton()->text(), QStringLiteral("Check speed"));

    QTest::mouseClick(card.sampleButton(), Qt::LeftButton);
    // No settle before this: the swap from button to spinner happens within the click itself.
    EXPECT_FALSE(card.spinner()->isHidden());
    EXPECT_TRUE(card.sampleButton()->isHidden());
    // Needs both the monitor to be done and the button to be back, since the card may change later
    // than the monitor.
    const auto sampled = [&] {
        settle();
        return !thermal->sampling() && !card.sampleButton()->isHidden();
    };
    ASSERT_TRUE(awaitCondition(sampled));
    ASSERT_EQ(card.clusterRows().size(), 2);
    // In the monitor's order: performance clusters first.
    EXPECT_EQ(card.clusterRows().at(0)->nameLabel()->fullText(), QStringLiteral("Performance cores 0"));
    EXPECT_EQ(card.clusterRows().at(1)->nameLabel()->fullText(), QStringLiteral("Efficiency cores"));
    EXPECT_EQ(card.sampleButton()->text(), QStringLiteral("Re-check"));
    EXPECT_TRUE(card.liveText()->fullText().startsWith(QStringLiteral("Sampled ")));
    EXPECT_EQ(card.liveButton()->text(), QStringLiteral("Go live"));
    // Holds the row widgets themselves, so that the check after the second sample compares
    // identity and not just their number.
    const QList<ClusterRowView*> rows = card.clusterRows();

    QTest::mouseClick(card.sampleButton(), Qt::LeftButton);
    ASSERT_TRUE(awaitCondition(sampled));
    EXPECT_EQ(card.clusterRows(), rows) << "rows are kept by cluster name";
    // Two clicks, two commands: nothing else, such as showing the card, may start one.
    EXPECT_EQ(oneShots.load(), 2);

    // Go live without passwordless access: the blocked sentence, no stream.
    QTest::mouseClick(card.liveButton(), Qt::LeftButton);
    ASSERT_TRUE(awaitCondition([&] {
        settle();
        return thermal->liveBlocked().has_value() && !card.liveBlockedLabel()->isHidden();
    }));
    EXPECT_EQ(card.liveBlockedLabel()->fullText(), *thermal->liveBlocked());
}

// On the dashboard of an 880 × 620 window, "Check speed" turning into its spinner and back (as
// "Re-check") leaves the verdict's explanation where it was, on as many lines.
TEST_F(DashboardTest, ThermalTrailingSlotKeepsOneWidth) {
    auto e = engine({});
    auto view = dashboard(*e);
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->resize(880 - 260, 620);
    view->show();
    settle();
    ThermalCard& card = *view->thermalCard();
    TextLabel* explanation = card.explanationLabel();
    // Position in the card and size together: a changed slot width could shift the text sideways
    // or wrap it onto another line, and either one alters this rectangle.
    const QRect before(explanation->mapTo(&card, QPoint(0, 0)), explanation->size());
    ASSERT_EQ(card.sampleButton()->text(), QStringLiteral("Check speed"));

    // Has to come before the click. Otherwise the sample could finish at once and the spinner
    // would be gone before it is measured.
    holdOneShot = true;
    QTest::mouseClick(card.sampleButton(), Qt::LeftButton);
    settle();
    ASSERT_FALSE(card.spinner()->isHidden());
    EXPECT_EQ(QRect(explanation->mapTo(&card, QPoint(0, 0)), explanation->size()), before);

    oneShotGate.release();
    ASSERT_TRUE(awaitCondition([&] {
        settle();
        return !thermal->sampling() && card.sampleButton()->text() == QStringLiteral("Re-check");
    }));
    EXPECT_EQ(QRect(explanation->mapTo(&card, QPoint(0, 0)), explanation->size()), before);
    holdOneShot = false;
}

TEST(PresetRowTest, NamesShareOneFontSizeAndWrapTheRowRatherThanBeCut) {
    PresetRow row;
    for (const Preset& preset : Presets::all())
        row.addButton(new PresetButton(preset));
    // Finding the buttons as children also shows that the row owns them, so they go with it at the
    // end of the test.
    const QList<PresetButton*> buttons = row.findChildren<PresetButton*>();
    ASSERT_EQ(buttons.size(), Presets::all().size());
    const qreal fullSize = Theme::font(11, QFont::Medium).pointSizeF();
    // Wide enough for one row at full size; one row of smaller names; the dashboard's card at
    // the default window size and narrower: more rows, never a cut name.
    for (const int width : {1800, 1300, 650, 480, 300}) {
        SCOPED_TRACE(width);
        // The row gets exactly the height it asked for at this width. If that were too small, a
        // button would stick out and the containment check below would fail.
        row.resize(width, row.heightForWidth(width));
        row.show();
        QCoreApplication::processEvents();
        EXPECT_GE(row.nameScale(), 0.8);
        // Collects the distinct top edges, and their number is the number of rows actually laid
        // out.
        QSet<int> tops;
        for (PresetButton* button : buttons) {
            const TextLabel* name = button->nameLabel();
            // The shown text differs from the full one when a name is cut, so equality means the
            // whole name is visible.
            EXPECT_EQ(name->shownText().toStdString(), name->fullText().toStdString());
            EXPECT_DOUBLE_EQ(name->font().pointSizeF(), fullSize * row.nameScale())
                << name->fullText().toStdString();
            // One pixel of slack, because a width seldom divides evenly among the columns. Heights
            // have no such excuse and must match exactly.
            EXPECT_LE(std::abs(button->width() - buttons.first()->width()), 1);
            EXPECT_EQ(button->height(), buttons.first()->height());
            EXPECT_TRUE(row.rect().contains(button->geometry()));
            tops << button->y();
        }
        const int rows = int(tops.size());
        // Division rounded up: 11 buttons in 4 columns would give (11 + 3) / 4 = 3 rows, the last
        // one partly filled.
        EXPECT_EQ(rows, (buttons.size() + row.columns() - 1) / row.columns());
        // There is one gap of 8 fewer than there are rows, so three rows add 16 and a single row
        // adds nothing.
        EXPECT_EQ(row.height(), rows * buttons.first()->height() + (rows - 1) * 8);
        if (width == 1800) {
            EXPECT_EQ(row.nameScale(), 1.0);
        }
        // Ties both directions together: 1800 and 1300 must fit on one row, and 650, 480 and 300
        // must not.
        EXPECT_EQ(rows == 1, width >= 1300);
        for (int i = 1; i < buttons.size(); ++i) {
            // Only neighbours on the same row are compared, since the step from the end of one row
            // to the start of the next is no gap.
            if (buttons[i]->y() == buttons[i - 1]->y()) {
                EXPECT_EQ(buttons[i]->x() - (buttons[i - 1]->x() + buttons[i - 1]->width()), 8);
            }
        }
    }
}
