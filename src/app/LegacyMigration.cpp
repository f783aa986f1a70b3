/*
 * Moves a user's folders, logs, preferences and login agent from the former names to the current
 * ones without overwriting what the new places already hold. runIfNeeded() drives it: the folder,
 * log and preference steps run one after another on the calling thread behind a stored marker,
 * then the agent step hands its commands to the ad-block agent worker. The future of that job sits
 * in a function-local static, which agentReplacement() gives to whoever must wait.
 */
#include "app/LegacyMigration.h"

#include "core/Background.h"
#include "core/Brand.h"
#include "core/CommandRunner.h"
#include "core/Defaults.h"
#include "core/FileOps.h"
#include "core/Log.h"
#include "core/ShellQuote.h"
#include "tweaks/AdBlockManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <filesystem>

namespace {

const QString kMarker = QStringLiteral("migrated.from.corvanel");
const QString kFormerDomain = QStringLiteral("com.drosmi.Corvanel");

// Starts out finished, so a caller that asks when no replacement was started does not wait.
QFuture<void>& replacement() {
    static QFuture<void> future = Background::ready();
    return future;
}

std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(path.toStdString());
}

// Anything at the path, a dangling link included; links are never followed.
bool present(const QString& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(fsPath(path), ec));
}

QString home() {
    return QDir::homePath();
}
QString formerLogDir() {
    return home() + QStringLiteral("/Library/Logs/Corvanel");
}
QString currentLogDir() {
    return home() + QStringLiteral("/Library/Logs/zenlar");
}
QString agentDir() {
    return home() + QStringLiteral("/Library/LaunchAgents");
}

} // namespace

// Filled by position: the shell runner with the longer-running changes' limit first, then the one
// for reads. Both have the same type, so a swap would still compile.
LegacyMigration::Environment LegacyMigration::system() {
    return {CommandRunner::shellRunner(kChangeTimeLimit), CommandRunner::shellRunner(kReadTimeLimit)};
}

void LegacyMigration::runIfNeeded(const Environment& environment) {
    Defaults standard = Defaults::standard();
    // Before the marker is read: a file no reader can take would keep every save of this run and
    // the next from landing. Its line waits until the log step below has seen the former log.
    const std::optional<Defaults::StartNote> repaired = standard.repairAtStart();
    if (!standard.boolValue(kMarker)) {
        const bool support = moveDirectory(Brand::legacySupportDir(), Brand::supportDir());
        const bool logs = migrateLogs();
        const int prefKeys = migratePreferences();
        // Set whatever the three steps returned, so they are not tried again at later starts. A
        // run cut off before this line repeats them, which does no harm because they skip what the
        // destination already has.
        standard.setBool(kMarker, true);
        if (support || logs || prefKeys > 0)
            Log::audit(
                QStringLiteral("migration.rename"),
                {{QStringLiteral("from"), QStringLiteral("Corvanel")},
                 {QStringLiteral("prefKeys"), QString::number(prefKeys)},
                 {QStringLiteral("support"), support ? QStringLiteral("moved") : QStringLiteral("none")},
                 {QStringLiteral("logs"), logs ? QStringLiteral("moved") : QStringLiteral("none")}},
                Log::Outcome::ok);
    }
    if (repaired) (repaired->error ? Log::error : Log::info)(repaired->line);
    // Last, so that its folders and its log line come after the moves above.
    migrateAdblockAgent(environment);
}

QFuture<void> LegacyMigration::agentReplacement() {
    return replacement();
}

void LegacyMigration::migrateAdblockAgent(const Environment& environment) {
    const QString agents = agentDir();
    const QString former = agents + QLatin1Char('/') + QLatin1String(AdBlockManager::formerAgentLabel) +
                           QStringLiteral(".plist");
    // The former property list is itself the trigger: the job below removes it, and later starts
    // then return here.
    if (!present(former)) return;
    const QString plist =
        agents + QLatin1Char('/') + QLatin1String(AdBlockManager::agentLabel) + QStringLiteral(".plist");
    const QString supportDir = Brand::supportDir();
    const QString script = supportDir + QStringLiteral("/adblock-update.sh");
    // Copied out because the job runs on another thread and may outlive `environment`, which can
    // be the default argument's temporary.
    const Runner shell = environment.shell;
    const Runner read = environment.read;

    replacement() =
        AdBlockManager::runOnAgentWorker([former, plist, supportDir, script, agents, shell, read] {
            // Unloading names the property list by its path, so it comes before the file is
            // removed. Its result is ignored: an agent that was not loaded does not stop the
            // replacement.
            shell(QStringLiteral("launchctl unload ") + shellQuote(former) + QStringLiteral(" 2>/dev/null"));
            QFile::remove(former);
            // Ok only when both files were written and the agent is loaded.
            const bool installed = AdBlockManager::installOffMain(AdBlockManager::Environment{shell, read},
                                                                  script, plist, supportDir, agents);
            Log::audit(QStringLiteral("migration.adblockAgent"),
                       {{QStringLiteral("from"), QLatin1String(AdBlockManager::formerAgentLabel)},
                        {QStringLiteral("to"), QLatin1String(AdBlockManager::agentLabel)}},
                       installed ? Log::Outcome::ok : Log::Outcome::failed);
        });
}

// Tries to move the folder in one piece, otherwise entry by entry, one level deep. With a and b in
// `from` and b already in `to`, a moves, b stays behind, `from` is kept and the result is true. A
// subfolder whose name is taken is skipped whole, not merged.
bool LegacyMigration::moveDirectory(const QString& from, const QString& to) {
    if (!present(from)) return false;
    if (!present(to)) {
        // Makes the parent only; creating `to` itself would block the move that must not replace
        // anything.
        QDir().mkpath(QFileInfo(to).absolutePath());
        if (FileOps::moveNoReplace(from, to)) return true;
    }
    bool moved = false;
    for (const QString& name : FileOps::entryNames(from)) {
        const QString target = to + QLatin1Char('/') + name;
        if (present(target)) continue;
        if (FileOps::moveNoReplace(from + QLatin1Char('/') + name, target)) moved = true;
    }
    // rmdir removes only an empty folder, so one that could not be listed stays as it is.
    if (FileOps::entryNames(from).isEmpty()) QDir().rmdir(from);
    return moved;
}

bool LegacyMigration::migrateLogs() {
    const QString formerLog = formerLogDir() + QStringLiteral("/Corvanel.log");
    if (!present(formerLog)) return moveDirectory(formerLogDir(), currentLogDir());
    QDir().mkpath(currentLogDir());
    const QString currentLog = currentLogDir() + QStringLiteral("/zenlar.log");
    // With both logs there, the former one keeps its own name beside the current one, and the rest
    // of its folder stays.
    if (present(currentLog))
        return FileOps::moveNoReplace(formerLog, currentLogDir() + QStringLiteral("/Corvanel.log"));
    // Before the folder's other entries, or the loop in moveDirectory() would carry the log over
    // under its former name.
    const bool moved = FileOps::moveNoReplace(formerLog, currentLog);
    moveDirectory(formerLogDir(), currentLogDir());
    return moved;
}

int LegacyMigration::migratePreferences() {
    const Defaults former = Defaults::domain(kFormerDomain);
    if (!former.exists()) return 0;
    Defaults standard = Defaults::standard();
    int copied = 0;
    for (const QString& key : former.keys()) {
        // A value already under the current name wins. With five former keys, two of them present
        // here, three are copied and 3 is returned; the former domain is only read.
        if (standard.contains(key)) continue;
        standard.setValue(key, former.value(key));
        ++copied;
    }
    return copied;
}
