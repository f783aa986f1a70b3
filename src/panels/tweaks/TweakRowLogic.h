#pragma once
// What a tweak row shows and does, as plain values: the widgets only draw these.

#include "tweaks/Tweak.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace TweakRowLogic {

struct Badge {
    QString text;
    bool prominent = false;
    QString symbol = {};
    friend bool operator==(const Badge&, const Badge&) = default;
};

// The entry for the key; a key without one reads unknown.
TweakState state(const QHash<QString, TweakState>& states, const QString& key);

Badge stateBadge(TweakState state);
Badge riskBadge(Risk risk);
// State, risk, then "Beta" and "Needs SIP off" when they apply (the gain chips follow them).
QList<Badge> badges(const Tweak& tweak, TweakState state);

enum class Trailing { spinner, sipButton, hardwareSign, switchOff, switchOn };
// First match wins: busy, then unavailable (the sign without an action when the Mac lacks the
// hardware, else the SIP button), then the switch showing the applied state.
Trailing trailing(TweakState state, bool busy, std::optional<Hardware> missing = std::nullopt);
qreal opacity(TweakState state);

// What flipping the switch to `on` asks for.
enum class Intent { askBeta, askRisk, apply, revert };
Intent switchIntent(const Tweak& tweak, bool on);

// `missing`: the hardware this Mac lacks for the tweak, which names why it is unavailable.
QString accessibilityDescription(const Tweak& tweak, TweakState state,
                                 std::optional<Hardware> missing = std::nullopt);
QString starLabel(const QString& title, bool favorite);
QString switchHint(const Tweak& tweak, TweakState state);
QString sipButtonLabel(const QString& title);
QString sipButtonHint();
QString sipButtonTooltip();
QString sipSentence(const QString& title);
QString riskAlertTitle(const QString& title);
QString riskAlertMessage();

} // namespace TweakRowLogic
