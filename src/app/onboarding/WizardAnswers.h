#pragma once

#include "tweaks/Tweak.h"

#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

// What matters most to the user.
enum class Priority { battery, balanced, performance };
// How far security hardening may go.
enum class SecurityPosture { hardened, balanced, performanceFirst };

const QList<Priority>& allPriorities();
const QList<SecurityPosture>& allSecurityPostures();
QString rawValue(Priority priority);       // "Battery life", "Balanced", "Performance"
QString rawValue(SecurityPosture posture); // the case names
template <> std::optional<Priority> fromRaw<Priority>(const QString& raw);
template <> std::optional<SecurityPosture> fromRaw<SecurityPosture>(const QString& raw);
inline size_t qHash(Priority p, size_t seed = 0) noexcept {
    return ::qHash(rawValue(p), seed);
}
inline size_t qHash(SecurityPosture p, size_t seed = 0) noexcept {
    return ::qHash(rawValue(p), seed);
}

// The onboarding wizard's answers, held in memory only.
struct WizardAnswers {
    bool usesAI = true;
    bool usesSpotlight = true;
    bool usesPhotos = true;
    bool usesAirDrop = true;
    bool privacyFocused = false;
    bool wantsSnappyUI = true;
    Priority priority = Priority::balanced;
    bool runsNetworkServices = false;
    SecurityPosture securityPosture = SecurityPosture::balanced;
    bool needsLowLatency = false;

    bool operator==(const WizardAnswers&) const = default;

    // The keys of the tweaks these answers select, over the real catalog and this Mac's facts.
    // SIP counts as enabled, and the battery as missing, until its first read has ended (the
    // rule never waits for a tool).
    QSet<QString> recommendedKeys() const;
    // The same rule over any catalog; each fact is asked only where the rule reaches it.
    QSet<QString> recommendedKeys(const QList<Tweak>& catalog, const std::function<bool()>& sipEnabled,
                                  const std::function<bool()>& fanless,
                                  const std::function<bool(Hardware)>& hasHardware) const;
};
