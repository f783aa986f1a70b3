// The real catalog on each simulated Mac: the tweaks for a Touch Bar and for a battery where
// the Mac has them or not, and the dictionary agent, which every Mac has.
#include "core/CommandRunner.h"
#include "tweaks/TweakEngine.h"

#include "support/MacSim.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

namespace {

const QString kTouchBar = QStringLiteral("touchbar-disable");
const QString kHibernation = QStringLiteral("disable-hibernation-image");
const QString kDictionary = QStringLiteral("dictionary-indexing-off");

struct ProfileRow {
    const char* profile;
    TweakState touchBar;
    TweakState hibernation;
    qint64 unavailable; // in the scan's summary, the SIP-bound server tweak included
    const char* hibernatemode;
};

const ProfileRow kRows[] = {
    {"laptop", TweakState::notApplied, TweakState::notApplied, 1, "3"},
    {"desktop", TweakState::unavailable, TweakState::unavailable, 3, "0"},
    {"fanless", TweakState::unavailable, TweakState::notApplied, 2, "3"},
};

const ProfileRow& thisProfile() {
    for (const ProfileRow& row : kRows)
        if (MacSim::profile() == QLatin1String(row.profile)) return row;
    throw std::logic_error("unknown profile");
}

const Tweak& tweakOf(const TweakEngine& engine, const QString& key) {
    for (const Tweak& t : engine.tweaks())
        if (t.key == key) return t;
    throw std::logic_error("no such tweak");
}

QString hibernatemode() {
    return CommandRunner::shell(QStringLiteral("pmset -g | awk '/hibernatemode/{print $2}'")).output;
}

class HardwareFit : public MacSimTest {};

} // namespace

// A stock Mac: only "Keep Low Power Mode Off" reads applied, whatever the Mac lacks; Revert All
// finds nothing to revert and leaves the Mac's own hibernation mode; the tweaks it cannot take
// are refused with their reason and stay out of the emergency script.
TEST_F(HardwareFit, StockMacOfEachProfile) {
    const ProfileRow& row = thisProfile();
    TweakEngine engine;
    ASSERT_TRUE(await(engine.refreshAll(true), 60000));
    EXPECT_EQ(engine.stateOf(kTouchBar), row.touchBar);
    EXPECT_EQ(engine.stateOf(kHibernation), row.hibernation);
    EXPECT_EQ(engine.appliedCount(), 1);
    EXPECT_EQ(engine.appliedCount(TweakCategory::power), 1);
    ASSERT_TRUE(engine.scanSummary());
    EXPECT_EQ(engine.scanSummary()->unavailable, row.unavailable);

    ASSERT_TRUE(await(engine.revertAll(), 60000));
    EXPECT_EQ(engine.lastMessage(),
              std::optional<QString>(QStringLiteral("Nothing to revert — everything is stock.")));
    EXPECT_EQ(hibernatemode(), QLatin1String(row.hibernatemode));

    const struct {
        const QString& key;
        TweakState state;
        const char* sentence;
    } refusals[] = {
        {kTouchBar, row.touchBar, "Disable Touch Bar isn't available on this Mac (it has no Touch Bar)."},
        {kHibernation, row.hibernation,
         "Skip Hibernation Image isn't available on this Mac (it has no battery)."},
    };
    for (const auto& refusal : refusals) {
        if (refusal.state != TweakState::unavailable) continue;
        SCOPED_TRACE(refusal.key.toStdString());
        for (TweakState target : {TweakState::applied, TweakState::notApplied}) {
            MacSim::reset();
            ASSERT_TRUE(await(engine.set(tweakOf(engine, refusal.key), target), 60000));
            EXPECT_EQ(engine.lastMessage(), std::optional<QString>(QString::fromUtf8(refusal.sentence)));
            EXPECT_TRUE(MacSim::calls(QStringLiteral("pmset")).empty());
            EXPECT_TRUE(MacSim::calls(QStringLiteral("launchctl")).empty());
        }
    }
    EXPECT_EQ(hibernatemode(), QLatin1String(row.hibernatemode));

    TemporaryHome home;
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Documents")));
    ASSERT_TRUE(await(engine.writeEmergencyRevertScript(), 60000));
    QFile script(home.file(QStringLiteral("Documents/zenlar_Revert.sh")));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(script.readAll());
    EXPECT_EQ(text.contains(QStringLiteral("hibernatemode")), row.hibernation != TweakState::unavailable);
    EXPECT_EQ(text.contains(QStringLiteral("com.apple.touchbar.agent")),
              row.touchBar != TweakState::unavailable);
    EXPECT_TRUE(text.contains(tweakOf(engine, kDictionary).revertCommand));
}

// Every Mac has the dictionary agent: the tweak applies and reverts, alone and through Revert All.
TEST_F(HardwareFit, DictionaryIndexingRevertsOnEveryProfile) {
    TweakEngine engine;
    ASSERT_TRUE(await(engine.refreshAll(false), 60000));
    const Tweak& dictionary = tweakOf(engine, kDictionary);
    ASSERT_EQ(engine.stateOf(kDictionary), TweakState::notApplied);

    ASSERT_TRUE(await(engine.set(dictionary, TweakState::applied), 60000));
    ASSERT_EQ(engine.stateOf(kDictionary), TweakState::applied);
    ASSERT_TRUE(await(engine.set(dictionary, TweakState::notApplied), 60000));
    EXPECT_EQ(engine.lastMessage(),
              std::optional<QString>(QStringLiteral("Disable Dictionary Background Indexing reverted.")));
    EXPECT_EQ(engine.stateOf(kDictionary), TweakState::notApplied);

    ASSERT_TRUE(await(engine.set(dictionary, TweakState::applied), 60000));
    ASSERT_TRUE(await(engine.revertAll(), 60000));
    EXPECT_EQ(engine.lastMessage(),
              std::optional<QString>(QStringLiteral(
                  "Reverted 1 tweak to stock. Keep Low Power Mode Off stays on, as on a new Mac.")));
    EXPECT_EQ(engine.stateOf(kDictionary), TweakState::notApplied);
    EXPECT_EQ(engine.appliedCount(), 1);
}
