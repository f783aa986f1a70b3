// The nine system actions of the catalog run through the engine against the simulated Mac's
// tools: the status sentence each leaves, and the calls that reached the tools.

#include "SimMacState.h"

#include "tweaks/TweakCatalog.h"
#include "tweaks/TweakEngine.h"

#include <functional>

namespace {

// Runs each catalog action through a real engine and checks what the user reads and what the fake
// tools recorded. A table row prepares the Mac, names the action by key, and gives its status
// sentence and the tool calls expected in order. The parameterized test plays the rows; the single
// tests after it check that the table covers the catalog, that a launched Docker Desktop answers
// the next report, and what the hosts file holds after a refresh. Setup has to come before the
// call log is cleared, and the log is read only once the action has ended.
const SystemAction& actionOf(const QString& key) {
    for (const SystemAction& a : TweakCatalog::actions()) {
        if (a.key == key) return a;
    }
    // This records a failure without stopping the test, so the caller still needs something to
    // refer to.
    ADD_FAILURE() << "no action " << key.toStdString();
    // Static, so that the returned reference stays valid after the function ends.
    static const SystemAction none;
    return none;
}

// One row of the table. The key is looked up in the catalog when the test runs, so a renamed
// action fails its rows rather than the build.
struct ActionCase {
    const char* name;
    const char* key;
    // Runs before the action (the stock Mac when empty).
    const char* setup;
    // It matters only for actions that need the administrator. Those run as the user must reach no
    // tool as root, whichever way it is set.
    bool prompt; // the administrator road is the password prompt, else passwordless
    const char* message;
    // Calls that must reach the tools, in order, each with "[root] " when fake root ran it.
    QStringList calls;
};

// GoogleTest finds this by argument type and prints the row's name in its messages instead of the
// bytes of the struct.
void PrintTo(const ActionCase& c, std::ostream* os) {
    *os << c.name;
}

// Shared by the table and the launch test below, so both expect the same wording.
const char* const kLaunching = "Docker Desktop isn't running. Launching it — once it opens, go to Settings > "
                               "Resources to view or change "
                               "CPU, RAM, swap, and disk limits.";
// The figures come from the second `docker info` call, the one with a format, so they have to
// agree with what the fake docker prints there.
const char* const kRunning =
    "Docker Desktop: 8 CPUs, 7.7 GB RAM allocated. Change it in Docker > Settings > Resources.";

// A setup is shell text, except for the word uninstall-docker, which the test turns into a helper
// call. An empty call list sets no demand on the calls, so such a row checks the sentence, the
// busy mark and the use of root alone.
const QList<ActionCase>& cases() {
    static const QList<ActionCase> list = {
        {"PurgeMemory", "purge-memory", "", false, "Purge Inactive Memory — done.", {"[root] purge"}},
        {"PurgeMemoryBehindThePrompt",
         "purge-memory",
         "",
         true,
         "Purge Inactive Memory — done.",
         {"[root] purge"}},
        {"FlushDns",
         "flush-dns",
         "",
         false,
         "Flush DNS Cache — done.",
         {"[root] dscacheutil -flushcache", "[root] killall -HUP mDNSResponder"}},
        // Without a block the refresh only prints its hint, which this action does not show.
        {"UpdateAdBlockWithoutBlock", "update-adblock", "", false, "Update Ad-Block List — done.", {}},
        {"UpdateAdBlockWithBlock",
         "update-adblock",
         "mkdir -p /var/macsim/curl && printf '0.0.0.0 ads.example.com\\n' > /var/macsim/curl/list && "
         "printf '# zenlar-adblock-start\\n0.0.0.0 old.example.com\\n# zenlar-adblock-end\\n' >> /etc/hosts",
         false,
         "Update Ad-Block List — done.",
         {"[root] curl -fsSL --max-time 30 https://...", "[root] dscacheutil -flushcache",
          "[root] killall -HUP mDNSResponder"}},
        {"RestartUi", "restart-ui", "", false, "Restart Dock & Finder — done.", {"killall Dock Finder"}},
        {"PurgeBloat",
         "purge-bloat",
         "",
         false,
         "Purge Bloat Daemons Now — done.",
         {"[root] killall -TERM mediaanalysisd", "[root] killall -TERM photoanalysisd",
          "[root] killall -TERM analyticsd", "[root] killall -TERM spotlightknowledged",
          "[root] killall -TERM knowledgeconstructiond", "[root] killall -TERM geoanalyticsd"}},
        {"RestartCoreAudio",
         "restart-coreaudio",
         "",
         false,
         "Restart Core Audio — done.",
         {"[root] killall coreaudiod"}},
        {"ReindexSpotlight",
         "reindex-spotlight",
         "",
         false,
         "Rebuild Spotlight Index — done.",
         {"[root] mdutil -E /"}},
        {"DockerResourcesRunning",
         "docker-resources-info",
         "echo running > /var/macsim/tools/docker/state",
         false,
         kRunning,
         {"docker info", "docker info --format {{.NCPU}}|{{.MemTotal}}"}},
        {"DockerResourcesStopped",
         "docker-resources-info",
         "",
         false,
         kLaunching,
         {"docker info", "open -a Docker"}},
        // Kept as the catalog gives it: with Docker absent the launch fails with nothing on
        // standard error, so the sentence ends after "failed: ".
        {"DockerResourcesNotInstalled",
         "docker-resources-info",
         "uninstall-docker",
         false,
         "Docker Resource Allocation failed: ",
         {"open -a Docker"}},
        {"DockerSettings",
         "docker-open-settings",
         "",
         false,
         "Open Docker Desktop Settings — done.",
         {"open -a Docker"}},
        {"DockerSettingsNotInstalled",
         "docker-open-settings",
         "uninstall-docker",
         false,
         "Open Docker Desktop Settings failed: Unable to find application named 'Docker'",
         {"open -a Docker"}},
    };
    return list;
}

// Joins the simulated Mac's fixture to the table, so that each row runs as a test of its own.
class Action : public SimMacTest, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(Action, LeavesItsSentence) {
    const ActionCase& c = GetParam();
    const SystemAction& action = actionOf(QString::fromUtf8(c.key));
    ASSERT_EQ(SimMac::setPasswordless(!c.prompt).exitCode, 0);
    const QString setup = QString::fromUtf8(c.setup);
    // This word is compared before any setup reaches the shell; as a command line it would mean
    // nothing there.
    if (setup == QStringLiteral("uninstall-docker")) {
        ASSERT_EQ(SimMac::uninstallDocker().exitCode, 0);
    } else if (!setup.isEmpty()) {
        const CommandResult r = SimMac::sh(setup);
        ASSERT_EQ(r.exitCode, 0) << r.error.toStdString();
    }
    // Forgets the calls made by the setup, which could otherwise satisfy an expected call that the
    // action never made. Prompts are counted as a difference for the same reason.
    SimMac::clearCalls();
    const int promptsBefore = SimMac::prompts();

    TweakEngine engine;
    ASSERT_TRUE(await(engine.run(action), 60000));
    EXPECT_EQ(engine.lastMessage().value_or(QStringLiteral("<none>")), QString::fromUtf8(c.message));
    EXPECT_TRUE(engine.busy().isEmpty());

    QStringList lines = SimMac::callLines(SimMac::calls());
    // The sudo and osascript lines show which road was taken, not the work done. Without them both
    // roads leave the same call, so the two PurgeMemory rows can each expect "[root] purge".
    lines.removeIf([](const QString& l) {
        return l.startsWith(QStringLiteral("sudo ")) || l.startsWith(QStringLiteral("osascript "));
    });
    // Returns the expected calls not found in sequence. Other calls in between are allowed, so a
    // row needs to list only those that matter.
    EXPECT_EQ(SimMac::missingInOrder(c.calls, lines), QStringList())
        << lines.join(QLatin1Char('\n')).toStdString();
    if (action.privilege == Privilege::admin) {
        // The prompt may appear once for the whole action: PurgeMemoryBehindThePrompt must add 1,
        // and PurgeMemory, on the passwordless road, 0.
        EXPECT_EQ(SimMac::prompts() - promptsBefore, c.prompt ? 1 : 0);
    } else {
        for (const QString& l : lines)
            EXPECT_FALSE(l.startsWith(QStringLiteral("[root]"))) << l.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryAction, Action, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<ActionCase>& tested) {
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // no name twice, which binds the names in the table.
                             return std::string(tested.param.name);
                         });

using Actions = SimMacTest;

// The table covers all nine actions.
TEST_F(Actions, TableNamesEveryAction) {
    // Sets, because an action may have several rows: docker-resources-info has three and still
    // counts once. Comparing both ways also catches a row whose key has left the catalog.
    QSet<QString> tabled;
    for (const ActionCase& c : cases())
        tabled << QString::fromUtf8(c.key);
    QSet<QString> all;
    for (const SystemAction& a : TweakCatalog::actions())
        all << a.key;
    EXPECT_EQ(tabled, all);
}

// "Launching it" does launch Docker Desktop: the next report reads its resources.
TEST_F(Actions, DockerReportLaunchesDockerDesktop) {
    // Both runs share one engine and one simulated Mac. Docker is stopped at first, so the first
    // run opens it and the second finds it running.
    TweakEngine engine;
    const SystemAction& action = actionOf(QStringLiteral("docker-resources-info"));
    ASSERT_TRUE(await(engine.run(action), 60000));
    EXPECT_EQ(engine.lastMessage().value_or(QString()), QString::fromUtf8(kLaunching));
    ASSERT_TRUE(await(engine.run(action), 60000));
    EXPECT_EQ(engine.lastMessage().value_or(QString()), QString::fromUtf8(kRunning));
}

// The hosts file after the refresh of an existing block: the user's lines, then only the
// freshly downloaded entries under the markers.
TEST_F(Actions, UpdateAdBlockRebuildsTheBlock) {
    ASSERT_EQ(SimMac::setPasswordless(true).exitCode, 0);
    ASSERT_EQ(
        SimMac::sh(QStringLiteral("mkdir -p /var/macsim/curl && printf '# list\\n0.0.0.0 ads.example.com\\n"
                                  "127.0.0.1 not-taken.example.com\\n' > /var/macsim/curl/list && "
                                  "printf '# Corvanel-adblock-start\\n0.0.0.0 old.example.com\\n"
                                  "# Corvanel-adblock-end\\n10.0.0.2 nas.local\\n' >> /etc/hosts"))
            .exitCode,
        0);
    TweakEngine engine;
    ASSERT_TRUE(await(engine.run(actionOf(QStringLiteral("update-adblock"))), 60000));
    const QString hosts = SimMac::sh(QStringLiteral("cat /etc/hosts")).output;
    // Matching the end of the file pins the order: the new block is appended last, so nas.local,
    // once below the old block, now stands above the new one.
    EXPECT_TRUE(
        hosts.endsWith(QStringLiteral("10.0.0.2 nas.local\n# zenlar-adblock-start\n0.0.0.0 ads.example.com\n"
                                      "# zenlar-adblock-end")))
        << hosts.toStdString();
    EXPECT_FALSE(hosts.contains(QStringLiteral("old.example.com")));
}

} // namespace
