// Tweaks for hardware a Mac may lack: their state, the refusal, and every batch and the
// emergency script leaving them out on a Mac without it.
#include "support/TweakEngineFixture.h"

#include <atomic>

namespace {

const QString kBar = QStringLiteral("bar");
const QString kSleep = QStringLiteral("sleep");
const QString kPlain = QStringLiteral("plain");
const QString kGuarded = QStringLiteral("guarded");

} // namespace

class EngineHardware : public TweakEngineFixture {
protected:
    std::atomic<bool> touchBar{false};
    std::atomic<bool> battery{false};
    std::atomic<int> hardwareReads{0};

    // "bar" needs a Touch Bar, "sleep" a battery, "plain" nothing, "guarded" SIP off; all
    // recommended, each reading applied ("ON") from the start.
    QList<Tweak> catalog() const {
        Tweak bar = stateTweak(kBar, QStringLiteral("Touch Bar Fixture"));
        bar.needs = Hardware::touchBar;
        Tweak sleep = stateTweak(kSleep, QStringLiteral("Sleep Fixture"), Privilege::admin);
        sleep.needs = Hardware::battery;
        Tweak guarded = stateTweak(kGuarded, QStringLiteral("Guarded"));
        guarded.sipRequired = true;
        QList<Tweak> list{bar, sleep, stateTweak(kPlain, QStringLiteral("Plain")), guarded};
        for (Tweak& t : list)
            t.recommended = true;
        return list;
    }

    void SetUp() override {
        for (const QString& key : {kBar, kSleep, kPlain, kGuarded})
            writeState(key, "ON");
    }

    std::unique_ptr<TweakEngine> hardwareEngine(const QList<Preset>& presets = {}) {
        TweakEngine::Environment env = environment(catalog(), {}, presets);
        env.hardware = [this] {
            ++hardwareReads;
            return MacHardware{touchBar.load(), battery.load()};
        };
        return std::make_unique<TweakEngine>(env);
    }

    static const Tweak& tweakOf(const TweakEngine& engine, const QString& key) {
        for (const Tweak& t : engine.tweaks())
            if (t.key == key) return t;
        throw std::logic_error("no such tweak");
    }
};

// Whatever the status prints, a tweak for hardware the Mac lacks reads unavailable, its status
// command never runs, and the scan counts it unavailable, never applied. The Mac is asked once.
TEST_F(EngineHardware, StatesFollowTheHardware) {
    struct Row {
        const char* name;
        bool touchBar;
        bool battery;
        TweakState bar;
        TweakState sleep;
        qint64 applied;
        qint64 unavailable;
    };
    const Row rows[] = {
        {"both", true, true, TweakState::applied, TweakState::applied, 4, 0},
        {"desktop: neither", false, false, TweakState::unavailable, TweakState::unavailable, 2, 2},
        {"fanless: a battery only", false, true, TweakState::unavailable, TweakState::applied, 3, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        touchBar = row.touchBar;
        battery = row.battery;
        hardwareReads = 0;
        const int barReads = reads(kBar);
        auto e = hardwareEngine();
        scan(*e, true);
        EXPECT_EQ(e->stateOf(kBar), row.bar);
        EXPECT_EQ(e->stateOf(kSleep), row.sleep);
        EXPECT_EQ(e->stateOf(kPlain), TweakState::applied);
        EXPECT_EQ(e->appliedCount(), row.applied);
        EXPECT_EQ(e->scanSummary()->applied, row.applied);
        EXPECT_EQ(e->scanSummary()->unavailable, row.unavailable);
        EXPECT_EQ(reads(kBar) - barReads, row.touchBar ? 1 : 0);
        EXPECT_EQ(hardwareReads.load(), 1);
        EXPECT_EQ(e->missingHardware(tweakOf(*e, kBar)),
                  row.touchBar ? std::nullopt : std::optional<Hardware>(Hardware::touchBar));
        EXPECT_EQ(e->missingHardware(tweakOf(*e, kPlain)), std::nullopt);

        // A second read of one tweak does not ask the Mac again.
        ASSERT_TRUE(await(e->refresh(tweakOf(*e, kBar))));
        EXPECT_EQ(e->stateOf(kBar), row.bar);
        EXPECT_EQ(hardwareReads.load(), 1);
    }
}

// Switching either way is refused with the hardware's sentence, also before any scan, and no
// command runs.
TEST_F(EngineHardware, RefusedWithTheMissingHardwaresSentence) {
    struct Row {
        const char* key;
        bool scanFirst;
        TweakState target;
        const char* message;
        const char* from;
    };
    const Row rows[] = {
        {"bar", true, TweakState::notApplied,
         "Touch Bar Fixture isn't available on this Mac (it has no Touch Bar).", "unavailable"},
        {"bar", false, TweakState::applied,
         "Touch Bar Fixture isn't available on this Mac (it has no Touch Bar).", "unknown"},
        {"sleep", true, TweakState::notApplied,
         "Sleep Fixture isn't available on this Mac (it has no battery).", "unavailable"},
        {"sleep", false, TweakState::applied,
         "Sleep Fixture isn't available on this Mac (it has no battery).", "unknown"},
    };
    for (const Row& row : rows) {
        const QString key = QString::fromLatin1(row.key);
        SCOPED_TRACE(std::string(row.key) + (row.scanFirst ? " after a scan" : " before one"));
        writeState(key, row.target == TweakState::applied ? "OFF" : "ON");
        auto e = hardwareEngine();
        if (row.scanFirst) scan(*e);
        const int before = reads(key);
        LogCapture log;
        ASSERT_TRUE(await(e->set(tweakOf(*e, key), row.target)));
        EXPECT_EQ(e->lastMessage(), std::optional<QString>(QString::fromUtf8(row.message)));
        EXPECT_EQ(readState(key), row.target == TweakState::applied ? "OFF" : "ON");
        EXPECT_EQ(reads(key), before);
        EXPECT_EQ(adminRuns.load(), 0);
        EXPECT_EQ(log.auditLines(),
                  QStringList{QStringLiteral("event=tweak.set from=%1 key=%2 privilege=%3 reason=unavailable "
                                             "to=%4 result=skipped")
                                  .arg(QLatin1String(row.from), key,
                                       key == kSleep ? QStringLiteral("admin") : QStringLiteral("user"),
                                       caseName(row.target))});
    }
}

// Revert All, Apply Recommended, a preset, the wizard's keys and the emergency script leave a
// tweak for missing hardware alone; "need SIP off" counts the SIP-bound tweak only.
TEST_F(EngineHardware, BatchesAndTheScriptLeaveItOut) {
    sip = true;
    const QList<Preset> presets = {
        Preset{"all", "Everything", "star", "every tweak", [](const Tweak&) { return true; }}};
    auto e = hardwareEngine(presets);
    scan(*e);
    ASSERT_EQ(e->stateOf(kGuarded), TweakState::applied);
    writeState(kGuarded, "OFF");
    scan(*e);
    ASSERT_EQ(e->stateOf(kGuarded), TweakState::unavailable);

    ASSERT_TRUE(await(e->applyRecommended()));
    EXPECT_EQ(e->lastMessage(), std::optional<QString>(QStringLiteral("1 active; 1 need SIP off.")));

    // "plain" is the only tweak the preset may choose: SIP is on, the Mac has no hardware.
    ASSERT_TRUE(await(e->applyPreset(QStringLiteral("all"))));
    EXPECT_EQ(e->lastMessage(),
              std::optional<QString>(QStringLiteral("Everything: already active (1 tweaks).")));

    ASSERT_TRUE(await(e->apply(QSet<QString>{kBar, kSleep})));
    ASSERT_TRUE(await(e->revertAll()));
    EXPECT_EQ(e->lastMessage(), std::optional<QString>(QStringLiteral("Reverted 1 tweak to stock.")));
    for (const QString& key : {kBar, kSleep})
        EXPECT_EQ(readState(key), "ON") << key.toStdString();
    EXPECT_EQ(readState(kPlain), "OFF");
    EXPECT_EQ(adminRuns.load(), 0);

    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Documents")));
    ASSERT_TRUE(await(e->writeEmergencyRevertScript()));
    QFile written(home.file(QStringLiteral("Documents/zenlar_Revert.sh")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString script = QString::fromUtf8(written.readAll());
    EXPECT_EQ(script, TweakEngine::buildRevertScript(e->tweaks(), MacHardware{}));
    EXPECT_TRUE(script.contains(tweakOf(*e, kPlain).revertCommand));
    EXPECT_FALSE(script.contains(file(kBar))) << script.toStdString();
    EXPECT_FALSE(script.contains(file(kSleep))) << script.toStdString();
    // With the hardware, both revert lines are back.
    const QString full = TweakEngine::buildRevertScript(e->tweaks(), MacHardware{true, true});
    EXPECT_TRUE(full.contains(file(kBar)));
    EXPECT_TRUE(full.contains(file(kSleep)));
}
