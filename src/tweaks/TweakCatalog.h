#pragma once
// The static tables of tweaks and system actions, built once on first use.

#include "tweaks/SystemAction.h"
#include "tweaks/Tweak.h"

#include <QHash>
#include <QList>

class TweakCatalog {
public:
    // The 51 tweaks in their fixed order; position is significant (display, scans,
    // batches and the revert script follow it).
    static const QList<Tweak>& all();
    // The nine system actions, in the order of the actions panel.
    static const QList<SystemAction>& actions();
    // Key -> symbol name (read through Tweak::icon).
    static const QHash<QString, QString>& iconOverrides();
    // Key -> ordered gains (read through Tweak::gains).
    static const QHash<QString, QList<Gain>>& gainsByKey();
};
