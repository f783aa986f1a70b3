/*
 * Tests what AppModel does at its start, which changes it passes on to observers, and how Panel
 * values compare. The Boot tests build a model over FakeMac, which answers status commands from a
 * table and counts them. Tests that look at the result of the boot wait for bootChain() first,
 * because the chain runs after the constructor has returned. Where a test loops over stored
 * settings, each round makes its own TemporaryHome before it writes a default.
 */
#include "FakeParts.h"
#include "support/TestSupport.h"

#include "core/Defaults.h"

#include <QDir>
#include <QFile>
#include <QPromise>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The catalog holds two tweaks, so one full scan makes two status reads, the number the tests
// below expect.
class Boot : public ::testing::Test {
protected:
    TemporaryHome home;
    FakeMac mac;
    QList<Tweak> catalog = {FakeMac::tweak(QStringLiteral("one")), FakeMac::tweak(QStringLiteral("two"))};
};

TEST_F(Boot, OnboardingOpensOnlyWhenNotDoneAndBootRunsOnce) {
    for (bool stored : {false, true}) {
        SCOPED_TRACE(stored);
        TemporaryHome fresh;
        if (stored) Defaults::standard().setBool(QStringLiteral("didOnboard"), true);
        // The fake is shared by both rounds; without the reset the second would count 4 reads
        // instead of 2.
        mac.statusReads = 0;
        AppModel model(mac.parts(catalog));
        // True as soon as the constructor returns, before the chain has been waited for.
        EXPECT_TRUE(model.booted());
        EXPECT_EQ(model.showOnboarding(), !stored);
        ASSERT_TRUE(await(model.bootChain()));
        EXPECT_EQ(mac.statusReads.load(), 2);
        // The boot scan reports nothing, so no scan sheet.
        EXPECT_FALSE(model.engine().scanProgress().has_value());
        EXPECT_FALSE(model.engine().scanSummary().has_value());

        // Sets up the check for a second boot: if boot() ran again, the round with nothing stored
        // would open onboarding once more and the reads would rise above 2. Handling the pending
        // events gives a wrongly queued chain the chance to show itself.
        model.setShowOnboarding(false);
        model.boot();
        QCoreApplication::processEvents();
        EXPECT_FALSE(model.showOnboarding());
        EXPECT_EQ(mac.statusReads.load(), 2);
        // Matters in the round with nothing stored: neither showing nor closing onboarding through
        // the setter may write the key. In the other round the key is there by design and the
        // check passes.
        EXPECT_FALSE(Defaults::standard().contains(QStringLiteral("didOnboard")) && !stored);
    }
}

TEST_F(Boot, TheWatchdogGetsItsLinkAndStartsOnlyWhenStoredOn) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        TemporaryHome fresh;
        if (on) Defaults::standard().setBool(CoreAudioWatchdog::kEnabledKey, true);
        AppModel::Parts parts = mac.parts(catalog);
        // The reader that mac.parts() installs fails the test when called, so a watchdog that is
        // really started needs a harmless one.
        parts.watchdog.readCPUSeconds = [] { return std::optional<double>(1.0); };
        parts.watchdog.hasPasswordlessAdmin = [] { return false; };
        AppModel model(std::move(parts));
        EXPECT_EQ(model.audioWatchdog().engine(), &model.engine());
        // A running watchdog is recognised by the timer it owns. Only direct children count, so a
        // timer deeper in the tree would not blur the result.
        const auto timers = [&] {
            return model.audioWatchdog().findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly).size();
        };
        EXPECT_EQ(timers(), on ? 1 : 0);
        model.boot();
        // Booting again must not add a second timer.
        EXPECT_EQ(timers(), on ? 1 : 0);
        ASSERT_TRUE(await(model.bootChain()));
    }
}

TEST_F(Boot, TheChainWaitsForTheConstructorAndItsScanIsSeenByObservers) {
    AppModel model(mac.parts(catalog));
    // Nothing ran inside the constructor.
    EXPECT_EQ(mac.statusReads.load(), 0);
    int notified = 0;
    // Connected after construction, yet it still sees the scan, because the chain starts only once
    // the test waits.
    QObject::connect(&model, &AppModel::changed, [&] { ++notified; });
    ASSERT_TRUE(await(model.bootChain()));
    EXPECT_GT(notified, 0);
    // The fake's table is empty, so the status command answers with an empty text, which reads as
    // not applied.
    EXPECT_EQ(model.engine().stateOf(QStringLiteral("one")), TweakState::notApplied);
}

TEST_F(Boot, TheFirstCommandsAndTheBackgroundReadWaitForTheirGateAndRunOnceWithout) {
    for (bool gated : {false, true}) {
        SCOPED_TRACE(gated);
        // Atomic because the background read may run on another thread.
        std::atomic<int> reads = 0;
        mac.statusReads = 0;
        AppModel::Parts parts = mac.parts(catalog);
        parts.warmFacts = [&reads] { ++reads; };
        QPromise<void> gate;
        // A started promise gives a future that stays unfinished until finish(), which holds the
        // boot back for as long as the test likes.
        gate.start();
        if (gated) parts.startAfter = gate.future();
        AppModel model(std::move(parts));
        if (gated) {
            // The window's first frame comes before any child process.
            QTest::qWait(200);
            EXPECT_FALSE(model.bootChain().isFinished());
            EXPECT_EQ(mac.statusReads.load(), 0);
            EXPECT_EQ(reads.load(), 0);
            gate.finish();
        }
        ASSERT_TRUE(await(model.bootChain()));
        EXPECT_EQ(mac.statusReads.load(), 2);
        // Polled for separately, since the end of the chain does not promise that the background
        // read is over.
        EXPECT_TRUE(awaitCondition([&] { return reads.load() == 1; }));
        model.boot();
        QCoreApplication::processEvents();
        EXPECT_EQ(reads.load(), 1);
    }
}

TEST_F(Boot, ACatalogWithoutTheAdBlockTweakLeavesTheAgentAlone) {
    const QString agent = home.file(QStringLiteral("Library/LaunchAgents/com.corvanel.adblock.plist"));
    QDir().mkpath(QFileInfo(agent).absolutePath());
    // An empty file is enough, as the test only asks whether it outlives the boot.
    QFile f(agent);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    AppModel model(mac.parts(catalog));
    ASSERT_TRUE(await(model.bootChain()));
    EXPECT_TRUE(QFileInfo::exists(agent));
}

TEST_F(Boot, EachWriteNotifiesOnceInOrderAndOnlyTheForwardedObjectsNotify) {
    AppModel model(mac.parts(catalog));
    ASSERT_TRUE(await(model.bootChain()));
    // Connected after the boot so that the scan's own notifications stay out of the list. Each
    // entry is a snapshot of all three values taken inside the slot, which shows that a value is
    // already stored when its signal arrives: the first write gives "dock|0|0", the second
    // "dock|1|0".
    QStringList seen;
    QObject::connect(&model, &AppModel::changed, [&] {
        seen << QStringLiteral("%1|%2|%3")
                    .arg(model.searchQuery())
                    .arg(model.searchActive())
                    .arg(model.searchSelection());
    });
    model.setSearchQuery(QStringLiteral("dock"));
    model.setSearchActive(true);
    model.setSearchSelection(3);
    EXPECT_EQ(seen, (QStringList{"dock|0|0", "dock|1|0", "dock|1|3"}));

    seen.clear();
    model.engine().setLastMessage(QStringLiteral("Hello."));
    EXPECT_EQ(seen.size(), 1);
    // Five objects are forwarded; views watch the others themselves.
    struct Source {
        const char* name;
        std::function<void()> change;
        bool forwarded;
    };
    const Source sources[] = {
        {"engine", [&] { emit model.engine().changed(); }, true},
        {"benchmark", [&] { emit model.benchmark().changed(); }, true},
        {"priority", [&] { emit model.priority().changed(); }, true},
        {"diskCleanup", [&] { emit model.diskCleanup().changed(); }, true},
        {"services", [&] { emit model.services().changed(); }, true},
        {"metrics", [&] { emit model.metrics().changed(); }, false},
        {"audioWatchdog", [&] { emit model.audioWatchdog().changed(); }, false},
        {"adBlock", [&] { emit model.adBlock().changed(); }, false},
        {"thermal", [&] { emit model.thermal().changed(); }, false},
    };
    for (const Source& source : sources) {
        SCOPED_TRACE(source.name);
        seen.clear();
        source.change();
        // A second connection to the same object would give 2 here, so this also guards against
        // notifying twice.
        EXPECT_EQ(seen.size(), source.forwarded ? 1 : 0);
    }
}

TEST_F(Boot, SearchingNeedsSearchModeAndMoreThanBlanks) {
    AppModel model(mac.parts(catalog));
    struct Case {
        bool active;
        QString query;
        bool searching;
    };
    // Space, tab and the no-break space count as blanks, but a line break does not: "\n" alone is
    // a search.
    for (const Case& c : {Case{false, "dock", false}, Case{true, "dock", true},
                          Case{true, " \t\u00a0", false}, Case{true, "\n", true}, Case{true, "", false}}) {
        model.setSearchActive(c.active);
        model.setSearchQuery(c.query);
        EXPECT_EQ(model.isSearching(), c.searching) << c.query.toStdString();
    }
}

TEST(PanelValue, CategoryCountsOnlyForCategoryPanels) {
    EXPECT_EQ(Panel::category(TweakCategory::power), Panel::category(TweakCategory::power));
    EXPECT_FALSE(Panel::category(TweakCategory::power) == Panel::category(TweakCategory::privacy));
    EXPECT_FALSE(Panel::dashboard() == Panel::favorites());
    // Equal panels must hash alike, or the set below could keep both copies of the ai panel. Of
    // its four entries three remain.
    EXPECT_EQ(qHash(Panel::services()), qHash(Panel::services()));
    QSet<Panel> set = {Panel::dashboard(), Panel::category(TweakCategory::ai),
                       Panel::category(TweakCategory::ai), Panel::category(TweakCategory::power)};
    EXPECT_EQ(set.size(), 3);
    EXPECT_EQ(Panel::category(TweakCategory::ai).tweakCategory(), TweakCategory::ai);
    EXPECT_EQ(Panel::benchmark().tweakCategory(), std::nullopt);
}

} // namespace
