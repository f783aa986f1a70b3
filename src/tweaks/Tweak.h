#pragma once
// The record of one catalogued tweak and the small enumerations that classify it.

#include "core/Runner.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// Live state of one tweak. No raw value; compared by case.
enum class TweakState { applied, notApplied, unknown, unavailable };

// The panel a tweak is listed in; raw values are the display titles.
enum class TweakCategory { performance, power, snappiness, privacy, services, security, ai };

enum class TweakTag {
    usesAI,
    usesSpotlight,
    usesPhotos,
    usesAirDropAirPlay,
    prioritizeBattery,
    prioritizePerformance,
    privacyFocused,
    snappyUI,
    serverWorkload,
    security,
    lowLatency,
    needsActiveCooling,
};

enum class Privilege { user, admin };

// Ordered by raw value: safe < moderate < advanced.
enum class Risk { safe = 0, moderate = 1, advanced = 2 };

enum class Gain { faster, snappier, privacy, battery, frees, throughput, disk, secure, latency };

// Hardware a tweak changes; on a Mac without it the tweak is unavailable.
enum class Hardware { touchBar, battery };

// What this Mac has of that hardware.
struct MacHardware {
    bool touchBar = false;
    bool battery = false;

    bool has(Hardware hardware) const { return hardware == Hardware::touchBar ? touchBar : battery; }
    // SystemInfo's facts; blocking (the battery is read from pmset), so not on the main thread.
    static MacHardware system();
    friend bool operator==(const MacHardware&, const MacHardware&) = default;
};

// The hardware as a sentence names it: "Touch Bar", "battery".
QString label(Hardware hardware);
// "<title> isn't available on this Mac (it has no Touch Bar)."
QString notOnThisMacSentence(const QString& title, Hardware missing);
// "Unavailable — this Mac has no Touch Bar".
QString notOnThisMacStatus(Hardware missing);

inline size_t qHash(TweakTag tag, size_t seed = 0) noexcept {
    return ::qHash(static_cast<int>(tag), seed);
}
inline size_t qHash(Gain gain, size_t seed = 0) noexcept {
    return ::qHash(static_cast<int>(gain), seed);
}
inline size_t qHash(TweakCategory c, size_t seed = 0) noexcept {
    return ::qHash(static_cast<int>(c), seed);
}

// All cases, in their declared order.
const QList<TweakCategory>& allTweakCategories();
const QList<TweakTag>& allTweakTags();
const QList<Gain>& allGains();

QString rawValue(TweakCategory category);
QString rawValue(TweakTag tag);
QString rawValue(Gain gain);
int rawValue(Risk risk);

// Parsers from raw values: exact comparison, anything else yields nothing.
template <typename E> std::optional<E> fromRaw(const QString& raw);
template <> std::optional<TweakCategory> fromRaw<TweakCategory>(const QString& raw);
template <> std::optional<TweakTag> fromRaw<TweakTag>(const QString& raw);
template <> std::optional<Gain> fromRaw<Gain>(const QString& raw);
template <typename E> std::optional<E> fromRaw(int raw);
template <> std::optional<Risk> fromRaw<Risk>(int raw);

// The category's symbol for tweaks without an icon entry of their own.
QString defaultSymbol(TweakCategory category);
QString label(Gain gain);
QString symbol(Gain gain);
// The word for the risk wherever a view names it ("Safe", "Moderate", "Advanced").
QString label(Risk risk);
// The word for a known state wherever a view names it ("Applied", "Stock", "Unavailable",
// "Unknown"); a tweak row shows its own dash for an unknown one.
QString label(TweakState state);

// Case names as the audit trail writes them ("applied", "notApplied", ...; "admin", "user").
QString caseName(TweakState state);
QString caseName(Privilege privilege);

inline bool operator<(Risk a, Risk b) {
    return static_cast<int>(a) < static_cast<int>(b);
}
inline bool operator<=(Risk a, Risk b) {
    return static_cast<int>(a) <= static_cast<int>(b);
}
inline bool operator>(Risk a, Risk b) {
    return static_cast<int>(a) > static_cast<int>(b);
}
inline bool operator>=(Risk a, Risk b) {
    return static_cast<int>(a) >= static_cast<int>(b);
}

// Runs one command line, blocking, with the rights of a privilege.
using PrivilegeRunner = Runner;

// admin -> the system's root runner, user -> its shell as the logged-in user (/bin/zsh -c line).
PrivilegeRunner runnerFor(Privilege privilege);

struct Tweak {
    QString key;
    QString title;
    QString summary;
    TweakCategory category = TweakCategory::performance;
    Privilege privilege = Privilege::user;
    Risk risk = Risk::safe;
    bool sipRequired = false;
    QString applyCommand;
    QString revertCommand;
    QString statusCommand;
    QString appliedWhenOutputContains;
    QSet<TweakTag> tags;
    bool recommended = false;
    bool isBeta = false;
    // The hardware it changes, where a Mac may lack it.
    std::optional<Hardware> needs = std::nullopt;

    const QString& id() const { return key; }
    bool hasTag(TweakTag tag) const { return tags.contains(tag); }

    // The icon entry for this key, else the category's default symbol.
    QString icon() const;
    // The gains entry for this key in its stored order, else empty.
    QList<Gain> gains() const;
    PrivilegeRunner privilegeRunner() const { return runnerFor(privilege); }
    // Low Power Mode off is the macOS default on every Mac: this tweak reads applied on a stock
    // Mac, and its revert turns Low Power Mode on.
    bool keepsLowPowerModeOff() const { return key == QLatin1String("lowpowermode-off"); }

    // Whether a Mac with `hardware` can take it.
    bool fits(const MacHardware& hardware) const { return !needs || hardware.has(*needs); }

    // Identity is the key alone.
    friend bool operator==(const Tweak& a, const Tweak& b) { return a.key == b.key; }
};
