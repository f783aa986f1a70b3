// Discovery over the simulated Mac's launchd folders and launchctl.
#include "ServicesSim.h"
#include "support/TestSupport.h"

namespace {

using D = ServiceDomain;

// The fixtures live under tests/managers/services, a different folder from this test's own, so
// moving either one breaks this path.
QString fixture(const char* name) {
    return sourceDir() + QStringLiteral("/tests/managers/services/fixtures/") + QLatin1String(name);
}

// Copies the bytes as they are, so a binary property list stays binary. The name given in `as` is
// what discovery sees in the folder; it need not match the label, as wrapper.plist, listed as
// com.example.shell, shows.
void copyFixture(const char* name, const QString& folder, const QString& as) {
    sim::write(folder + QLatin1Char('/') + as, sim::read(fixture(name)));
}

// Keeps the list's order. Comparing the result with a full list therefore checks the domain, the
// order and the absence of other jobs in one go.
QStringList ids(const QList<LaunchService>& list) {
    QStringList out;
    for (const LaunchService& s : list)
        out.append(s.id());
    return out;
}

} // namespace

class ServicesDiscover : public ServicesSim {};

// The expected order is the user domain before the system one, the user's own folder before
// /Library/LaunchAgents, and file names within a folder. That is why com.example.shared, laid as
// b.plist, stands before com.example.ollama, laid as com.example.ollama.plist; a sort by label
// would swap the two.
TEST_F(ServicesDiscover, FoldersInOrderWithTheirSkipsAndStates) {
    const ServicesManager::Paths p = ServicesManager::Paths::standard();
    // The user's folder hides the same label in /Library/LaunchAgents; a daemon of that label
    // is a job of its own.
    const QString mine =
        sim::plist(p.userAgents(), QStringLiteral("b.plist"), QStringLiteral("com.example.shared"));
    sim::plist(p.libraryAgents, QStringLiteral("a.plist"), QStringLiteral("com.example.shared"));
    sim::plist(p.libraryDaemons, QStringLiteral("shared.plist"), QStringLiteral("com.example.shared"));
    copyFixture("ollama.binary.plist", p.userAgents(), QStringLiteral("com.example.ollama.plist"));
    // This job is still expected in the list, with an empty program, rather than being dropped.
    copyFixture("broken.plist", p.libraryAgents, QStringLiteral("com.example.broken.plist"));
    copyFixture("shell.plist", p.libraryAgents, QStringLiteral("wrapper.plist"));
    // This file and the next two must not show up: one carries the com.apple. prefix, one ends in
    // .PLIST in capitals, and one has another suffix altogether.
    sim::plist(p.libraryAgents, QStringLiteral("com.apple.hidden.plist"), QStringLiteral("com.apple.hidden"));
    sim::plist(p.libraryAgents, QStringLiteral("upper.PLIST"), QStringLiteral("com.example.upper"));
    sim::plist(p.libraryAgents, QStringLiteral("notes.txt"), QStringLiteral("com.example.txt"));
    // No pid with a last status of 78 gives "Not running — last exit 78". The shell job below
    // takes the defaults, no pid and status 0, and reads "Loaded, idle".
    sim::load(D::user, QStringLiteral("com.example.ollama"), 0, QStringLiteral("78"));
    sim::load(D::user, QStringLiteral("com.example.shell"));
    // Overrides are kept per domain. This one marks the daemon as disabled, while the user's job
    // of the same label still reads "Not loaded".
    sim::override(D::system, QStringLiteral("com.example.shared"), true);

    const ServicesManager::Discovery found = ServicesManager::discover();
    EXPECT_TRUE(found.userRead);
    EXPECT_TRUE(found.systemRead);
    EXPECT_EQ(ids(found.services),
              (QStringList{"user/com.example.shared", "user/com.example.ollama", "user/com.example.broken",
                           "user/com.example.shell", "system/com.example.shared"}));

    // sim::find returns a pointer into found.services, or null when the id is absent. The list has
    // to stay alive and unchanged while the pointer is used, and the ASSERT has to come before the
    // first dereference.
    const LaunchService* shared = sim::find(found.services, QStringLiteral("user/com.example.shared"));
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->plistPath, mine);
    EXPECT_EQ(shared->statusText(), QStringLiteral("Not loaded"));
    const LaunchService* ollama = sim::find(found.services, QStringLiteral("user/com.example.ollama"));
    ASSERT_TRUE(ollama);
    EXPECT_EQ(ollama->program, QStringLiteral("/Applications/Ollama.app/Contents/Resources/ollama"));
    EXPECT_EQ(ollama->statusText(), QStringLiteral("Not running — last exit 78"));
    const LaunchService* broken = sim::find(found.services, QStringLiteral("user/com.example.broken"));
    ASSERT_TRUE(broken);
    EXPECT_TRUE(broken->program.isEmpty());
    const LaunchService* shell = sim::find(found.services, QStringLiteral("user/com.example.shell"));
    ASSERT_TRUE(shell);
    EXPECT_EQ(shell->program, QStringLiteral("/bin/sh"));
    EXPECT_EQ(shell->statusText(), QStringLiteral("Loaded, idle"));
    const LaunchService* daemon = sim::find(found.services, QStringLiteral("system/com.example.shared"));
    ASSERT_TRUE(daemon);
    EXPECT_TRUE(daemon->disabled);
    EXPECT_TRUE(daemon->loaded);

    // A full scan must publish the same list as the static discover(). The two can be compared
    // whole because no job here has a pid, so the scan has no process figures to add.
    ServicesManager manager;
    ASSERT_TRUE(await(manager.scan()));
    // com.example.shared is listed once under user and once under system, and it is reported a
    // single time.
    EXPECT_EQ(manager.duplicatedLabels(), QStringList{"com.example.shared"});
    EXPECT_EQ(manager.services(), found.services);
}

// Covers jobs that launchd knows but that have no property list in the user's folder or the two
// /Library folders. Such a job is listed from launchctl's output alone, unless its label is one of
// those left out.
TEST_F(ServicesDiscover, RegisteredOnlyJobsAndTheLabelsLeftOut) {
    const ServicesManager::Paths p = ServicesManager::Paths::standard();
    // A label with a property list in either system folder counts as built in. Both are loaded in
    // the user domain below and are still left out, so the daemon's label is matched across
    // domains.
    sim::plist(p.systemDaemons, QStringLiteral("com.vendor.builtin.plist"),
               QStringLiteral("com.vendor.builtin"));
    sim::plist(p.systemAgents, QStringLiteral("com.vendor.agent.plist"), QStringLiteral("com.vendor.agent"));
    // Two of these eight survive: zz.example.registered and Application.kept. The second shows
    // that the application. prefix is matched by case. The status "-" means that there was no last
    // exit to report.
    for (const char* label :
         {"com.apple.only", "com.vendor.builtin", "com.vendor.agent", "application.com.x.123",
          "NetworkExtension.com.x", "0", "zz.example.registered", "Application.kept"})
        sim::load(D::user, QString::fromUtf8(label), 0, QStringLiteral("-"));
    // This label is neither loaded nor backed by a property list; the disabled override alone is
    // enough to list it.
    sim::override(D::user, QStringLiteral("com.example.overridden"), true);
    sim::load(D::system, QStringLiteral("com.example.sysonly"), 0, QStringLiteral("-"));

    const QList<LaunchService> list = ServicesManager::discover().services;
    // Jobs without a file come sorted by label within their domain: zz.example.registered was
    // loaded before Application.kept but is listed after it.
    EXPECT_EQ(ids(list), (QStringList{"user/Application.kept", "user/com.example.overridden",
                                      "user/zz.example.registered", "system/com.example.sysonly"}));
    const LaunchService* registered = sim::find(list, QStringLiteral("user/zz.example.registered"));
    ASSERT_TRUE(registered);
    EXPECT_EQ(registered->origin, LaunchService::Origin::registered);
    EXPECT_TRUE(registered->loaded);
    EXPECT_TRUE(registered->plistPath.isEmpty());
    EXPECT_EQ(registered->statusText(), QStringLiteral("Registered by an app"));
    EXPECT_EQ(sim::find(list, QStringLiteral("user/com.example.overridden"))->statusText(),
              QStringLiteral("Disabled — won't start at login"));
}

TEST_F(ServicesDiscover, UnlistableFolderCountsAsEmpty) {
    ServicesManager::Environment environment = ServicesManager::system();
    // A reference into the environment, so the changes to the paths below reach discover().
    ServicesManager::Paths& p = environment.paths;
    sim::plist(p.libraryDaemons, QStringLiteral("d.plist"), QStringLiteral("com.example.daemon"));
    // Serves two purposes: it is a valid daemon, listed as com.example.x, and its path stands in
    // for a folder that cannot be listed.
    const QString notAFolder =
        sim::plist(p.libraryDaemons, QStringLiteral("x.plist"), QStringLiteral("com.example.x"));
    p.libraryAgents = notAFolder;
    // A missing home and a path that is a file both yield no entries, and neither stops the
    // daemons from being found.
    p.home = QStringLiteral("/nonexistent");
    EXPECT_EQ(ids(ServicesManager::discover(environment).services),
              (QStringList{"system/com.example.daemon", "system/com.example.x"}));
}

// When a domain's print fails, its property lists are still listed but nothing is known of their
// state, and jobs known from launchctl alone disappear.
TEST_F(ServicesDiscover, AFailedPrintLeavesItsDomainUnknown) {
    const ServicesManager::Paths p = ServicesManager::Paths::standard();
    sim::plist(p.userAgents(), QStringLiteral("a.plist"), QStringLiteral("com.example.a"));
    sim::load(D::user, QStringLiteral("com.example.a"), 0, QStringLiteral("5"));
    sim::load(D::user, QStringLiteral("com.example.registered"));
    sim::plist(p.libraryDaemons, QStringLiteral("d.plist"), QStringLiteral("com.example.d"));
    sim::load(D::system, QStringLiteral("com.example.d"));

    // The value gui makes the print of the user domain fail and leaves the system one working.
    MacSim::setKnob(QStringLiteral("launchctl-print-fail"), QStringLiteral("gui"));
    ServicesManager::Discovery found = ServicesManager::discover();
    EXPECT_FALSE(found.userRead);
    EXPECT_TRUE(found.systemRead);
    EXPECT_EQ(ids(found.services), (QStringList{"user/com.example.a", "system/com.example.d"}));
    // Status 5 was laid for this job, but with the user domain unread it must not show as a last
    // exit.
    EXPECT_EQ(found.services.first().statusText(), QStringLiteral("Not loaded"));
    EXPECT_EQ(found.services.last().statusText(), QStringLiteral("Loaded, idle"));

    // Without a value the knob fails the prints of both domains, so the daemon that read "Loaded,
    // idle" a moment ago now reads "Not loaded".
    MacSim::setKnob(QStringLiteral("launchctl-print-fail"));
    found = ServicesManager::discover();
    EXPECT_FALSE(found.userRead);
    EXPECT_FALSE(found.systemRead);
    EXPECT_EQ(found.services.last().statusText(), QStringLiteral("Not loaded"));
}
