// The presets' selections over the catalog, and the exclusions that hold for every rule.

#include "tweaks/Preset.h"
#include "support/QtPrinters.h"
#include "tweaks/TweakCatalog.h"

#include <gtest/gtest.h>

namespace {

// Checks which tweak keys each preset picks and which tweaks no preset may pick. The first test
// pins the exact selection of each preset over the real catalog, the second passes keys() a small
// made-up list with the SIP state as an argument, and the third calls matches() directly, which is
// the bare rule before any exclusion. The SIP source is static state shared by the whole process,
// so a test that replaces it must use the PresetKeys fixture, whose teardown puts it back.
QSet<QString> set(std::initializer_list<const char*> keys) {
    QSet<QString> s;
    for (const char* k : keys)
        s.insert(QString::fromLatin1(k));
    return s;
}

// QSet has no stable iteration order, so the keys are sorted before joining: {"b", "a"} gives "a
// b". Comparing strings also makes a failure print both selections in a readable form.
QString sorted(const QSet<QString>& s) {
    QStringList l(s.begin(), s.end());
    l.sort();
    return l.join(QLatin1Char(' '));
}

// An unknown id records a failure without ending the test, and the caller goes on with an empty
// preset. That preset is static because the function returns a reference.
const Preset& preset(const char* id) {
    for (const Preset& p : Presets::all())
        if (p.id == QLatin1String(id)) return p;
    static const Preset none;
    ADD_FAILURE() << "no preset " << id;
    return none;
}

// Restores the system's SIP source after each test.
class PresetKeys : public ::testing::Test {
protected:
    // Runs even when an ASSERT leaves the test body early, so a replaced source does not reach the
    // next test.
    void TearDown() override { Presets::setSipSource({}); }
};

} // namespace

TEST_F(PresetKeys, CatalogSelectionsWithSipOnAndOff) {
    // Shared by the server and container-web rows and the base of ai-dev, so an edit here changes
    // three expectations.
    const QSet<QString> server =
        set({"timer-coalescing", "never-sleep-on-power", "never-disksleep-on-power",
             "disable-standby-on-power", "tcp-buffers", "socket-backlog", "tcp-window-scaling",
             "max-file-descriptors", "disable-lowpri-throttle"});
    const QSet<QString> network = set({"tcp-buffers", "socket-backlog", "tcp-window-scaling"});
    const struct {
        const char* id;
        QSet<QString> keys;
    } rows[] = {
        {"balanced", set({"lowpowermode-off", "disable-powernap", "fast-window-resize", "disable-window-anim",
                          "instant-dock", "crashreporter-silent", "disable-personalized-ads",
                          "disable-mediaanalysisd", "disable-photoanalysisd", "firewall-enable",
                          "disable-lookup-suggestions", "reduce-transparency", "dock-scale-minimize"})},
        {"performance", set({"timer-coalescing",      "disable-app-nap",         "lowpowermode-off",
                             "disable-powernap",      "never-sleep-on-power",    "never-disksleep-on-power",
                             "fast-window-resize",    "disable-window-anim",     "instant-dock",
                             "fast-key-repeat",       "no-voiceover-hotkey",     "tcp-buffers",
                             "socket-backlog",        "disable-lowpri-throttle", "reduce-transparency",
                             "reduce-motion",         "disable-finder-anim",     "dock-scale-minimize",
                             "disable-launch-bounce", "fast-mission-control",    "instant-fullscreen-menubar",
                             "disable-smooth-scroll", "manual-window-tabbing"})},
        {"snappy", set({"fast-window-resize", "disable-window-anim", "instant-dock", "fast-key-repeat",
                        "no-voiceover-hotkey", "reduce-transparency", "reduce-motion", "disable-finder-anim",
                        "dock-scale-minimize", "disable-launch-bounce", "fast-mission-control",
                        "instant-fullscreen-menubar", "disable-smooth-scroll", "manual-window-tabbing"})},
        {"battery", set({"disable-powernap"})},
        {"privacy", set({"crashreporter-silent", "disable-analyticsd", "disable-personalized-ads",
                         "chromium-telemetry-off", "firefox-telemetry-off", "mdns-no-advertise",
                         "firewall-enable", "firewall-stealth", "dns-privacy", "hosts-adblock",
                         "disable-duetexpertd", "disable-lookup-suggestions"})},
        {"server", server},
        {"ai-dev", server + set({"disable-mediaanalysisd", "disable-siri-daemon", "disable-duetexpertd",
                                 "disable-lookup-suggestions"})},
        {"local-llm", network},
        {"container-web", server},
        {"hardened", set({"firewall-enable", "firewall-stealth", "firewall-block-signed", "dns-privacy",
                          "hosts-adblock"})},
        {"lowlatency", network},
    };
    // The loop below looks up only the ids listed in rows, so a preset without a row would go
    // unnoticed but for this count.
    ASSERT_EQ(std::size(rows), size_t(Presets::all().size()));
    for (bool sip : {true, false}) {
        // The argument-less keys() depends on this source. Both passes expect the same rows, so no
        // catalog selection may change with SIP.
        Presets::setSipSource([sip] { return sip; });
        for (const auto& r : rows) {
            SCOPED_TRACE(std::string(r.id) + (sip ? " SIP on" : " SIP off"));
            EXPECT_EQ(sorted(preset(r.id).keys()), sorted(r.keys));
        }
    }
    // The nine server keys plus four others, none of them shared, make 13.
    EXPECT_EQ(preset("ai-dev").keys().size(), 13);
    EXPECT_EQ(preset("performance").keys().size(), 23);
}

TEST_F(PresetKeys, AdvancedBetaAndSipBoundTweaksAreNeverChosen) {
    // Each tweak is recommended and carries the same tags, so only risk, beta and SIP can decide
    // whether it is kept.
    auto make = [](const char* key, Risk risk, bool beta, bool sip) {
        Tweak t;
        t.key = QString::fromLatin1(key);
        t.risk = risk;
        t.isBeta = beta;
        t.sipRequired = sip;
        t.recommended = true;
        t.tags = {TweakTag::prioritizePerformance,
                  TweakTag::snappyUI,
                  TweakTag::prioritizeBattery,
                  TweakTag::privacyFocused,
                  TweakTag::serverWorkload,
                  TweakTag::security,
                  TweakTag::lowLatency,
                  TweakTag::usesAI};
        return t;
    };
    // Each of the last three has one reason to be dropped: the beta tweak is Risk::safe, and the
    // SIP-bound one has the same moderate risk as "plain".
    const QList<Tweak> tweaks = {
        make("plain", Risk::moderate, false, false),
        make("advanced", Risk::advanced, false, false),
        make("beta", Risk::safe, true, false),
        make("sip-bound", Risk::moderate, false, true),
    };
    // Every rule wants all four; the walk keeps only what it may.
    for (const Preset& p : Presets::all()) {
        SCOPED_TRACE(p.id.toStdString());
        EXPECT_EQ(sorted(p.keys(tweaks, true, MacHardware{})), QStringLiteral("plain"));
        // With SIP off the SIP-bound tweak is allowed, while the advanced and beta ones stay out
        // in both states.
        EXPECT_EQ(sorted(p.keys(tweaks, false, MacHardware{})), QStringLiteral("plain sip-bound"));
    }

    // keys() reads the replaceable SIP source.
    Presets::setSipSource([] { return true; });
    EXPECT_TRUE(Presets::sipEnabled());
    Presets::setSipSource([] { return false; });
    EXPECT_FALSE(Presets::sipEnabled());
}

TEST_F(PresetKeys, RulesTestRiskAndTagsOnly) {
    // A tweak tagged only lowLatency and serverWorkload, moderate: which rules want it.
    Tweak t;
    t.key = QStringLiteral("x");
    t.risk = Risk::moderate;
    t.tags = {TweakTag::lowLatency, TweakTag::serverWorkload};
    // A list, not a set, so the expectation below also fixes the order of Presets::all().
    QStringList wanting;
    for (const Preset& p : Presets::all())
        if (p.matches(t)) wanting.append(p.id);
    EXPECT_EQ(wanting,
              (QStringList{QStringLiteral("server"), QStringLiteral("ai-dev"), QStringLiteral("local-llm"),
                           QStringLiteral("container-web"), QStringLiteral("lowlatency")}));

    // "balanced" looks only at the recommended flag, even for an advanced tweak.
    Tweak advanced;
    // matches() accepts this tweak for "balanced", yet keys() would still leave it out for its
    // risk.
    advanced.risk = Risk::advanced;
    advanced.recommended = true;
    EXPECT_TRUE(preset("balanced").matches(advanced));
    // Being recommended is not enough for "hardened".
    EXPECT_FALSE(preset("hardened").matches(advanced));
}
