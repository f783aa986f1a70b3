/*
 * Turns a tweak's state and flags into what the menu shows and does, in functions that keep no
 * state of their own.
 */
#include "app/menu/MenuLogic.h"

namespace MenuLogic {

QList<Tweak> favoritesShown(const QList<Tweak>& favorites) {
    // mid() stops at the end of a shorter list, so three favourites give three.
    return favorites.mid(0, kMaxFavorites);
}

Trailing trailing(std::optional<TweakState> state, bool busy) {
    if (busy) return Trailing::spinner;
    if (state == TweakState::unavailable) return Trailing::unavailable;
    // A state not known yet (nullopt) equals neither value and so gives the switch off.
    return state == TweakState::applied ? Trailing::switchOn : Trailing::switchOff;
}

Intent switchIntent(const Tweak& tweak, bool on) {
    // Turning off never asks, not even for a beta tweak.
    if (!on) return Intent::revert;
    return tweak.isBeta ? Intent::askBeta : Intent::apply;
}

QString unavailableHelp(std::optional<Hardware> missing) {
    if (missing) return notOnThisMacStatus(*missing) + u'.';
    return QStringLiteral("Unavailable — needs SIP disabled. Open ") + QStringLiteral("Zenlar") +
           QStringLiteral(" for details.");
}

QString emptyFavoritesHint() {
    return QStringLiteral("Pin tweaks with the star to control them here.");
}

QList<Preset> securityPresets(const QList<Preset>& presets) {
    QList<Preset> picked;
    for (const Preset& preset : presets)
        if (preset.id == QLatin1String("hardened") || preset.id == QLatin1String("lowlatency"))
            picked << preset;
    return picked;
}

} // namespace MenuLogic
