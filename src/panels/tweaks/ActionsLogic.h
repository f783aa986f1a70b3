#pragma once
// What the actions panel shows and does, as plain values: the widgets only draw these.

#include "tweaks/SystemAction.h"
#include "ui/ConfirmDialog.h"

#include <QString>

namespace ActionsLogic {

struct Header {
    QString icon;
    QString title;
    QString blurb;
    friend bool operator==(const Header&, const Header&) = default;
};
Header header();

struct EmergencyScriptRow {
    QString icon;
    QString title;
    QString sentence;
    QString button;
    friend bool operator==(const EmergencyScriptRow&, const EmergencyScriptRow&) = default;
};
EmergencyScriptRow emergencyScriptRow();

struct Row {
    QString icon;
    QString title;
    bool lock = false;
    QString pill; // empty: none
    QString summary;
    friend bool operator==(const Row&, const Row&) = default;
};
Row row(const SystemAction& action);

enum class Trailing { spinner, runButton };
Trailing trailing(bool busy);

// What "Run" asks for: a destructive action asks first, any other runs at once.
enum class Intent { confirm, run };
Intent runIntent(const SystemAction& action);
ConfirmDialog::Request confirmation(const SystemAction& action);

} // namespace ActionsLogic
