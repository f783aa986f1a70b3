// The simulated Mac's tools themselves: the forms the round trip does not pin down (errors,
// refusals without root, output layouts, locking, standard input), as the macOS tools print them.

#include "SimMacState.h"
#include "support/FakeCases.h"

#include "platform/PlatformFacts.h"

namespace {

// Drives the fake macOS tools through the shell and compares their output, error text and exit
// status with fixed expectations. Most forms are rows of one table, each giving a command line,
// whether it runs as root, and the three results; a parameterized test plays them. The tests after
// the table cover what a fixed row cannot: layouts that differ between the laptop and desktop
// profiles, values taken from the host, and writers running side by side. Changes go to the
// simulated Mac's own state, so a command can write a setting and the next one read it back.
const QList<FakeCase>& cases() {
    // The exit status is that of the whole line, so it is often the last command's.
    // SysctlWriteNeedsRoot ends with 0 although its write is refused, because the read after it
    // succeeds and shows the old 128. LaunchctlBootoutUnlists ends with 1 because `grep -c` prints
    // 0 and fails when nothing matches. A row marked false can still give root to a single command
    // by putting MACSIM_ROOT=1 before it, as DefaultsRootHasItsOwnDomain does: root writes 20 and
    // the user still reads 48.
    static const QList<FakeCase> list = {
        // defaults: values print as the tool prints them; floats in their shortest form.
        {"DefaultsScalars",
         "defaults write -g A -bool TRUE; defaults write -g B -float 0; defaults write -g C -float 0.50; "
         "defaults write -g D -int 007; defaults write -g E 'two words'; "
         "for k in A B C D E; do defaults read -g $k; done",
         false, "1\n0\n0.5\n7\ntwo words", "", 0},
        {"DefaultsMissingKey", "defaults read com.apple.dock nope", false, "",
         "The domain/default pair of (com.apple.dock, nope) does not exist", 1},
        {"DefaultsMissingGlobalKey", "defaults read -g NSNope", false, "",
         "The domain/default pair of (kCFPreferencesAnyApplication, NSNope) does not exist", 1},
        {"DefaultsMissingDomain", "defaults read com.example.none", false, "",
         "Domain com.example.none does not exist", 1},
        {"DefaultsDeleteMissing", "defaults delete com.apple.dock nope", false, "", "does not exist", 1},
        // Dictionaries in the old-style text with sorted keys and quoted non-alphanumeric texts.
        {"DefaultsDictionary",
         "defaults write com.example.t D -dict-add b '<dict><key>z</key><integer>1</integer><key>a-b</key>"
         "<string>x y</string></dict>' a '<array><real>0.25</real><true/></array>' && defaults read "
         "com.example.t D",
         false,
         "{\n    a =     (\n        \"0.25\",\n        1\n    );\n    b =     {\n        \"a-b\" = \"x y\";\n"
         "        z = 1;\n    };\n}",
         "", 0},
        {"DefaultsDictAddKeepsOtherEntries",
         "defaults write com.example.t D -dict-add 1 one && defaults write com.example.t D -dict-add 2 two "
         "&& "
         "defaults write com.example.t D -dict-add 1 uno && defaults read com.example.t D",
         false, "{\n    1 = uno;\n    2 = two;\n}", "", 0},
        {"DefaultsSystemDomainNeedsRoot", "defaults write /Library/Preferences/com.example.x K -bool true",
         false, "", "Could not write domain /Library/Preferences/com.example.x; exiting", 1},
        {"DefaultsSystemDomainWithSuffix",
         "defaults write /Library/Preferences/com.example.x K -bool true && "
         "defaults read /Library/Preferences/com.example.x.plist K",
         true, "1", "", 0},
        // Root's own domain is not the user's.
        {"DefaultsRootHasItsOwnDomain",
         "MACSIM_ROOT=1 defaults write com.apple.dock tilesize -int 20; defaults read com.apple.dock "
         "tilesize",
         false, "48", "", 0},
        {"DefaultsReadType", "defaults write -g F -float 1.5; defaults read-type -g F", false,
         "Type is float", "", 0},
        // pmset
        {"PmsetSetNeedsRoot",
         "pmset -c sleep 0; pmset -g custom | awk '/AC Power/{f=1} f && $1==\"sleep\" {print $2}'", false,
         "1", "root", 0},
        {"PmsetUnknownSetting", "pmset -a nosuch 1", true, "", "Unrecognized setting", 1},
        // sysctl
        {"SysctlUnknownOid", "sysctl -n kern.nope", false, "", "sysctl: unknown oid 'kern.nope'", 1},
        {"SysctlNameAndValue", "sysctl kern.ipc.somaxconn kern.ostype", false,
         "kern.ipc.somaxconn: 128\nkern.ostype: Darwin", "", 0},
        {"SysctlWriteNeedsRoot", "sysctl -w kern.ipc.somaxconn=1024; sysctl -n kern.ipc.somaxconn", false,
         "128", "sysctl: kern.ipc.somaxconn=1024: Operation not permitted", 0},
        {"SysctlWriteSeveral", "sysctl -w kern.maxfiles=1 kern.maxfilesperproc=2", true,
         "kern.maxfiles: 122880 -> 1\nkern.maxfilesperproc: 61440 -> 2", "", 0},
        {"SysctlReadOnly", "sysctl -w hw.memsize=1", true, "", "sysctl: oid 'hw.memsize' is read only", 1},
        // launchctl
        {"LaunchctlPrintDisabled",
         "launchctl disable gui/$(id -u)/com.example.a && launchctl enable gui/$(id -u)/com.example.b && "
         "launchctl disable gui/$(id -u)/com.example.b && launchctl print-disabled gui/$(id -u)",
         false,
         "disabled services = {\n\t\"com.apple.ScriptMenuApp\" => "
         "enabled\n\t\"com.apple.FolderActionsDispatcher\" => "
         "enabled\n\t\"com.example.a\" => disabled\n\t\"com.example.b\" => disabled\n}\nlogin item "
         "associations = {\n}",
         "", 0},
        {"LaunchctlSystemDomainNeedsRoot", "launchctl disable system/com.apple.mDNSResponder", false, "",
         "Operation not permitted", 1},
        {"LaunchctlBootoutNotLoaded", "launchctl bootout gui/$(id -u)/com.example.none", false, "",
         "Boot-out failed: 3: No such process", 3},
        {"LaunchctlBootoutUnlists",
         "launchctl bootout gui/$(id -u)/com.apple.photoanalysisd && launchctl list | grep -c photoanalysisd",
         false, "0", "", 1},
        {"LaunchctlEnvironment",
         "launchctl setenv A 'x y' && launchctl getenv A && launchctl unsetenv A && launchctl unsetenv A && "
         "launchctl getenv A; echo end",
         false, "x y\nend", "", 0},
        {"LaunchctlLoadMissing", "launchctl load -w /System/Library/LaunchAgents/com.example.none.plist",
         false, "", "No such file or directory", 0},
        // nvram: boot-args needs root and SIP off.
        {"NvramMissing", "nvram boot-args", false, "",
         "nvram: Error getting variable - 'boot-args': (iokit/common) data was not found", 1},
        {"NvramBootArgsNeedSipOff", "nvram boot-args=-v", true, "",
         "nvram: Error setting variable - 'boot-args': (iokit/common) not permitted", 1},
        {"NvramNeedsRoot", "nvram prev-lang:kbd=fr", false, "", "not permitted", 1},
        {"NvramTab",
         "echo disabled > /var/macsim/knobs/csrutil-status; MACSIM_ROOT=1 nvram 'boot-args=-v keepsyms=1' && "
         "nvram boot-args | tr '\\t' '|'",
         false, "boot-args|-v keepsyms=1", "", 0},
        // In a custom configuration the protections' own lines decide, not the word "enabled".
        {"NvramCustomConfiguration",
         "echo custom > /var/macsim/knobs/csrutil-status; nvram boot-args=-v; echo refused=$?; "
         "printf 'NVRAM Protections\\nBoot-arg Restrictions\\n' > /var/macsim/knobs/csrutil-custom; "
         "nvram boot-args=-v && nvram boot-args",
         true, "refused=1\nboot-args\t-v", "(iokit/common) not permitted", 0},
        {"CsrutilCustomConfiguration",
         "echo custom > /var/macsim/knobs/csrutil-status; printf 'Apple Internal\\nBoot-arg Restrictions\\n' "
         "> /var/macsim/knobs/csrutil-custom; csrutil status",
         false,
         "System Integrity Protection status: unknown (Custom Configuration).\n\nConfiguration:\n"
         "\tApple Internal: disabled\n\tKext Signing: enabled\n\tFilesystem Protections: enabled\n"
         "\tDebugging Restrictions: enabled\n\tDTrace Restrictions: enabled\n\tNVRAM Protections: enabled\n"
         "\tBaseSystem Verification: enabled\n\tBoot-arg Restrictions: disabled\n"
         "\tKernel Integrity Protections: enabled\n\tAuthenticated Root Requirement: enabled\n\n"
         "This is an unsupported configuration, likely to break in the future and leave your machine in an "
         "unknown state.",
         "", 0},
        // networksetup: the disabled service keeps its asterisk, glued to the name.
        {"NetworkDisabledServiceUnknownByStarredName", "networksetup -getinfo '*Thunderbolt Bridge'", false,
         "*Thunderbolt Bridge is not a recognized network service.\n** Error: The parameters were not valid.",
         "", 4},
        {"NetworkNoDnsServers", "networksetup -getdnsservers 'USB 10/100/1000 LAN'", false,
         "There aren't any DNS Servers set on USB 10/100/1000 LAN.", "", 0},
        {"NetworkSetNeedsRoot", "networksetup -setdnsservers Wi-Fi 1.1.1.1", false,
         "** Error: Command requires admin privileges.", "", 14},
        {"NetworkDnsServers",
         "networksetup -setdnsservers Wi-Fi 9.9.9.9 1.1.1.1 && networksetup -getdnsservers Wi-Fi", true,
         "9.9.9.9\n1.1.1.1", "", 0},
        // Firewall, Spotlight, purge, killall
        {"FirewallNeedsRoot",
         "/usr/libexec/ApplicationFirewall/socketfilterfw --setglobalstate on; "
         "/usr/libexec/ApplicationFirewall/socketfilterfw --getglobalstate",
         false, "Must be root to change settings.\nFirewall is disabled. (State = 0)", "", 0},
        {"FirewallBlockAll",
         "f=/usr/libexec/ApplicationFirewall/socketfilterfw; $f --getblockall; $f --setblockall on "
         ">/dev/null; "
         "$f --getglobalstate --getblockall; $f --setblockall off >/dev/null; $f --getglobalstate "
         "--getblockall",
         true,
         "Block all DISABLED!\nFirewall is blocking all non-essential incoming connections. (State = 2)\n"
         "Block all ENABLED!\nFirewall is enabled. (State = 1)\nBlock all DISABLED!",
         "", 0},
        // The status line ends at its full stop.
        {"MdutilStatusLine", "mdutil -s /; echo end", false, "/:\n\tIndexing enabled.\nend", "", 0},
        {"MdutilNeedsRoot", "mdutil -a -i off; mdutil -s /", false,
         "/:\n\tError: unable to perform operation.  (-400)\n/System/Volumes/Data:\n\tError: unable to "
         "perform "
         "operation.  (-400)\n/:\n\tIndexing enabled.",
         "", 0},
        {"MdutilAllVolumes", "mdutil -a -i off", true,
         "/:\n\tIndexing disabled.\n/System/Volumes/Data:\n\tIndexing disabled.", "", 0},
        {"PurgeNeedsRoot", "purge", false, "", "Unable to purge disk buffers: Operation not permitted", 1},
        {"KillallOthersProcess", "killall -HUP mDNSResponder", false, "",
         "No matching processes belonging to you were found", 1},
        {"KillallAsRoot", "killall -HUP mDNSResponder && tail -n 1 /var/macsim/tools/killall/signals", true,
         "HUP mDNSResponder root", "", 0},
        {"KillallUnknown", "killall -TERM nosuchd", true, "", "No matching processes", 1},
        // Docker Desktop and open
        {"DockerNotRunning", "docker info", false, "", "Is the docker daemon running?", 1},
        {"OpenUnknownApp", "open -a Nope", false, "", "Unable to find application named 'Nope'", 1},
        // The fakes stand where Debian has real tools of the same name, and win.
        {"ShadowsTheRealTools", "sysctl -n kern.ostype; killall -0 Dock && echo killed; docker --version",
         false, "Darwin\nkilled\nDocker version 27.3.1, build ce12230", "", 0},
        // None reads standard input: a `while read` loop keeps all its lines.
        {"ReadsNoStandardInput",
         "printf 'a\\nb\\n' | while read -r x; do defaults read -g AppleLocale; pmset -g; sysctl -n hw.ncpu; "
         "launchctl list; launchctl print-disabled gui/$(id -u); nvram -p; killall -0 Dock; mdutil -s /; "
         "networksetup -listallnetworkservices; networksetup -getinfo Wi-Fi; docker info; open -a Docker; "
         "/usr/libexec/ApplicationFirewall/socketfilterfw --getglobalstate; "
         "/System/Library/PrivateFrameworks/SystemAdministration.framework/Resources/activateSettings -u; "
         "print -r -- \"line $x\" >&3; done 3>&1 >/dev/null 2>&1",
         false, "line a\nline b", "", 0},
    };
    // The last row feeds two lines to a loop and sends the tools' own output to /dev/null, while
    // the loop's marker goes out through descriptor 3. A tool that read standard input would
    // swallow the "b", and "line b" would be missing from the result.
    return list;
}

// Gives every row of the table its own test on the simulated Mac, so a failure names the form that
// broke.
class Fake : public SimMacTest, public ::testing::WithParamInterface<FakeCase> {};

TEST_P(Fake, PrintsWhatTheToolPrints) {
    // The error text is matched as a part of what the tool wrote, so a row can give just the
    // telling words: PmsetSetNeedsRoot asks for no more than "root".
    expectFakeCase(GetParam(), FakeError::contains);
}

// The row's name becomes part of the test's name, so a new row needs one that is unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Forms, Fake, ::testing::ValuesIn(cases()), fakeCaseName);

using Fakes = SimMacTest;

// Each profile's power blocks: battery and AC on a laptop, AC alone on the desktop.
TEST_F(Fakes, PmsetLayoutFollowsTheProfile) {
    // `pmset -g custom` lists the stored settings by power source, while plain `pmset -g` shows
    // those in use now. Both are read before anything is changed.
    const QString custom = CommandRunner::shell(QStringLiteral("pmset -g custom")).output;
    const QString live = CommandRunner::shell(QStringLiteral("pmset -g")).output;
    EXPECT_TRUE(live.startsWith(
        QStringLiteral("System-wide power settings:\n SleepDisabled\t\t0\nCurrently in use:\n ")))
        << live.toStdString();
    // The blanks are part of the check. A name is padded to 20 columns and one blank follows:
    // disksleep has 9 letters, so 12 blanks stand before the 10.
    EXPECT_TRUE(live.contains(QStringLiteral("\n disksleep            10"))) << live.toStdString();
    if (SimMac::profile() == QStringLiteral("desktop")) {
        EXPECT_TRUE(custom.startsWith(QStringLiteral("AC Power:\n"))) << custom.toStdString();
        // A desktop has no battery, so a battery block here would mean the laptop's layout had
        // leaked in.
        EXPECT_FALSE(custom.contains(QStringLiteral("Battery Power:")));
        // The value differs by profile as well as the layout: 0 here, 3 on the laptop.
        EXPECT_TRUE(live.contains(QStringLiteral("\n hibernatemode        0\n")));
    } else {
        // The battery block comes first on a laptop. A script that wants the AC values has to skip
        // ahead to the "AC Power" line, as the awk in the PmsetSetNeedsRoot row does.
        EXPECT_TRUE(custom.startsWith(QStringLiteral("Battery Power:\n"))) << custom.toStdString();
        EXPECT_TRUE(custom.contains(QStringLiteral("\nAC Power:\n")));
        EXPECT_TRUE(live.contains(QStringLiteral("\n hibernatemode        3\n")));
        // At 21 letters this name is longer than the padding, so a single blank parts it from its
        // value. Its own blanks also mean that the value is not the second field.
        EXPECT_TRUE(live.contains(QStringLiteral("\n Sleep On Power Button 1\n"))) << live.toStdString();
        // -c changes the AC block only; the key with blanks in its name survives the rewrite.
        ASSERT_EQ(CommandRunner::shell(QStringLiteral("MACSIM_ROOT=1 pmset -c displaysleep 30")).exitCode, 0);
        // Read again after the change, since the text fetched at the start still shows the stock
        // values.
        const QString after = CommandRunner::shell(QStringLiteral("pmset -g custom")).output;
        // The battery block keeps its 2, and the next check finds the new 30. Both in one output
        // prove that the two blocks are stored apart.
        EXPECT_TRUE(after.contains(QStringLiteral(" displaysleep         2\n"))) << after.toStdString();
        EXPECT_TRUE(after.contains(QStringLiteral(" displaysleep         30\n"))) << after.toStdString();
        // Two matches, one for each block. A rewrite that took the second word as the value would
        // damage this line, even though the command changed another setting.
        EXPECT_EQ(after.count(QStringLiteral("\n Sleep On Power Button 1\n")), 2) << after.toStdString();
    }
}

// What keeps the Mac awake shows on the sleep line of the settings in use, and only there.
TEST_F(Fakes, PmsetSleepLineCarriesWhatPreventsSleep) {
    // Set before the first read, because the reasons for staying awake are expected in the very
    // next output.
    ASSERT_TRUE(
        SimMac::setKnob(QStringLiteral("pmset-sleep-prevented"), QStringLiteral("coreaudiod, powerd")));
    const QString live = CommandRunner::shell(QStringLiteral("pmset -g")).output;
    // The reasons follow the value on the same line. Split at blanks, the line gives "sleep", "1",
    // "(sleep" and so on, so a reader that takes the second field still gets 1.
    EXPECT_TRUE(
        live.contains(QStringLiteral("\n sleep                1 (sleep prevented by coreaudiod, powerd)\n")))
        << live.toStdString();
    // The stored settings say nothing about what is running now, so the suffix must not appear
    // among them.
    EXPECT_FALSE(
        CommandRunner::shell(QStringLiteral("pmset -g custom")).output.contains(QStringLiteral("prevented")));
    // The catalog's reading of the sleep setting is not thrown by the suffix.
    EXPECT_EQ(CommandRunner::shell(QStringLiteral("pmset -g | awk '$1==\"sleep\" {print $2}'")).output,
              QStringLiteral("1"));
}

// Only the laptop has a Touch Bar, and so its agent; every other agent is on every Mac. Memory
// and processors are the host's, as the application reads them.
TEST_F(Fakes, AgentsFollowTheHardwareAndMemoryIsTheHosts) {
    const QString list = CommandRunner::shell(QStringLiteral("launchctl list")).output;
    const bool laptop = SimMac::profile() == QStringLiteral("laptop");
    EXPECT_TRUE(list.startsWith(QStringLiteral("PID\tStatus\tLabel\n")));
    // Comparing with the profile checks both sides in one line: the agent has to be listed on a
    // laptop and missing on a desktop.
    EXPECT_EQ(list.contains(QStringLiteral("\t0\tcom.apple.touchbar.agent")), laptop) << list.toStdString();
    // The text starts at the tab before the label, so the process and status columns may hold
    // anything for this agent.
    EXPECT_TRUE(list.contains(QStringLiteral("\tcom.apple.dictionaryd"))) << list.toStdString();
    // The expected figure is asked of the host at run time, since a fixed number would hold on one
    // machine only.
    EXPECT_EQ(CommandRunner::shell(QStringLiteral("sysctl -n hw.memsize")).output,
              QString::number(PlatformFacts::current().physicalMemory()));
    // All three names must give the same host count, so the fake makes no difference between
    // physical and logical processors.
    for (const char* name : {"hw.ncpu", "hw.physicalcpu", "hw.logicalcpu"})
        EXPECT_EQ(CommandRunner::shell(QStringLiteral("sysctl -n ") + QLatin1String(name)).output,
                  QString::number(PlatformFacts::current().processorCount()))
            << name;
}

// The list the catalog walks: a header line, a disabled service and one whose name holds
// blanks and slashes.
TEST_F(Fakes, NetworkServiceList) {
    const QString list = CommandRunner::shell(QStringLiteral("networksetup -listallnetworkservices")).output;
    // The header is a line like any other in this output, so a loop over the services has to skip
    // it or it would take it for a name.
    const QString header = QStringLiteral("An asterisk (*) denotes that a network service is disabled.\n");
    if (SimMac::profile() == QStringLiteral("desktop")) {
        // The whole text is compared, so the order counts too. The desktop has Ethernet ahead of
        // the services it shares with the laptop, and the asterisk touches the name without a
        // blank.
        EXPECT_EQ(list, header + QStringLiteral("Ethernet\nWi-Fi\n*Thunderbolt Bridge\nUSB 10/100/1000 LAN"));
    } else {
        EXPECT_EQ(list, header + QStringLiteral("Wi-Fi\n*Thunderbolt Bridge\nUSB 10/100/1000 LAN"));
    }
}

// Writers that run at the same moment lose nothing: each takes the lock for its
// read-modify-write, while readers see whole files.
TEST_F(Fakes, ConcurrentWritersKeepEveryChange) {
    // Starts 24 writers on one domain, each with its own key, and a reader beside each. `wait`
    // holds back the final reads until all of them have ended; without it a key could be read
    // before it was written.
    const CommandResult r = CommandRunner::shell(
        QStringLiteral("for i in {1..24}; do defaults write com.example.many K$i -int $i & "
                       "defaults read com.example.many >/dev/null 2>&1 & done; wait; "
                       "for i in {1..24}; do defaults read com.example.many K$i; done | awk '{ s += $1 } END "
                       "{ print NR, s }'"));
    // The first number counts the keys that could be read, the second adds up their values: 1 + 2
    // + ... + 24 = 300. If the write of K5 were lost, its read would print nothing to standard
    // output and the result would be "23 295". The failed read's message then shows up in the
    // test's output.
    EXPECT_EQ(r.output, QStringLiteral("24 300")) << r.error.toStdString();
}

// The Firefox profile folder the telemetry tweak writes into.
TEST_F(Fakes, FirefoxProfileFolder) {
    // The slash after the star limits the match to folders, so a plain file beside the profile is
    // not counted.
    const CommandResult r = CommandRunner::shell(
        QStringLiteral("ls -d \"$HOME/Library/Application Support/Firefox/Profiles/\"*/ | wc -l; "
                       "cat \"$HOME/Library/Application Support/Firefox/Profiles/\"*/prefs.js | head -n 1"));
    // Exactly one profile is expected, and its prefs.js has to exist already and open with the
    // usual Mozilla comment line. A second profile folder would turn the 1 into a 2.
    EXPECT_EQ(r.output, QStringLiteral("1\n// Mozilla User Preferences"));
}

} // namespace
