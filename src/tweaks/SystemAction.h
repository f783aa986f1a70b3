#pragma once
// A one-shot system action: a command with no state to read or revert.

#include "tweaks/Tweak.h"

struct SystemAction {
    QString key;
    QString title;
    QString summary;
    QString icon;
    Privilege privilege = Privilege::user;
    QString command;
    bool destructive = false;
    bool showsOutput = false;

    const QString& id() const { return key; }
    PrivilegeRunner runner() const { return runnerFor(privilege); }

    friend bool operator==(const SystemAction& a, const SystemAction& b) = default;
};
