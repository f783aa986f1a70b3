/*
 * Supplies the symbol, title and line of text for a tweak list's section headers and for the empty
 * favorites list.
 */
#include "panels/tweaks/TweakListLogic.h"

namespace TweakListLogic {

namespace {

// The category's line under its title; the symbol and title come from the category's table.
QString blurb(TweakCategory category) {
    switch (category) {
    case TweakCategory::performance:
        return QStringLiteral("Raw throughput and latency.");
    case TweakCategory::power:
        return QStringLiteral("Trade battery for sustained speed.");
    case TweakCategory::snappiness:
        return QStringLiteral("Cut animation and input delays.");
    case TweakCategory::privacy:
        return QStringLiteral("Reduce telemetry and analytics.");
    case TweakCategory::services:
        return QStringLiteral("Silence heavy background daemons.");
    case TweakCategory::security:
        return QStringLiteral("Firewall, stealth, and network tuning.");
    case TweakCategory::ai:
        // Leaves the switch for the return below it, so a value outside the listed cases also gets
        // that text and the function can't end without a result. With no default, a compiler can
        // warn when a new category isn't handled.
        break;
    }
    return QStringLiteral("Turn off on-device intelligence work.");
}

} // namespace

// The category is read only for sections that aren't favorites, whose header is fixed.
Header header(const TweakSection& section) {
    if (section.kind == TweakSection::Kind::favorites)
        return {QStringLiteral("star"), QStringLiteral("Favorites"),
                QStringLiteral("Your pinned tweaks, all in one place.")};
    return {defaultSymbol(section.category), rawValue(section.category), blurb(section.category)};
}

EmptyState emptyState() {
    return {QStringLiteral("star"), QStringLiteral("No favorites yet"),
            QStringLiteral("Click the star on any tweak to pin it here.")};
}

} // namespace TweakListLogic
