/*
 * Maps the tweak enumerations to their raw values, titles, labels and symbols, and back again. One
 * constant table per enumeration holds the texts: the info() overloads index it by enum value, the
 * parsers search it by text, and the lists of all cases are copied from its first column. Row
 * order must therefore equal the enum's declared order. The rest joins a tweak to its icon and
 * gains in TweakCatalog by key, and picks the command runner for a privilege.
 */
#include "tweaks/Tweak.h"

#include "core/CommandRunner.h"
#include "core/SystemInfo.h"
#include "tweaks/TweakCatalog.h"

namespace {

struct CategoryInfo {
    TweakCategory category;
    const char* title;
    const char* symbol;
};

// The title is also the raw value that rawValue() returns and fromRaw() matches, so rewording one
// changes both the display and what can be parsed back.
const CategoryInfo kCategories[] = {
    {TweakCategory::performance, "Performance", "gauge.with.dots.needle.67percent"},
    {TweakCategory::power, "Power", "bolt.fill"},
    {TweakCategory::snappiness, "Snappiness", "hare.fill"},
    {TweakCategory::privacy, "Privacy", "hand.raised.fill"},
    {TweakCategory::services, "Background Services", "gearshape.2.fill"},
    {TweakCategory::security, "Security & Network", "lock.shield.fill"},
    {TweakCategory::ai, "AI & Intelligence", "sparkles"},
};

struct TagInfo {
    TweakTag tag;
    const char* name;
};

// The names are plain ASCII and match the enumerators letter for letter; fromRaw() compares them
// as Latin-1 on that ground.
const TagInfo kTags[] = {
    {TweakTag::usesAI, "usesAI"},
    {TweakTag::usesSpotlight, "usesSpotlight"},
    {TweakTag::usesPhotos, "usesPhotos"},
    {TweakTag::usesAirDropAirPlay, "usesAirDropAirPlay"},
    {TweakTag::prioritizeBattery, "prioritizeBattery"},
    {TweakTag::prioritizePerformance, "prioritizePerformance"},
    {TweakTag::privacyFocused, "privacyFocused"},
    {TweakTag::snappyUI, "snappyUI"},
    {TweakTag::serverWorkload, "serverWorkload"},
    {TweakTag::security, "security"},
    {TweakTag::lowLatency, "lowLatency"},
    {TweakTag::needsActiveCooling, "needsActiveCooling"},
};

struct GainInfo {
    Gain gain;
    const char* name;
    const char* label;
    const char* symbol;
};

// Name and label serve different readers: Gain::secure has the raw value "secure" but is shown as
// "Hardened".
const GainInfo kGains[] = {
    {Gain::faster, "faster", "Faster", "bolt.fill"},
    {Gain::snappier, "snappier", "Snappier UI", "speedometer"},
    {Gain::privacy, "privacy", "More private", "lock.shield.fill"},
    {Gain::battery, "battery", "Better battery", "leaf.fill"},
    {Gain::frees, "frees", "Frees resources", "wind"},
    {Gain::throughput, "throughput", "More throughput", "arrow.up.arrow.down"},
    {Gain::disk, "disk", "Frees disk", "internaldrive.fill"},
    {Gain::secure, "secure", "Hardened", "checkerboard.shield"},
    {Gain::latency, "latency", "Lower latency", "timer"},
};

struct StateInfo {
    TweakState state;
    const char* caseName;
    const char* label;
};

// The case name is what the audit trail writes and the label is what a view shows, so notApplied
// is "notApplied" in one and "Stock" in the other.
const StateInfo kStates[] = {
    {TweakState::applied, "applied", "Applied"},
    {TweakState::notApplied, "notApplied", "Stock"},
    {TweakState::unknown, "unknown", "Unknown"},
    {TweakState::unavailable, "unavailable", "Unavailable"},
};

struct RiskInfo {
    Risk risk;
    const char* label;
};

const RiskInfo kRisks[] = {
    {Risk::safe, "Safe"},
    {Risk::moderate, "Moderate"},
    {Risk::advanced, "Advanced"},
};

// The tables are indexed by the enum's value; the order above follows the declarations.
const CategoryInfo& info(TweakCategory c) {
    // There is no bounds check: a new enumerator needs its row at the same position, or this reads
    // the wrong row or runs past the end. The other overloads depend on the same rule.
    return kCategories[static_cast<int>(c)];
}
const TagInfo& info(TweakTag t) {
    return kTags[static_cast<int>(t)];
}
const GainInfo& info(Gain g) {
    return kGains[static_cast<int>(g)];
}
const StateInfo& info(TweakState s) {
    return kStates[static_cast<int>(s)];
}
const RiskInfo& info(Risk r) {
    return kRisks[static_cast<int>(r)];
}

// Collects one enum column of a table in row order. The array reference lets the compiler deduce
// N, and the member pointer chooses the column: kGains with &GainInfo::gain yields nine values
// from faster to latency.
template <typename E, typename Row, size_t N> QList<E> casesOf(const Row (&rows)[N], E Row::*field) {
    QList<E> list;
    for (const Row& row : rows)
        list.append(row.*field);
    return list;
}

} // namespace

const QList<TweakCategory>& allTweakCategories() {
    static const QList<TweakCategory> cases = casesOf(kCategories, &CategoryInfo::category);
    return cases;
}

const QList<TweakTag>& allTweakTags() {
    static const QList<TweakTag> cases = casesOf(kTags, &TagInfo::tag);
    return cases;
}

const QList<Gain>& allGains() {
    static const QList<Gain> cases = casesOf(kGains, &GainInfo::gain);
    return cases;
}

QString rawValue(TweakCategory category) {
    return QString::fromUtf8(info(category).title);
}
QString rawValue(TweakTag tag) {
    return QString::fromUtf8(info(tag).name);
}
QString rawValue(Gain gain) {
    return QString::fromUtf8(info(gain).name);
}
int rawValue(Risk risk) {
    return static_cast<int>(risk);
}

// Matches the display title, case included: "Power" gives TweakCategory::power, while "power"
// gives nullopt.
template <> std::optional<TweakCategory> fromRaw<TweakCategory>(const QString& raw) {
    for (const auto& c : kCategories)
        if (raw == QString::fromUtf8(c.title)) return c.category;
    return std::nullopt;
}

template <> std::optional<TweakTag> fromRaw<TweakTag>(const QString& raw) {
    for (const auto& t : kTags)
        if (raw == QLatin1String(t.name)) return t.tag;
    return std::nullopt;
}

template <> std::optional<Gain> fromRaw<Gain>(const QString& raw) {
    for (const auto& g : kGains)
        if (raw == QLatin1String(g.name)) return g.gain;
    return std::nullopt;
}

// Lists the accepted numbers instead of casting, so 3 or -1 gives nullopt and never a Risk without
// a row in kRisks.
template <> std::optional<Risk> fromRaw<Risk>(int raw) {
    switch (raw) {
    case 0:
        return Risk::safe;
    case 1:
        return Risk::moderate;
    case 2:
        return Risk::advanced;
    default:
        return std::nullopt;
    }
}

QString defaultSymbol(TweakCategory category) {
    return QString::fromUtf8(info(category).symbol);
}
QString label(Gain gain) {
    return QString::fromUtf8(info(gain).label);
}
QString symbol(Gain gain) {
    return QString::fromUtf8(info(gain).symbol);
}
QString label(Risk risk) {
    return QString::fromUtf8(info(risk).label);
}

QString label(TweakState state) {
    return QString::fromUtf8(info(state).label);
}

QString caseName(TweakState state) {
    return QString::fromUtf8(info(state).caseName);
}

// Tests for admin alone; another privilege added to the enum would be written as "user" until it
// gets its own branch.
QString caseName(Privilege privilege) {
    return privilege == Privilege::admin ? QStringLiteral("admin") : QStringLiteral("user");
}

// The values fill the struct by position, touchBar first and battery second. Both are bool, so
// swapping them would still compile.
MacHardware MacHardware::system() {
    return {SystemInfo::hasTouchBar(), SystemInfo::hasBattery()};
}

QString label(Hardware hardware) {
    return hardware == Hardware::touchBar ? QStringLiteral("Touch Bar") : QStringLiteral("battery");
}

// The title is inserted as given, so for "Disable Touch Bar" the result reads "Disable Touch Bar
// isn't available on this Mac (it has no Touch Bar)."
QString notOnThisMacSentence(const QString& title, Hardware missing) {
    return title + QStringLiteral(" isn't available on this Mac (it has no ") + label(missing) +
           QStringLiteral(").");
}

QString notOnThisMacStatus(Hardware missing) {
    return QStringLiteral("Unavailable — this Mac has no ") + label(missing);
}

// A key without an entry takes its category's symbol: "touchbar-disable" is a power tweak with no
// override, so it gets "bolt.fill".
QString Tweak::icon() const {
    const auto& overrides = TweakCatalog::iconOverrides();
    const auto it = overrides.constFind(key);
    return it != overrides.constEnd() ? *it : defaultSymbol(category);
}

// value() gives an empty list for a key without an entry, so a tweak with no listed gains needs no
// special case.
QList<Gain> Tweak::gains() const {
    return TweakCatalog::gainsByKey().value(key);
}

PrivilegeRunner runnerFor(Privilege privilege) {
    // Plain function pointers, so the choice can be read back from the std::function.
    if (privilege == Privilege::admin) return &CommandRunner::admin;
    // Each privilege other than admin lands here, so root rights are given only on an explicit
    // match.
    return &CommandRunner::shell;
}
