#include "panels/tweaks/TweakListLogic.h"

namespace TweakListLogic {

Header header(const TweakSection& section) {
    if (section.kind == TweakSection::Kind::favorites)
        return {QStringLiteral("star"), QStringLiteral("Favorites"),
                QStringLiteral("Your pinned tweaks, all in one place.")};
    switch (section.category) {
    case TweakCategory::performance:
        return {QStringLiteral("gauge.with.dots.needle.67percent"), QStringLiteral("Performance"),
                QStringLiteral("Raw throughput and latency.")};
    case TweakCategory::power:
        return {QStringLiteral("bolt.fill"), QStringLiteral("Power"),
                QStringLiteral("Trade battery for sustained speed.")};
    case TweakCategory::snappiness:
        return {QStringLiteral("hare.fill"), QStringLiteral("Snappiness"),
                QStringLiteral("Cut animation and input delays.")};
    case TweakCategory::privacy:
        return {QStringLiteral("hand.raised.fill"), QStringLiteral("Privacy"),
                QStringLiteral("Reduce telemetry and analytics.")};
    case TweakCategory::services:
        return {QStringLiteral("gearshape.2.fill"), QStringLiteral("Background Services"),
                QStringLiteral("Silence heavy background daemons.")};
    case TweakCategory::security:
        return {QStringLiteral("lock.shield.fill"), QStringLiteral("Security & Network"),
                QStringLiteral("Firewall, stealth, and network tuning.")};
    case TweakCategory::ai:
        break;
    }
    return {QStringLiteral("sparkles"), QStringLiteral("AI & Intelligence"),
            QStringLiteral("Turn off on-device intelligence work.")};
}

EmptyState emptyState() {
    return {QStringLiteral("star"), QStringLiteral("No favorites yet"),
            QStringLiteral("Click the star on any tweak to pin it here.")};
}

} // namespace TweakListLogic
