/*
 * Turns a tweak, its state and any missing hardware into the badges, control, opacity, intent and
 * texts that a row shows. The functions keep no state and depend only on their arguments, so they
 * can be called in any order. badges() is put together from stateBadge() and riskBadge(), and
 * accessibilityDescription() takes its status from statusWord().
 */
#include "panels/tweaks/TweakRowLogic.h"

namespace TweakRowLogic {

TweakState state(const QHash<QString, TweakState>& states, const QString& key) {
    return states.value(key, TweakState::unknown);
}

// Only the applied state is prominent and has a symbol. Unknown leaves the switch and ends at the
// dash, as would a state without a case of its own.
Badge stateBadge(TweakState state) {
    switch (state) {
    case TweakState::applied:
        return {label(state), true, QStringLiteral("checkmark")};
    case TweakState::notApplied:
    case TweakState::unavailable:
        return {label(state)};
    case TweakState::unknown:
        break;
    }
    return {QStringLiteral("—")};
}

namespace {
// The spoken counterpart of the state badge: where the badge has a dash, this says "Unknown".
QString statusWord(TweakState state, std::optional<Hardware> missing) {
    switch (state) {
    case TweakState::applied:
        return QStringLiteral("Applied");
    case TweakState::notApplied:
        return QStringLiteral("Off");
    case TweakState::unavailable:
        // `missing` counts for this state alone; without it, SIP is given as the reason.
        return missing ? notOnThisMacStatus(*missing) : QStringLiteral("Unavailable — requires SIP disabled");
    case TweakState::unknown:
        break;
    }
    return QStringLiteral("Unknown");
}
} // namespace

Badge riskBadge(Risk risk) {
    return {label(risk)};
}

QList<Badge> badges(const Tweak& tweak, TweakState state) {
    // These two are always there, so the list is never empty and its first entry is the state. A
    // beta tweak that needs SIP off gives four badges.
    QList<Badge> list{stateBadge(state), riskBadge(tweak.risk)};
    if (tweak.isBeta) list << Badge{QStringLiteral("Beta"), false, QStringLiteral("testtube.2")};
    if (tweak.sipRequired)
        list << Badge{QStringLiteral("Needs SIP off"), false, QStringLiteral("exclamationmark.shield")};
    return list;
}

Trailing trailing(TweakState state, bool busy, std::optional<Hardware> missing) {
    if (busy) return Trailing::spinner;
    if (state == TweakState::unavailable) return missing ? Trailing::hardwareSign : Trailing::sipButton;
    // Unknown counts as off, so flipping the switch then asks to apply. Missing hardware does not
    // matter here: a tweak that reads notApplied still gets its switch.
    return state == TweakState::applied ? Trailing::switchOn : Trailing::switchOff;
}

qreal opacity(TweakState state) {
    return state == TweakState::unavailable ? 0.55 : 1.0;
}

Intent switchIntent(const Tweak& tweak, bool on) {
    // Turning off is never confirmed, whatever the risk.
    if (!on) return Intent::revert;
    // Tested before the risk, so a tweak that is both beta and advanced brings up the beta warning
    // alone.
    if (tweak.isBeta) return Intent::askBeta;
    if (tweak.risk == Risk::advanced) return Intent::askRisk;
    return Intent::apply;
}

QString accessibilityDescription(const Tweak& tweak, TweakState state, std::optional<Hardware> missing) {
    // The parts are joined with ". ", so a tweak that is off reads as title, summary, "Status:
    // Off", then its risk, with the beta and administrator notes last when they apply.
    QStringList parts{tweak.title, tweak.summary, QStringLiteral("Status: ") + statusWord(state, missing),
                      QStringLiteral("Risk: ") + label(tweak.risk)};
    if (tweak.isBeta) parts << QStringLiteral("Beta — experimental and unverified");
    if (tweak.privilege == Privilege::admin) parts << QStringLiteral("Requires administrator");
    return parts.join(QStringLiteral(". "));
}

QString starLabel(const QString& title, bool favorite) {
    return favorite ? QStringLiteral("Remove ") + title + QStringLiteral(" from favorites")
                    : QStringLiteral("Add ") + title + QStringLiteral(" to favorites");
}

QString switchHint(const Tweak& tweak, TweakState state) {
    // Unknown and unavailable get this hint too, in line with the switch showing off for any state
    // but applied.
    if (state != TweakState::applied) return QStringLiteral("Applies this tweak");
    // Switching this one off leaves the default: it turns Low Power Mode on.
    return tweak.keepsLowPowerModeOff() ? QStringLiteral("Turns Low Power Mode on")
                                        : QStringLiteral("Reverts this tweak to the macOS default");
}

QString sipButtonLabel(const QString& title) {
    return title + QStringLiteral(" is unavailable");
}

QString sipButtonHint() {
    return QStringLiteral("Requires System Integrity Protection to be disabled");
}

QString sipButtonTooltip() {
    return QStringLiteral("Requires System Integrity Protection to be disabled — click for how.");
}

QString sipSentence(const QString& title) {
    return title + QStringLiteral(" needs SIP disabled. Reboot into Recovery, open Terminal, run “csrutil "
                                  "disable”, then reboot.");
}

QString riskAlertTitle(const QString& title) {
    return QStringLiteral("Enable “") + title + QStringLiteral("”?");
}

QString riskAlertMessage() {
    return QStringLiteral("This is an advanced tweak. It can affect stability, battery, or need a reboot to "
                          "fully revert. Continue only if you understand the risk.");
}

} // namespace TweakRowLogic
