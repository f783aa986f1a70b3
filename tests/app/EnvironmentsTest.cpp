/*
 * Checks through which functions and sources the model's parts reach the machine. The roles()
 * overloads turn each Environment type into a map from role name to whether it is filled, so that
 * one loop can judge them all: a default-built one must have nothing filled, and one from system()
 * or from untouched AppModel::Parts must have nothing empty. The second test swaps in runners that
 * write down the name of their part, then calls the model's objects and compares the record.
 */
#include "app/AppModel.h"
#include "app/FakeParts.h"
#include "app/LegacyMigration.h"
#include "support/TestSupport.h"

#include <QMap>
#include <QMutex>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Each role through which an environment runs a command or reads the machine, and whether it is
// filled. An empty one cannot start anything; system() must fill every one, since the
// application calls them unchecked.
using Roles = QMap<QString, bool>;

// A std::function converts to false while it is empty. The list is kept by hand: a role added to
// the environment goes unchecked until it gets an entry here.
Roles roles(const TweakEngine::Environment& e) {
    return {{"sipEnabled", bool(e.sipEnabled)},
            {"hardware", bool(e.hardware)},
            {"shell", bool(e.shell)},
            {"admin", bool(e.admin)},
            {"probeShell", bool(e.probeShell)},
            {"hasPasswordlessAdmin", bool(e.hasPasswordlessAdmin)},
            {"enablePasswordlessAdmin", bool(e.enablePasswordlessAdmin)},
            {"disablePasswordlessAdmin", bool(e.disablePasswordlessAdmin)}};
}
// The sources are pointers, so filled means not null; the clock alone is a function.
Roles roles(const SystemMetrics::Environment& e) {
    return {{"host", e.host != nullptr},
            {"net", e.net != nullptr},
            {"gpu", e.gpu != nullptr},
            {"thermal", e.thermal != nullptr},
            {"clock", bool(e.clock)}};
}
Roles roles(const ThermalMonitor::Environment& e) {
    return {{"thermal", e.thermal != nullptr},
            {"admin", bool(e.admin)},
            {"hasPasswordlessAdmin", bool(e.hasPasswordlessAdmin)},
            {"streamAdmin", bool(e.streamAdmin)},
            {"clock", bool(e.clock)}};
}
// The settings are not listed: they start nothing, and the default-built environment below has to
// name them, so they would count as filled where nothing may be.
Roles roles(const CoreAudioWatchdog::Environment& e) {
    return {{"readCPUSeconds", bool(e.readCPUSeconds)},
            {"clock", bool(e.clock)},
            {"hasPasswordlessAdmin", bool(e.hasPasswordlessAdmin)}};
}
Roles roles(const BenchmarkEngine::Environment& e) {
    return {{"singleCore", bool(e.singleCore)},
            {"multiCore", bool(e.multiCore)},
            {"memoryBandwidth", bool(e.memoryBandwidth)},
            {"disk", bool(e.disk)},
            {"clock", bool(e.clock)},
            {"removeStaleScratch", bool(e.removeStaleScratch)}};
}
Roles roles(const PriorityManager::Environment& e) {
    return {{"shell", bool(e.shell)}, {"admin", bool(e.admin)}, {"readTool", bool(e.readTool)}};
}
Roles roles(const ServicesManager::Environment& e) {
    return {{"shell", bool(e.shell)}, {"admin", bool(e.admin)}, {"readTool", bool(e.readTool)}};
}
Roles roles(const OrphanedAppScanner::Environment& e) {
    return {{"remove", bool(e.remove)}};
}
// The dotted name marks the role of the nested environment, so a failure message tells it from the
// roles of the cleanup itself.
Roles roles(const DiskCleanupManager::Environment& e) {
    return {{"shell", bool(e.shell)},
            {"readTool", bool(e.readTool)},
            {"leftovers.remove", bool(e.leftovers.remove)}};
}
Roles roles(const AdBlockManager::Environment& e) {
    return {{"shell", bool(e.shell)}, {"read", bool(e.read)}};
}
Roles roles(const LegacyMigration::Environment& e) {
    return {{"shell", bool(e.shell)}, {"read", bool(e.read)}};
}

// Returns names rather than a count, so a failed comparison prints the roles at fault. With shell
// filled and read empty, asking for true gives "shell" and asking for false gives "read". QMap
// walks its keys in sorted order, so the result does not depend on how the map was written.
QStringList withState(const Roles& r, bool filled) {
    QStringList names;
    for (auto it = r.begin(); it != r.end(); ++it)
        if (it.value() == filled) names << it.key();
    return names;
}

// An empty defaultBuilt map yields no names and passes its check at once; the rows for Parts use
// this, since only their filled state is in question.
struct Case {
    const char* name;
    Roles defaultBuilt;
    Roles system;
};

// The preferences have no default: a default-built environment names them and nothing else.
TweakEngine::Environment defaultEngine() {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
    // The fields left out here are the very state under test, so the warning about them is
    // silenced for this one statement.
    return TweakEngine::Environment{.settings = Defaults::standard()};
#pragma GCC diagnostic pop
}

} // namespace

TEST(Environments, ADefaultBuiltOneRunsNothingAndSystemFillsEveryRole) {
    TemporaryHome home;
    const AppModel::Parts parts;
    const Case cases[] = {
        {"TweakEngine", roles(defaultEngine()), roles(TweakEngine::system())},
        {"SystemMetrics", roles(SystemMetrics::Environment{}), roles(SystemMetrics::system())},
        {"ThermalMonitor", roles(ThermalMonitor::Environment{}), roles(ThermalMonitor::system())},
        {"CoreAudioWatchdog", roles(CoreAudioWatchdog::Environment{.settings = Defaults::standard()}),
         roles(CoreAudioWatchdog::system())},
        {"BenchmarkEngine", roles(BenchmarkEngine::Environment{.settings = Defaults::standard()}),
         roles(BenchmarkEngine::system())},
        {"PriorityManager", roles(PriorityManager::Environment{}), roles(PriorityManager::system())},
        {"ServicesManager", roles(ServicesManager::Environment{}), roles(ServicesManager::system())},
        {"OrphanedAppScanner", roles(OrphanedAppScanner::Environment{}), roles(OrphanedAppScanner::system())},
        {"DiskCleanupManager", roles(DiskCleanupManager::Environment{}), roles(DiskCleanupManager::system())},
        {"AdBlockManager", roles(AdBlockManager::Environment{}), roles(AdBlockManager::system())},
        {"LegacyMigration", roles(LegacyMigration::Environment{}), roles(LegacyMigration::system())},
        // What the application is built from when nothing is replaced: the ten of them.
        {"Parts.engine", {}, roles(parts.engine)},
        {"Parts.metrics", {}, roles(parts.metrics)},
        {"Parts.benchmark", {}, roles(parts.benchmark)},
        {"Parts.watchdog", {}, roles(parts.watchdog)},
        {"Parts.thermal", {}, roles(parts.thermal)},
        {"Parts.priority", {}, roles(parts.priority)},
        {"Parts.diskCleanup", {}, roles(parts.diskCleanup)},
        {"Parts.diskCleanup.leftovers", {}, roles(parts.diskCleanup.leftovers)},
        {"Parts.services", {}, roles(parts.services)},
        {"Parts.adBlock", {}, roles(parts.adBlock)},
    };
    // Both checks compare with an empty list: the first would name roles a default-built
    // environment fills, the second roles that system() or the parts leave empty.
    for (const Case& c : cases) {
        EXPECT_EQ(withState(c.defaultBuilt, true), QStringList()) << c.name;
        EXPECT_EQ(withState(c.system, false), QStringList()) << c.name;
    }
}

// Every manager and monitor the model owns runs through the environment its parts gave.
TEST(Environments, TheModelBuildsEveryPartFromItsEnvironment) {
    TemporaryHome home;
    FakeMac mac;
    AppModel::Parts parts = mac.parts({FakeMac::tweak(QStringLiteral("one"))});
    // Guards the list, since the parts may call their runners from worker threads.
    QMutex mutex;
    QStringList ran;
    // Keeps the first call of a part only, so a part that runs several commands still has one
    // entry, placed where it first ran.
    const auto note = [&](const char* part) {
        QMutexLocker lock(&mutex);
        if (!ran.contains(QLatin1String(part))) ran << QLatin1String(part);
    };
    // The returned function copies the name pointer, because the parameter is gone once this
    // lambda returns, but refers to note. The model keeps these functions, so note, the list and
    // the mutex are declared before it and outlive it.
    const auto runner = [&](const char* part) {
        return [&note, part](const QString&) {
            note(part);
            return CommandResult{{}, {}, 1};
        };
    };
    // The same for the tool readers, whose signature also takes read bounds.
    const auto reader = [&](const char* part) {
        return [&note, part](const QString&, CommandRunner::ReadBounds) {
            note(part);
            return CommandResult{};
        };
    };
    // mac.parts() gave these parts runners that fail the test. Only the roles needed below are
    // replaced, so a command sent through another one, such as the admin runner of priority, still
    // shows up as a failure.
    parts.priority.readTool = reader("priority");
    parts.services.readTool = reader("services");
    // Both ways the cleanup may run a command record the same name, so it does not matter which
    // comes first.
    parts.diskCleanup.readTool = reader("diskCleanup");
    parts.diskCleanup.shell = runner("diskCleanup");
    parts.adBlock.shell = runner("adBlock");
    parts.thermal.admin = runner("thermal");
    AppModel model(std::move(parts));
    // The boot is over before the calls below, so its work cannot mix with theirs.
    ASSERT_TRUE(await(model.bootChain()));

    // Each call is waited for before the next begins, which makes the order of the record
    // predictable.
    ASSERT_TRUE(await(model.priority().refresh()));
    ASSERT_TRUE(await(model.services().scan()));
    ASSERT_TRUE(await(model.diskCleanup().scan()));
    ASSERT_TRUE(await(model.adBlock().reconcile(true)));
    ASSERT_TRUE(await(model.thermal().sampleFrequencies()));
    // A part built from anything but its given environment would be missing from this list. The
    // order is that of the calls above.
    EXPECT_EQ(ran, (QStringList{"priority", "services", "diskCleanup", "adBlock", "thermal"}));
}
