// Raw values, lookups and the privilege runners of the tweak model.

#include "core/CommandRunner.h"
#include "support/QtPrinters.h"
#include "tweaks/TweakCatalog.h"

#include <gtest/gtest.h>

namespace {

// Pins the model's enums, symbols and runners against values written out in the tests. Raw values
// are parsed and turned back, gains and tweaks are resolved to labels and symbols, and privileges
// to the function that runs a command. Tests on real entries go through tweak(), which searches
// the catalog by key; an unknown key records a failure and returns a default tweak, so the calling
// test carries on. Only the last runner test executes a command.
const Tweak& tweak(const char* key) {
    for (const Tweak& t : TweakCatalog::all())
        if (t.key == QLatin1String(key)) return t;
    // Static because the function returns a reference, which must outlive the call.
    static const Tweak none;
    ADD_FAILURE() << "no tweak " << key;
    return none;
}

using RunnerPointer = CommandResult (*)(const QString&);

} // namespace

TEST(TweakModel, RawValueParsersAcceptExactNamesOnly) {
    // Category titles compare exactly, case included.
    const struct {
        const char* raw;
        // Empty marks input the parser must refuse; the tables below use the same convention.
        std::optional<TweakCategory> category;
    } categories[] = {
        {"Performance", TweakCategory::performance},
        {"Power", TweakCategory::power},
        {"Snappiness", TweakCategory::snappiness},
        {"Privacy", TweakCategory::privacy},
        {"Background Services", TweakCategory::services},
        {"Security & Network", TweakCategory::security},
        {"AI & Intelligence", TweakCategory::ai},
        {"security", std::nullopt},
        {"services", std::nullopt},
        {"Security &amp; Network", std::nullopt},
        {" Power", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : categories) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(fromRaw<TweakCategory>(QString::fromUtf8(c.raw)), c.category);
        // A refused row has no case to turn back. An accepted one is checked both ways: "Power"
        // parses to power, and power gives "Power".
        if (c.category) {
            EXPECT_EQ(rawValue(*c.category), QString::fromUtf8(c.raw));
        }
    }

    // Tags use their case names as raw values, so "security" is accepted and "Security" refused,
    // while the category parser above refuses "security" because it expects the full title.
    const struct {
        const char* raw;
        std::optional<TweakTag> tag;
    } tags[] = {
        {"usesAI", TweakTag::usesAI},
        {"usesAirDropAirPlay", TweakTag::usesAirDropAirPlay},
        {"needsActiveCooling", TweakTag::needsActiveCooling},
        {"security", TweakTag::security},
        {"usesai", std::nullopt},
        {"Security", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : tags) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(fromRaw<TweakTag>(QString::fromUtf8(c.raw)), c.tag);
    }

    // "Faster" is what label() shows for Gain::faster, yet as a raw value it must fail: only the
    // lower-case form parses.
    const struct {
        const char* raw;
        std::optional<Gain> gain;
    } gains[] = {
        {"faster", Gain::faster},      {"snappier", Gain::snappier},
        {"latency", Gain::latency},    {"Faster", std::nullopt},
        {"Snappier UI", std::nullopt}, // a label, not a raw value
        {"speed", std::nullopt},       {"", std::nullopt},
    };
    for (const auto& c : gains) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(fromRaw<Gain>(QString::fromUtf8(c.raw)), c.gain);
    }

    // 3 and -1 lie just outside the valid range 0 to 2, so a parser that merely casts the integer
    // would fail here.
    const struct {
        int raw;
        std::optional<Risk> risk;
    } risks[] = {
        {0, Risk::safe}, {1, Risk::moderate}, {2, Risk::advanced}, {3, std::nullopt}, {-1, std::nullopt}};
    for (const auto& c : risks) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(fromRaw<Risk>(c.raw), c.risk);
    }

    // Every case round-trips through its raw value.
    for (TweakCategory c : allTweakCategories())
        EXPECT_EQ(fromRaw<TweakCategory>(rawValue(c)), c);
    for (TweakTag t : allTweakTags())
        EXPECT_EQ(fromRaw<TweakTag>(rawValue(t)), t);
    for (Gain g : allGains())
        EXPECT_EQ(fromRaw<Gain>(rawValue(g)), g);
    // The loops above would also pass over a list that had lost a case, so the sizes are pinned
    // too. Adding a case means raising its count.
    EXPECT_EQ(allTweakCategories().size(), 7);
    EXPECT_EQ(allTweakTags().size(), 12);
    EXPECT_EQ(allGains().size(), 9);
}

TEST(TweakModel, RiskIsOrderedByRawValue) {
    EXPECT_LT(Risk::safe, Risk::moderate);
    EXPECT_LT(Risk::moderate, Risk::advanced);
    EXPECT_LE(Risk::moderate, Risk::moderate);
    // Checks the refusing side: a <= that always returned true would pass the line above.
    EXPECT_FALSE(Risk::advanced <= Risk::moderate);
}

TEST(TweakModel, GainLabelsAndSymbols) {
    const struct {
        Gain gain;
        const char* label;
        const char* symbol;
    } rows[] = {
        {Gain::faster, "Faster", "bolt.fill"},
        {Gain::snappier, "Snappier UI", "speedometer"},
        {Gain::privacy, "More private", "lock.shield.fill"},
        {Gain::battery, "Better battery", "leaf.fill"},
        {Gain::frees, "Frees resources", "wind"},
        {Gain::throughput, "More throughput", "arrow.up.arrow.down"},
        {Gain::disk, "Frees disk", "internaldrive.fill"},
        {Gain::secure, "Hardened", "checkerboard.shield"},
        {Gain::latency, "Lower latency", "timer"},
    };
    // The rows are written by hand, one for each of the nine gains; a new gain is not covered
    // until it gets a row.
    for (const auto& r : rows) {
        EXPECT_EQ(label(r.gain), QString::fromUtf8(r.label));
        EXPECT_EQ(symbol(r.gain), QString::fromUtf8(r.symbol));
    }
}

// The catalog test counts 51 tweaks and 46 entries in each table, which leaves five without one,
// as many as the rows here.
TEST(TweakModel, TweaksWithoutEntriesFallBackToTheirCategory) {
    const struct {
        const char* key;
        const char* symbol;
    } rows[] = {
        {"touchbar-disable", "bolt.fill"},    {"notification-center-refresh-off", "bolt.fill"},
        {"no-voiceover-hotkey", "hare.fill"}, {"dictionary-indexing-off", "gearshape.2.fill"},
        {"ollama-tuning", "sparkles"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(tweak(r.key).icon(), QString::fromUtf8(r.symbol));
        EXPECT_TRUE(tweak(r.key).gains().isEmpty());
    }
    // Two tweaks with entries, for contrast. The lists compare in order, so snappier must come
    // before frees.
    EXPECT_EQ(tweak("reduce-transparency").gains(), (QList<Gain>{Gain::snappier, Gain::frees}));
    EXPECT_EQ(tweak("dns-privacy").gains(), (QList<Gain>{Gain::privacy, Gain::secure}));

    // A key the tables do not know still has an icon.
    Tweak stranger;
    stranger.key = QStringLiteral("not-in-catalog");
    // The expected symbol belongs to this category, so the fallback reads the tweak's own field
    // and needs no catalog entry.
    stranger.category = TweakCategory::security;
    EXPECT_EQ(stranger.icon(), QStringLiteral("lock.shield.fill"));
    EXPECT_TRUE(stranger.gains().isEmpty());
}

TEST(TweakModel, PrivilegePicksTheRunner) {
    // Compares the stored function pointers and runs nothing, so the admin runner can be checked
    // without admin rights.
    const PrivilegeRunner user = runnerFor(Privilege::user);
    const PrivilegeRunner admin = runnerFor(Privilege::admin);
    // target() gives null unless the runner holds exactly this pointer type. A lambda that calls
    // the same function would fail here, before the dereferences below.
    ASSERT_NE(user.target<RunnerPointer>(), nullptr);
    ASSERT_NE(admin.target<RunnerPointer>(), nullptr);
    EXPECT_EQ(*user.target<RunnerPointer>(), &CommandRunner::shell);
    EXPECT_EQ(*admin.target<RunnerPointer>(), &CommandRunner::admin);

    // The pointer from target() belongs to the runner it was asked of, so it is read in the same
    // expression that obtains the runner.
    EXPECT_EQ(*tweak("disable-app-nap").privilegeRunner().target<RunnerPointer>(), &CommandRunner::shell);
    EXPECT_EQ(*tweak("timer-coalescing").privilegeRunner().target<RunnerPointer>(), &CommandRunner::admin);
    for (const SystemAction& a : TweakCatalog::actions())
        EXPECT_EQ(*a.runner().target<RunnerPointer>(),
                  a.privilege == Privilege::admin ? &CommandRunner::admin : &CommandRunner::shell);
}

TEST(TweakModel, UserRunnerHandsTheLineToZshUnchanged) {
    // zsh keeps the text it got after -c in ZSH_EXECUTION_STRING; printing it shows the
    // argument exactly as it arrived.
    const QString line = QStringLiteral(
        R"~(printf '%s' "$ZSH_EXECUTION_STRING" # defaults write -g NSAppSleepDisabled -bool YES; "$(x)" \n ⌘ — 'q')~");
    // To zsh, all after the # is a comment, so the quotes, "$(x)" and the non-ASCII characters are
    // carried along without being expanded or run.
    const CommandResult result = runnerFor(Privilege::user)(line);
    EXPECT_EQ(result.exitCode, 0) << result.error.toStdString();
    // printf '%s' adds no newline, so the output must equal the line exactly; any added quoting,
    // lost backslash or wrong encoding shows up as a difference.
    EXPECT_EQ(result.output, line);
}

// The catalog test compares a privilege's case name with the fixture's text, so changing one of
// those names breaks that test as well.
TEST(TweakModel, StateAndPrivilegeCaseNames) {
    EXPECT_EQ(caseName(TweakState::applied), QStringLiteral("applied"));
    EXPECT_EQ(caseName(TweakState::notApplied), QStringLiteral("notApplied"));
    EXPECT_EQ(caseName(TweakState::unknown), QStringLiteral("unknown"));
    EXPECT_EQ(caseName(TweakState::unavailable), QStringLiteral("unavailable"));
    EXPECT_EQ(caseName(Privilege::admin), QStringLiteral("admin"));
    EXPECT_EQ(caseName(Privilege::user), QStringLiteral("user"));
}
