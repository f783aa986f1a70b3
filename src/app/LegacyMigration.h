#pragma once

#include "core/Runner.h"

#include <QFuture>
#include <QString>

// Carries what the former product name left behind over to the current names, at the very start
// of the process: the support folder, the log folder and the preference keys once per user
// (marker "migrated.from.corvanel"), and the weekly ad-block login agent on every start while
// its former property list exists. Failures leave the former item where it was; nothing is
// shown or asked. First of all, a preferences file that no save could rewrite is set aside
// (Defaults::repairAtStart).
class LegacyMigration {
public:
    LegacyMigration() = delete;

    // What the agent's replacement runs; system() gives the logged-in user's shell.
    struct Environment {
        Runner shell; // launchctl load and unload, and chmod, as the logged-in user
        Runner read;  // launchctl list, as the logged-in user, with a read's shorter limit
    };
    static Environment system();

    // Main thread, before the log file is opened for this run.
    static void runIfNeeded(const Environment& environment = system());

    // The agent replacement the last runIfNeeded started on the ad-block agent worker; already
    // finished when none was needed. Whatever reconciles the agent waits for it first.
    static QFuture<void> agentReplacement();

private:
    static void migrateAdblockAgent(const Environment& environment);
    static bool moveDirectory(const QString& from, const QString& to);
    static bool migrateLogs();
    static int migratePreferences();
};
