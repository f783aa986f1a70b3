#pragma once
// What a tweak row shows and does, as plain values: the widgets only draw these.

#include "tweaks/Tweak.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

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

enum class Trailing { spinner, sipButton, switchOff, switchOn };
// First match wins: busy, then unavailable, then the switch showing the applied state.
Trailing trailing(TweakState state, bool busy);
qreal opacity(TweakState state);

// What flipping the switch to `on` asks for.
enum class Intent { askBeta, askRisk, apply, revert };
Intent switchIntent(const Tweak& tweak, bool on);

QString accessibilityDescription(const Tweak& tweak, TweakState state);
QString starLabel(const QString& title, bool favorite);
QString switchHint(const Tweak& tweak, TweakState state);
QString sipButtonLabel(const QString& title);
QString sipButtonHint();
QString sipButtonTooltip();
QString sipSentence(const QString& title);
QString riskAlertTitle(const QString& title);
QString riskAlertMessage();

} // namespace TweakRowLogic
