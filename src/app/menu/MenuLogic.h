#pragma once
// What the menu window shows, as plain values: the view only lays these out.

#include "tweaks/Preset.h"
#include "tweaks/Tweak.h"

#include <QList>
#include <QString>
#include <optional>

namespace MenuLogic {

inline constexpr int kMaxFavorites = 6;
QList<Tweak> favoritesShown(const QList<Tweak>& favorites);
enum class Trailing { spinner, unavailable, switchOff, switchOn };
// First match wins: busy, then unavailable, then the switch (on only when applied).
Trailing trailing(std::optional<TweakState> state, bool busy);
// What flipping a favourite's switch to `on` does: only beta asks, advanced risk included.
enum class Intent { askBeta, apply, revert };
Intent switchIntent(const Tweak& tweak, bool on);
// Why a favourite is unavailable: SIP, or the hardware this Mac lacks for it.
QString unavailableHelp(std::optional<Hardware> missing = std::nullopt);
QString emptyFavoritesHint();
// "hardened" and "lowlatency" of `presets`, in their order.
QList<Preset> securityPresets(const QList<Preset>& presets = Presets::all());

} // namespace MenuLogic
