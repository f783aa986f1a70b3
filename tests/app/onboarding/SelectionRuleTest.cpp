/*
 * Checks which tweaks a set of wizard answers selects, first on a small made-up catalog and then
 * on the real one. Every test of the selection goes through recommendedKeys(), which takes the
 * facts about the Mac as callables, so a test can pose as any machine and count the questions
 * asked. The made-up catalog isolates one condition per tweak; the real one is compared with a
 * fixed default set and then swept over all combinations of answers. A change to the catalog's
 * tags or risks therefore shows up in the second half, a change to the rule in both.
 */
#include "app/onboarding/WizardAnswers.h"
#include "support/Builders.h"
#include "tweaks/TweakCatalog.h"

#include <QSet>
#include <functional>
#include <gtest/gtest.h>

namespace {

// With the defaults a tweak is neither recommended nor bound to SIP, so its tags alone decide
// whether an answer brings it in.
Tweak make(const QString& key, Risk risk, const QSet<TweakTag>& tags, bool recommended = false,
           bool sip = false) {
    return build::TweakOf(key).risk(risk).tags(tags).recommended(recommended).sip(sip);
}

QSet<TweakTag> allTags() {
    // The two iterators must belong to one container, so this relies on both calls to
    // allTweakTags() giving the same list.
    return QSet<TweakTag>(allTweakTags().begin(), allTweakTags().end());
}

// One tweak per row of the rule.
const QList<Tweak>& ruleCatalog() {
    // The tweaks meant to be excluded are also recommended, so a missing one was dropped by its
    // exclusion and not just never chosen. "advanced-everything" has each tag as well and must
    // still stay out. "ai-and-snappy" is the mixed case: the snappy answer would take it, but
    // using AI keeps it out.
    static const QList<Tweak> catalog = {
        make("advanced-everything", Risk::advanced, allTags(), true),
        make("sip-bound", Risk::safe, {}, true, true),
        make("needs-cooling", Risk::safe, {TweakTag::needsActiveCooling}, true),
        make("ai", Risk::safe, {TweakTag::usesAI}, true),
        make("spotlight", Risk::safe, {TweakTag::usesSpotlight}, true),
        make("photos", Risk::safe, {TweakTag::usesPhotos}, true),
        make("airdrop", Risk::safe, {TweakTag::usesAirDropAirPlay}, true),
        make("recommended", Risk::moderate, {}, true),
        make("snappy", Risk::safe, {TweakTag::snappyUI}),
        make("private", Risk::safe, {TweakTag::privacyFocused}),
        make("fast", Risk::moderate, {TweakTag::prioritizePerformance}),
        make("frugal", Risk::safe, {TweakTag::prioritizeBattery}),
        make("secure-safe", Risk::safe, {TweakTag::security}),
        make("secure-moderate", Risk::moderate, {TweakTag::security}),
        make("server", Risk::safe, {TweakTag::serverWorkload}),
        make("latency", Risk::safe, {TweakTag::lowLatency}),
        make("ai-and-snappy", Risk::safe, {TweakTag::usesAI, TweakTag::snappyUI}),
        build::TweakOf("needs-touchbar").recommended().needs(Hardware::touchBar),
    };
    return catalog;
}

// Being a set, the result ignores order and duplicates, so expected sets can be added together
// even where they overlap.
QSet<QString> keys(std::initializer_list<const char*> list) {
    QSet<QString> out;
    for (const char* k : list)
        out.insert(QString::fromLatin1(k));
    return out;
}

TEST(SelectionRule, EachRowOfTheRuleOnASyntheticCatalog) {
    // `answer` edits a fresh set of default answers. `expected` leaves out the Touch Bar and
    // cooling tweaks, which the loop adds according to the Mac.
    struct Case {
        const char* name;
        std::function<void(WizardAnswers&)> answer;
        bool sip;
        bool fanless;
        QSet<QString> expected;
    };
    // What the default answers choose with SIP on: the recommended tweak, the snappy one, and the
    // security one of safe risk. "secure-moderate" is missing because the balanced posture stops
    // at safe.
    const QSet<QString> base = keys({"recommended", "snappy", "secure-safe"});
    const auto plus = [&](std::initializer_list<const char*> more) { return base + keys(more); };
    const auto none = [](WizardAnswers&) {};
    const QList<Case> cases = {
        {"defaults", none, true, false, base},
        {"sip off reaches the sip-bound tweak", none, false, false, plus({"sip-bound"})},
        {"fanless drops the cooling tweak", none, true, true, base},
        {"usesAI false lifts its exclusion", [](WizardAnswers& a) { a.usesAI = false; }, true, false,
         plus({"ai", "ai-and-snappy"})},
        {"usesSpotlight false", [](WizardAnswers& a) { a.usesSpotlight = false; }, true, false,
         plus({"spotlight"})},
        {"usesPhotos false", [](WizardAnswers& a) { a.usesPhotos = false; }, true, false, plus({"photos"})},
        {"usesAirDrop false", [](WizardAnswers& a) { a.usesAirDrop = false; }, true, false,
         plus({"airdrop"})},
        {"no snappy UI", [](WizardAnswers& a) { a.wantsSnappyUI = false; }, true, false,
         keys({"recommended", "secure-safe"})},
        {"privacy", [](WizardAnswers& a) { a.privacyFocused = true; }, true, false, plus({"private"})},
        {"performance priority", [](WizardAnswers& a) { a.priority = Priority::performance; }, true, false,
         plus({"fast"})},
        {"battery priority", [](WizardAnswers& a) { a.priority = Priority::battery; }, true, false,
         plus({"frugal"})},
        {"hardened posture takes moderate security",
         [](WizardAnswers& a) { a.securityPosture = SecurityPosture::hardened; }, true, false,
         plus({"secure-moderate"})},
        {"performance-first posture drops security, takes performance",
         [](WizardAnswers& a) { a.securityPosture = SecurityPosture::performanceFirst; }, true, false,
         keys({"recommended", "snappy", "fast"})},
        {"network services", [](WizardAnswers& a) { a.runsNetworkServices = true; }, true, false,
         plus({"server"})},
        {"low latency", [](WizardAnswers& a) { a.needsLowLatency = true; }, true, false, plus({"latency"})},
        {"every inclusion, no exclusion lifted but SIP and cooling",
         [](WizardAnswers& a) {
             // The answers on using AI, Spotlight, Photos and AirDrop keep their defaults, so
             // those four exclusions hold while each chosen inclusion adds its tweak. The case
             // passes SIP off and a fan, which lets "sip-bound" and "needs-cooling" through.
             a.privacyFocused = true;
             a.priority = Priority::performance;
             a.securityPosture = SecurityPosture::hardened;
             a.runsNetworkServices = true;
             a.needsLowLatency = true;
         },
         false, false,
         plus({"sip-bound", "needs-cooling", "private", "fast", "secure-moderate", "server", "latency"}) +
             keys({"needs-cooling"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from the defaults, so no answer leaks from one row into the next.
        WizardAnswers answers;
        c.answer(answers);
        const QSet<QString> got = answers.recommendedKeys(
            ruleCatalog(), [&] { return c.sip; }, [&] { return c.fanless; }, [](Hardware) { return true; });
        // On a Mac with a fan, the cooling tweak is recommended and survives; this Mac has a
        // Touch Bar.
        QSet<QString> expected = c.expected + keys({"needs-touchbar"});
        // For "defaults" this makes five keys: the three of the base, the Touch Bar tweak and this
        // one. The fanless case ends with four.
        if (!c.fanless) expected.insert(QStringLiteral("needs-cooling"));
        EXPECT_EQ(got, expected);
        // The equality above covers this already; the separate check names the broken rule when a
        // tweak of advanced risk slips in.
        EXPECT_FALSE(got.contains(QStringLiteral("advanced-everything")));
    }
}

// Pins the order of the filters through the number of questions: risk comes first, then SIP, and
// then cooling or hardware. Each entry fails at a known filter, so a filter moved forward raises a
// count even if the selected keys stay the same.
TEST(SelectionRule, FactsAreAskedOnlyWhereTheRuleReachesThem) {
    const QList<Tweak> catalog = {
        make("advanced-sip", Risk::advanced, {}, true, true),
        make("advanced-cooling", Risk::advanced, {TweakTag::needsActiveCooling}, true),
        make("sip-and-cooling", Risk::safe, {TweakTag::needsActiveCooling}, true, true),
        make("sip", Risk::safe, {}, true, true),
        make("cooling", Risk::safe, {TweakTag::needsActiveCooling}, true),
        build::TweakOf("advanced-touchbar").risk(Risk::advanced).recommended().needs(Hardware::touchBar),
        build::TweakOf("sip-and-touchbar").recommended().sip().needs(Hardware::touchBar),
        build::TweakOf("touchbar").recommended().needs(Hardware::touchBar),
        make("plain", Risk::safe, {}, true),
    };
    int sipCalls = 0, fanCalls = 0;
    // A list and not a set, so a question asked twice would show.
    QList<Hardware> asked;
    const QSet<QString> got = WizardAnswers().recommendedKeys(
        catalog,
        [&] {
            ++sipCalls;
            return true;
        },
        [&] {
            // Answering false means the Mac has a fan, so "cooling" passes and remains in the
            // result.
            ++fanCalls;
            return false;
        },
        [&](Hardware hardware) {
            // Answering false drops "touchbar", the one tweak that gets this far with a hardware
            // need.
            asked << hardware;
            return false;
        });
    EXPECT_EQ(sipCalls, 3); // "sip-and-cooling", "sip" and "sip-and-touchbar"
    EXPECT_EQ(fanCalls, 1); // "cooling": the other cooling tweaks fell out before
    // "touchbar" alone: the advanced and the SIP-bound one fell out before.
    EXPECT_EQ(asked, QList<Hardware>{Hardware::touchBar});
    // SIP is on, which removes the three tweaks bound to it, and the advanced ones never qualify.
    // That leaves two of nine.
    EXPECT_EQ(got, keys({"cooling", "plain"}));

    // With an empty catalog no fact is needed, so none may be fetched. In the lambdas below the
    // comma operator counts the call and then returns true.
    sipCalls = fanCalls = 0;
    asked.clear();
    EXPECT_TRUE(WizardAnswers()
                    .recommendedKeys(
                        {}, [&] { return ++sipCalls, true; }, [&] { return ++fanCalls, true; },
                        [&](Hardware h) { return asked << h, true; })
                    .isEmpty());
    EXPECT_EQ(sipCalls + fanCalls, 0);
    EXPECT_TRUE(asked.isEmpty());
}

// The raw values of priorities are the texts on screen, such as "Battery life", while those of
// postures are identifiers, such as "hardened", which differ from their labels. Parsing accepts
// neither a prefix, nor another case, nor a trailing space, and answers nullopt.
TEST(SelectionRule, RawValuesParseWholeAndCaseSensitive) {
    EXPECT_EQ(fromRaw<Priority>(QStringLiteral("Battery life")), Priority::battery);
    EXPECT_EQ(fromRaw<Priority>(QStringLiteral("Battery")), std::nullopt);
    EXPECT_EQ(fromRaw<Priority>(QStringLiteral("balanced")), std::nullopt);
    EXPECT_EQ(fromRaw<SecurityPosture>(QStringLiteral("hardened")), SecurityPosture::hardened);
    EXPECT_EQ(fromRaw<SecurityPosture>(QStringLiteral("Hardened")), std::nullopt);
    EXPECT_EQ(fromRaw<SecurityPosture>(QStringLiteral("performanceFirst ")), std::nullopt);
    // Each value has to survive the way to text and back, which also catches a newly added one
    // that has a raw value but no parse.
    for (Priority p : allPriorities())
        EXPECT_EQ(fromRaw<Priority>(rawValue(p)), p);
    for (SecurityPosture p : allSecurityPostures())
        EXPECT_EQ(fromRaw<SecurityPosture>(rawValue(p)), p);
    // The hash of a value equals that of its raw string, so renaming a raw value changes the hash
    // too.
    EXPECT_EQ(qHash(Priority::balanced), qHash(QStringLiteral("Balanced")));
    EXPECT_EQ(qHash(SecurityPosture::performanceFirst), qHash(QStringLiteral("performanceFirst")));
}

// The 20 tweaks that untouched answers select from the real catalog with SIP on. The wizard's test
// expects the same number of review rows, so a change of the default selection has to be made in
// both places.
const QSet<QString> kDefaults =
    keys({"lowpowermode-off",      "disable-powernap",     "fast-window-resize",
          "disable-window-anim",   "instant-dock",         "fast-key-repeat",
          "no-voiceover-hotkey",   "crashreporter-silent", "disable-personalized-ads",
          "firewall-enable",       "firewall-stealth",     "reduce-transparency",
          "reduce-motion",         "disable-finder-anim",  "dock-scale-minimize",
          "disable-launch-bounce", "fast-mission-control", "instant-fullscreen-menubar",
          "disable-smooth-scroll", "manual-window-tabbing"});

// On a Mac with a Touch Bar and a battery unless `hardware` says otherwise.
QSet<QString> onRealCatalog(const WizardAnswers& answers, bool sip, bool fanless,
                            MacHardware hardware = {true, true}) {
    // The lambdas copy the parameters, so each call describes one fixed Mac.
    return answers.recommendedKeys(
        TweakCatalog::all(), [=] { return sip; }, [=] { return fanless; },
        [=](Hardware h) { return hardware.has(h); });
}

TEST(SelectionRule, TheCatalogsExamples) {
    // Only differences from kDefaults are listed: `added` for keys that come in and `removed` for
    // keys that drop out. SIP is on in all of these cases.
    struct Case {
        const char* name;
        std::function<void(WizardAnswers&)> answer;
        bool fanless;
        QSet<QString> added;
        QSet<QString> removed;
    };
    const QList<Case> cases = {
        {"defaults", [](WizardAnswers&) {}, false, {}, {}},
        {"no photos",
         [](WizardAnswers& a) { a.usesPhotos = false; },
         false,
         keys({"disable-photoanalysisd"}),
         {}},
        {"no photos, no AI",
         [](WizardAnswers& a) {
             // Two exclusions can sit on one tweak: "disable-mediaanalysisd" appears neither with
             // Photos alone given up nor with AI alone, but only when both are. The result is
             // three added keys instead of the two that the single answers add up to.
             a.usesPhotos = false;
             a.usesAI = false;
         },
         false,
         keys({"disable-photoanalysisd", "disable-mediaanalysisd", "disable-lookup-suggestions"}),
         {}},
        {"no AI",
         [](WizardAnswers& a) { a.usesAI = false; },
         false,
         keys({"disable-lookup-suggestions"}),
         {}},
        {"no Spotlight", [](WizardAnswers& a) { a.usesSpotlight = false; }, false, {}, {}},
        {"no AirDrop", [](WizardAnswers& a) { a.usesAirDrop = false; }, false, {}, {}},
        {"battery",
         [](WizardAnswers& a) { a.priority = Priority::battery; },
         false,
         keys({"touchbar-disable", "notification-center-refresh-off", "dictionary-indexing-off"}),
         {}},
        {"performance",
         [](WizardAnswers& a) { a.priority = Priority::performance; },
         false,
         keys({"timer-coalescing", "disable-app-nap", "never-sleep-on-power", "never-disksleep-on-power",
               "tcp-buffers", "socket-backlog", "disable-lowpri-throttle"}),
         {}},
        {"performance first", [](WizardAnswers& a) { a.securityPosture = SecurityPosture::performanceFirst; },
         false,
         keys({"timer-coalescing", "disable-app-nap", "never-sleep-on-power", "never-disksleep-on-power",
               "tcp-buffers", "socket-backlog", "disable-lowpri-throttle"}),
         keys({"firewall-stealth"})},
        {"hardened",
         [](WizardAnswers& a) { a.securityPosture = SecurityPosture::hardened; },
         false,
         keys({"firewall-block-signed", "dns-privacy", "hosts-adblock"}),
         {}},
        {"network services",
         [](WizardAnswers& a) { a.runsNetworkServices = true; },
         false,
         keys({"timer-coalescing", "never-sleep-on-power", "never-disksleep-on-power",
               "disable-standby-on-power", "tcp-buffers", "socket-backlog", "tcp-window-scaling",
               "max-file-descriptors", "disable-lowpri-throttle"}),
         {}},
        {"network services, fanless",
         [](WizardAnswers& a) { a.runsNetworkServices = true; },
         true,
         keys({"timer-coalescing", "never-sleep-on-power", "never-disksleep-on-power",
               "disable-standby-on-power", "tcp-buffers", "socket-backlog", "tcp-window-scaling",
               "max-file-descriptors"}),
         {}},
        {"low latency",
         [](WizardAnswers& a) { a.needsLowLatency = true; },
         false,
         keys({"tcp-buffers", "socket-backlog", "tcp-window-scaling"}),
         {}},
        {"privacy",
         [](WizardAnswers& a) { a.privacyFocused = true; },
         false,
         keys({"chromium-telemetry-off", "disable-analyticsd", "firefox-telemetry-off", "dns-privacy",
               "hosts-adblock"}),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WizardAnswers answers;
        c.answer(answers);
        const QSet<QString> got = onRealCatalog(answers, true, c.fanless);
        // Subtracting in both directions catches a surplus key and a missing one separately. For
        // the performance-first posture that is seven keys in and "firewall-stealth" out.
        EXPECT_EQ(got - kDefaults, c.added);
        EXPECT_EQ(kDefaults - got, c.removed);
    }
    WizardAnswers notSnappy;
    notSnappy.wantsSnappyUI = false;
    // Nine of the 20 defaults are there for the snappy interface alone, which leaves 11.
    EXPECT_EQ(onRealCatalog(notSnappy, true, false).size(), 11);

    // The fanless Mac has a battery and no Touch Bar: "Battery life" leaves that tweak out.
    WizardAnswers battery;
    battery.priority = Priority::battery;
    // The same priority adds three keys on a Mac with a Touch Bar; here "touchbar-disable" falls
    // away and two remain.
    EXPECT_EQ(onRealCatalog(battery, true, true, MacHardware{false, true}) - kDefaults,
              keys({"notification-center-refresh-off", "dictionary-indexing-off"}));
}

// Runs 256 combinations of yes and no answers with 3 priorities, 3 postures, SIP on or off and fan
// or no fan, 9216 in all, and checks rules that must hold whatever is chosen.
TEST(SelectionRule, SweepOverEveryAnswerAndMac) {
    // Ten keys that no answer and no Mac in the sweep can remove. A tweak whose tags or risk
    // change may have to leave this list.
    const QSet<QString> always =
        keys({"lowpowermode-off", "disable-powernap", "fast-window-resize", "disable-window-anim",
              "instant-dock", "crashreporter-silent", "disable-personalized-ads", "firewall-enable",
              "reduce-transparency", "dock-scale-minimize"});
    // Keys that stay out even with every exclusion lifted and SIP off, so the wizard does not
    // offer them under any answers.
    const QSet<QString> never = keys({"disable-hibernation-image", "disable-spotlight", "disable-ipv6",
                                      "raise-gpu-vram", "serverperfmode", "disable-siri-daemon"});
    // Holds pointers into the catalog, so it relies on TweakCatalog::all() handing out one list
    // that outlives the loop.
    QHash<QString, const Tweak*> byKey;
    for (const Tweak& t : TweakCatalog::all())
        byKey.insert(t.key, &t);
    // The starting values lie beyond any expected count, so the first combination replaces both.
    qsizetype smallest = 1000, largest = 0;
    for (int bits = 0; bits < (1 << 8); ++bits)
        for (Priority priority : allPriorities())
            for (SecurityPosture posture : allSecurityPostures())
                for (bool sip : {false, true})
                    for (bool fanless : {false, true}) {
                        WizardAnswers a;
                        // Each bit becomes one answer: 47, which is 1 + 2 + 4 + 8 + 32, gives the
                        // default yes and no answers, with all four features used and the snappy
                        // interface wanted.
                        a.usesAI = bits & 1;
                        a.usesSpotlight = bits & 2;
                        a.usesPhotos = bits & 4;
                        a.usesAirDrop = bits & 8;
                        a.privacyFocused = bits & 16;
                        a.wantsSnappyUI = bits & 32;
                        a.runsNetworkServices = bits & 64;
                        a.needsLowLatency = bits & 128;
                        a.priority = priority;
                        a.securityPosture = posture;
                        const QSet<QString> got = onRealCatalog(a, sip, fanless);
                        // ASSERT ends the test at the first bad combination, where EXPECT could
                        // print thousands of failures. The number printed with it is the bit
                        // pattern to decode.
                        ASSERT_TRUE(got.contains(always)) << bits;
                        ASSERT_FALSE(got.intersects(never)) << bits;
                        smallest = std::min(smallest, got.size());
                        largest = std::max(largest, got.size());
                        for (const QString& key : got) {
                            // The lookup would give a null pointer for an unknown key, but the
                            // selected keys come from the same catalog that filled the table.
                            const Tweak& t = *byKey.value(key);
                            ASSERT_NE(t.risk, Risk::advanced) << key.toStdString();
                            // The two conditions are joined, so a cooling tweak is an error on a
                            // fanless Mac alone; the SIP check works the same way.
                            ASSERT_FALSE(fanless && t.hasTag(TweakTag::needsActiveCooling))
                                << key.toStdString();
                            ASSERT_FALSE(sip && t.sipRequired) << key.toStdString();
                        }
                    }
    // The lower bound is the ten fixed keys plus at least one more, the same 11 as without the
    // snappy interface. Adding tweaks to the catalog can push the largest selection past 44, and
    // the bound then has to be set anew.
    EXPECT_GE(smallest, 11);
    EXPECT_LE(largest, 44);
}

} // namespace
