/*
 * Turns the wizard's answers into the set of tweak keys they select, and converts the two answer
 * enums to and from text. The selection walks the catalog once: a tweak must first pass the
 * exclusions for risk, machine and used features, and then needs one reason to be included. The
 * overload without arguments supplies the real catalog and machine facts to the one that holds the
 * rule.
 */
#include "app/onboarding/WizardAnswers.h"

#include "core/SystemInfo.h"
#include "tweaks/TweakCatalog.h"

const QList<Priority>& allPriorities() {
    static const QList<Priority> all = {Priority::battery, Priority::balanced, Priority::performance};
    return all;
}

const QList<SecurityPosture>& allSecurityPostures() {
    static const QList<SecurityPosture> all = {SecurityPosture::hardened, SecurityPosture::balanced,
                                               SecurityPosture::performanceFirst};
    return all;
}

QString rawValue(Priority priority) {
    switch (priority) {
    case Priority::battery:
        return QStringLiteral("Battery life");
    case Priority::balanced:
        return QStringLiteral("Balanced");
    case Priority::performance:
        return QStringLiteral("Performance");
    }
    return {};
}

QString rawValue(SecurityPosture posture) {
    switch (posture) {
    case SecurityPosture::hardened:
        return QStringLiteral("hardened");
    case SecurityPosture::balanced:
        return QStringLiteral("balanced");
    case SecurityPosture::performanceFirst:
        return QStringLiteral("performanceFirst");
    }
    return {};
}

namespace {
// Searches by rawValue(), so both directions share one spelling. The match is exact and
// case-sensitive, unknown text gives nullopt, and a case left out of the list can't be parsed.
template <typename E> std::optional<E> parse(const QList<E>& all, const QString& raw) {
    for (E e : all)
        if (rawValue(e) == raw) return e;
    return std::nullopt;
}
} // namespace

template <> std::optional<Priority> fromRaw<Priority>(const QString& raw) {
    return parse(allPriorities(), raw);
}

template <> std::optional<SecurityPosture> fromRaw<SecurityPosture>(const QString& raw) {
    return parse(allSecurityPostures(), raw);
}

QSet<QString> WizardAnswers::recommendedKeys() const {
    return recommendedKeys(
        TweakCatalog::all(), [] { return SystemInfo::sipEnabledIfKnown().value_or(true); },
        [] { return SystemInfo::isFanless(); },
        [](Hardware hardware) {
            // Every kind other than the Touch Bar is answered by the battery check, so a new
            // Hardware case needs its own branch here.
            return hardware == Hardware::touchBar ? SystemInfo::hasTouchBar()
                                                  : SystemInfo::hasBatteryIfKnown().value_or(false);
        });
}

QSet<QString> WizardAnswers::recommendedKeys(const QList<Tweak>& catalog,
                                             const std::function<bool()>& sipEnabled,
                                             const std::function<bool()>& fanless,
                                             const std::function<bool(Hardware)>& hasHardware) const {
    QSet<QString> keys;
    for (const Tweak& t : catalog) {
        // Each exclusion outweighs every reason below, even the tweak's own recommended flag.
        if (t.risk == Risk::advanced) continue;
        if (t.sipRequired && sipEnabled()) continue;
        if (t.hasTag(TweakTag::needsActiveCooling) && fanless()) continue;
        if (t.needs && !hasHardware(*t.needs)) continue;
        // A feature the user relies on keeps out the tweaks tagged with it; answering no only
        // lifts the exclusion and selects nothing by itself.
        if (t.hasTag(TweakTag::usesAI) && usesAI) continue;
        if (t.hasTag(TweakTag::usesSpotlight) && usesSpotlight) continue;
        if (t.hasTag(TweakTag::usesPhotos) && usesPhotos) continue;
        if (t.hasTag(TweakTag::usesAirDropAirPlay) && usesAirDrop) continue;

        // The balanced priority adds no tweaks of its own.
        const bool byPriority =
            (priority == Priority::performance && t.hasTag(TweakTag::prioritizePerformance)) ||
            (priority == Priority::battery && t.hasTag(TweakTag::prioritizeBattery));
        // A security tweak whose risk is not safe is picked by the hardened posture but not by the
        // balanced one. The performance posture ignores the security tag and looks for the
        // performance tag instead.
        const bool byPosture =
            (securityPosture == SecurityPosture::hardened && t.hasTag(TweakTag::security)) ||
            (securityPosture == SecurityPosture::balanced && t.hasTag(TweakTag::security) &&
             t.risk == Risk::safe) ||
            (securityPosture == SecurityPosture::performanceFirst &&
             t.hasTag(TweakTag::prioritizePerformance));
        // One reason is enough. With the default answers a tweak tagged only snappyUI gets in, as
        // wantsSnappyUI starts true, while one tagged only lowLatency stays out.
        if (t.recommended || (wantsSnappyUI && t.hasTag(TweakTag::snappyUI)) ||
            (privacyFocused && t.hasTag(TweakTag::privacyFocused)) || byPriority || byPosture ||
            (runsNetworkServices && t.hasTag(TweakTag::serverWorkload)) ||
            (needsLowLatency && t.hasTag(TweakTag::lowLatency)))
            keys.insert(t.key);
    }
    return keys;
}
