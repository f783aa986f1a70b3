/*
 * Turns an action and its busy state into the texts, flags and choices that the actions panel
 * draws, and supplies the fixed texts of its header and revert script card.
 */
#include "panels/tweaks/ActionsLogic.h"

namespace ActionsLogic {

Header header() {
    return {QStringLiteral("bolt"), QStringLiteral("Quick Actions"),
            QStringLiteral("One-shot maintenance. Nothing here is permanent.")};
}

EmergencyScriptRow emergencyScriptRow() {
    return {QStringLiteral("cross.case"), QStringLiteral("Create Emergency Revert Script"),
            QStringLiteral("Writes ~/Documents/") + QStringLiteral("zenlar") +
                QStringLiteral("_Revert.sh — reverts every tweak from Terminal if the app can't."),
            QStringLiteral("Create")};
}

// The lock marks admin actions. Only a destructive action gets pill text; for the others the empty
// string makes the card hide its pill.
Row row(const SystemAction& action) {
    return {action.icon, action.title, action.privilege == Privilege::admin,
            action.destructive ? QStringLiteral("Rebuilds data") : QString(), action.summary};
}

Trailing trailing(bool busy) {
    return busy ? Trailing::spinner : Trailing::runButton;
}

// The same flag decides both the warning pill and the question, so an action marked as rebuilding
// data is never run without asking.
Intent runIntent(const SystemAction& action) {
    return action.destructive ? Intent::confirm : Intent::run;
}

ConfirmDialog::Request confirmation(const SystemAction& action) {
    return {QStringLiteral("Run ") + action.title + QStringLiteral("?"), action.summary,
            QStringLiteral("Run ") + action.title, true};
}

} // namespace ActionsLogic
