// Every tweak of the catalog switched on and off against the simulated Mac's tools: the
// engine's probe reads the stock state, the tweak's own privilege runner applies and reverts,
// and the fakes' records show which calls reached them, and with which rights.

#include "SimMacState.h"

#include "tweaks/TweakCatalog.h"
#include "tweaks/TweakEngine.h"

#include <QHash>
#include <QSet>

namespace {

// Takes each catalog tweak through probe, apply, probe, revert, probe, and holds the states read
// and the tool calls recorded against two hand-written tables. One table gives the stock states
// per profile, the other the calls per tweak key, so the key strings tie the tables, the catalog
// and the test parameters together. The fixture puts the simulated Mac back to stock before a
// test, and the call record is emptied just before each command, so that the command is judged by
// its own calls. Further tests compare the call table's keys with the catalog, run a whole engine
// scan against the stock table, and try a firewall state that the round trip does not reach.
const Tweak* tweakOf(const QString& key) {
    for (const Tweak& t : TweakCatalog::all()) {
        if (t.key == key) return &t;
    }
    return nullptr;
}

// The stock state of every tweak on a freshly set-up simulated Mac (SIP on), where it is not
// notApplied. This is the regression net for status commands and fakes alike.
const QHash<QString, QHash<QString, TweakState>>& stockExceptions() {
    // Only deviations belong here; a tweak left out is expected to read notApplied. The hash is
    // built at the first call and handed out by reference afterwards.
    static const QHash<QString, QHash<QString, TweakState>> table = {
        {QStringLiteral("laptop"),
         {
             // Low Power Mode is off on a stock Mac, which is what the tweak keeps.
             {QStringLiteral("lowpowermode-off"), TweakState::applied},
             {QStringLiteral("serverperfmode"), TweakState::unavailable},
         }},
        {QStringLiteral("desktop"),
         {
             {QStringLiteral("lowpowermode-off"), TweakState::applied},
             // No battery and no Touch Bar: nothing for these two to change.
             {QStringLiteral("disable-hibernation-image"), TweakState::unavailable},
             {QStringLiteral("touchbar-disable"), TweakState::unavailable},
             {QStringLiteral("serverperfmode"), TweakState::unavailable},
         }},
    };
    return table;
}

TweakState stockState(const QString& profile, const QString& key) {
    // Both lookups fall back: an unknown profile gives an empty inner table, and a key missing
    // there gives notApplied. So "touchbar-disable" is unavailable on "desktop" but notApplied on
    // "laptop". An unreadable profile file yields an empty name, and then notApplied is expected
    // for every tweak.
    return stockExceptions().value(profile).value(key, TweakState::notApplied);
}

// Admin tweaks that go through the password prompt; every other admin tweak takes the
// passwordless road.
bool takesPromptRoad(const QString& key) {
    // This set decides how the round trip sets up the Mac: a key listed here runs without the
    // sudoers drop-in and must cause two prompts, while an admin tweak not listed gets the drop-in
    // and must cause none. The caller checks for admin first, so a user tweak's key would have no
    // effect here.
    static const QSet<QString> keys = {QStringLiteral("timer-coalescing"),
                                       QStringLiteral("disable-spotlight"), QStringLiteral("dns-privacy"),
                                       QStringLiteral("hosts-adblock")};
    return keys.contains(key);
}

// The calls each command must make, in order (others may come between). "{uid}" is the user's
// id, "{vram}" three quarters of the memory in MB; a line ending in "..." is a prefix.
struct Expected {
    // Lines have the form SimMac::render() gives them: arguments joined by one blank, and an
    // argument that is empty or holds a blank put in single quotes. An empty list demands no call
    // at all.
    QStringList apply;
    QStringList revert;
};

const QHash<QString, Expected>& expectedCalls() {
    // Turns plain literals into a QStringList. Neighbouring literals with no comma between them
    // are one string, which is how long calls are wrapped below; a dropped comma would therefore
    // merge two expected calls into one that never matches.
    const auto L = [](std::initializer_list<const char*> lines) {
        QStringList out;
        for (const char* l : lines)
            out << QString::fromUtf8(l);
        return out;
    };
    // The placeholders stay in the table as written and are filled in by missingCalls() on a copy.
    // A new catalog tweak needs an entry here, even an empty one, or ExpectationsNameEveryTweak
    // fails.
    static const QHash<QString, Expected> table = {
        {"timer-coalescing",
         {L({"sysctl -w kern.timer.coalescing_enabled=0"}),
          L({"sysctl -w kern.timer.coalescing_enabled=1"})}},
        {"disable-app-nap",
         {L({"defaults write -g NSAppSleepDisabled -bool YES"}),
          L({"defaults delete -g NSAppSleepDisabled"})}},
        {"lowpowermode-off", {L({"pmset -a lowpowermode 0"}), L({"pmset -a lowpowermode 1"})}},
        {"disable-powernap", {L({"pmset -a powernap 0"}), L({"pmset -a powernap 1"})}},
        {"never-sleep-on-power", {L({"pmset -c sleep 0"}), L({"pmset -c sleep 1"})}},
        {"never-disksleep-on-power", {L({"pmset -c disksleep 0"}), L({"pmset -c disksleep 10"})}},
        {"disable-standby-on-power", {L({"pmset -c standby 0"}), L({"pmset -c standby 1"})}},
        {"disable-hibernation-image", {L({"pmset -a hibernatemode 0"}), L({"pmset -a hibernatemode 3"})}},
        {"touchbar-disable",
         {L({"launchctl unload -w /System/Library/LaunchAgents/com.apple.touchbar.agent.plist"}),
          L({"launchctl load -w /System/Library/LaunchAgents/com.apple.touchbar.agent.plist"})}},
        {"notification-center-refresh-off",
         {L({"defaults write com.apple.notificationcenterui bulletinBoardIsBackgroundRefreshEnabled -bool "
             "false",
             "killall NotificationCenter"}),
          L({"defaults delete com.apple.notificationcenterui bulletinBoardIsBackgroundRefreshEnabled",
             "killall NotificationCenter"})}},
        {"fast-window-resize",
         {L({"defaults write -g NSWindowResizeTime -float 0.001"}),
          L({"defaults delete -g NSWindowResizeTime"})}},
        {"disable-window-anim",
         {L({"defaults write -g NSAutomaticWindowAnimationsEnabled -bool false"}),
          L({"defaults delete -g NSAutomaticWindowAnimationsEnabled"})}},
        {"instant-dock",
         {L({"defaults write com.apple.dock autohide-delay -float 0",
             "defaults write com.apple.dock autohide-time-modifier -float 0.15", "killall Dock"}),
          L({"defaults delete com.apple.dock autohide-delay",
             "defaults delete com.apple.dock autohide-time-modifier", "killall Dock"})}},
        {"fast-key-repeat",
         {L({"defaults write -g KeyRepeat -int 2", "defaults write -g InitialKeyRepeat -int 15"}),
          L({"defaults delete -g KeyRepeat", "defaults delete -g InitialKeyRepeat"})}},
        {"no-voiceover-hotkey",
         {L({"defaults write com.apple.symbolichotkeys AppleSymbolicHotKeys -dict-add 59 "
             "<dict><key>enabled</key><false/>...",
             "activateSettings -u"}),
          L({"defaults write com.apple.symbolichotkeys AppleSymbolicHotKeys -dict-add 59 "
             "<dict><key>enabled</key><true/>...",
             "activateSettings -u"})}},
        {"crashreporter-silent",
         {L({"defaults write com.apple.CrashReporter DialogType none"}),
          L({"defaults delete com.apple.CrashReporter DialogType"})}},
        {"disable-analyticsd",
         {L({"defaults write /Library/Preferences/com.apple.SubmitDiagInfo AutoSubmit -bool false",
             "defaults write /Library/Preferences/com.apple.SubmitDiagInfo ThirdPartyDataSubmit -bool "
             "false"}),
          L({"defaults write /Library/Preferences/com.apple.SubmitDiagInfo AutoSubmit -bool true",
             "defaults write /Library/Preferences/com.apple.SubmitDiagInfo ThirdPartyDataSubmit -bool "
             "true"})}},
        {"disable-personalized-ads",
         {L({"defaults write com.apple.AdLib allowApplePersonalizedAdvertising -bool false"}),
          L({"defaults write com.apple.AdLib allowApplePersonalizedAdvertising -bool true"})}},
        {"chromium-telemetry-off",
         {L({"defaults write org.chromium.Chromium MetricsReportingEnabled -bool false",
             "defaults write com.microsoft.Edge SpellCheckServiceEnabled -bool false"}),
          L({"defaults delete org.chromium.Chromium MetricsReportingEnabled",
             "defaults delete com.microsoft.Edge SpellCheckServiceEnabled"})}},
        // Only real tools (printf, grep, rm) touch user.js; the status command reads it back.
        {"firefox-telemetry-off", {{}, {}}},
        {"disable-mediaanalysisd",
         {L({"launchctl disable gui/{uid}/com.apple.mediaanalysisd",
             "launchctl bootout gui/{uid}/com.apple.mediaanalysisd"}),
          L({"launchctl enable gui/{uid}/com.apple.mediaanalysisd"})}},
        {"disable-photoanalysisd",
         {L({"launchctl disable gui/{uid}/com.apple.photoanalysisd",
             "launchctl bootout gui/{uid}/com.apple.photoanalysisd"}),
          L({"launchctl enable gui/{uid}/com.apple.photoanalysisd"})}},
        {"disable-spotlight", {L({"mdutil -a -i off"}), L({"mdutil -a -i on"})}},
        {"dictionary-indexing-off",
         {L({"launchctl unload -w /System/Library/LaunchAgents/com.apple.dictionaryd.plist"}),
          L({"launchctl load -w /System/Library/LaunchAgents/com.apple.dictionaryd.plist"})}},
        {"mdns-no-advertise",
         {L({"defaults write /Library/Preferences/com.apple.mDNSResponder.plist NoMulticastAdvertisements "
             "-bool true",
             "killall -HUP mDNSResponder"}),
          L({"defaults delete /Library/Preferences/com.apple.mDNSResponder.plist NoMulticastAdvertisements",
             "killall -HUP mDNSResponder"})}},
        {"tcp-buffers",
         {L({"sysctl -w net.inet.tcp.autorcvbufmax=16777216 net.inet.tcp.autosndbufmax=16777216"}),
          L({"sysctl -w net.inet.tcp.autorcvbufmax=4194304 net.inet.tcp.autosndbufmax=4194304"})}},
        {"socket-backlog",
         {L({"sysctl -w kern.ipc.somaxconn=1024"}), L({"sysctl -w kern.ipc.somaxconn=128"})}},
        {"firewall-enable",
         {L({"socketfilterfw --setglobalstate on"}), L({"socketfilterfw --setglobalstate off"})}},
        {"firewall-stealth",
         {L({"socketfilterfw --setstealthmode on"}), L({"socketfilterfw --setstealthmode off"})}},
        {"firewall-block-signed",
         {L({"socketfilterfw --setallowsigned off --setallowsignedapp off"}),
          L({"socketfilterfw --setallowsigned on --setallowsignedapp on"})}},
        // The service whose name holds blanks and slashes arrives as one argument.
        {"dns-privacy",
         {L({"networksetup -listallnetworkservices", "networksetup -setdnsservers Wi-Fi 1.1.1.1 1.0.0.1",
             "networksetup -setdnsservers 'USB 10/100/1000 LAN' 1.1.1.1 1.0.0.1"}),
          L({"networksetup -setdnsservers Wi-Fi Empty",
             "networksetup -setdnsservers 'USB 10/100/1000 LAN' Empty"})}},
        {"hosts-adblock",
         {L({"curl -fsSL --max-time 30 https://...", "dscacheutil -flushcache",
             "killall -HUP mDNSResponder"}),
          L({"dscacheutil -flushcache", "killall -HUP mDNSResponder"})}},
        {"disable-ipv6",
         {L({"networksetup -setv6off Wi-Fi", "networksetup -setv6off 'USB 10/100/1000 LAN'"}),
          L({"networksetup -setv6automatic Wi-Fi", "networksetup -setv6automatic 'USB 10/100/1000 LAN'"})}},
        {"tcp-window-scaling",
         {L({"sysctl -w net.inet.tcp.win_scale_factor=8"}),
          L({"sysctl -w net.inet.tcp.win_scale_factor=3"})}},
        {"max-file-descriptors",
         {L({"sysctl -w kern.maxfiles=524288 kern.maxfilesperproc=262144"}),
          L({"sysctl -w kern.maxfiles=122880 kern.maxfilesperproc=61440"})}},
        {"disable-siri-daemon",
         {L({"defaults write com.apple.Siri StatusMenuVisible -bool false",
             "launchctl disable gui/{uid}/com.apple.assistantd",
             "launchctl bootout gui/{uid}/com.apple.assistantd"}),
          L({"defaults delete com.apple.Siri StatusMenuVisible",
             "launchctl enable gui/{uid}/com.apple.assistantd"})}},
        {"disable-duetexpertd",
         {L({"launchctl disable gui/{uid}/com.apple.duetexpertd",
             "launchctl bootout gui/{uid}/com.apple.duetexpertd"}),
          L({"launchctl enable gui/{uid}/com.apple.duetexpertd"})}},
        {"disable-lookup-suggestions",
         {L({"defaults write com.apple.lookup.shared LookupSuggestionsDisabled -bool true"}),
          L({"defaults delete com.apple.lookup.shared LookupSuggestionsDisabled"})}},
        {"ollama-tuning",
         {L({"launchctl setenv OLLAMA_NUM_GPU 999", "launchctl setenv OLLAMA_KEEP_ALIVE 30m"}),
          L({"launchctl unsetenv OLLAMA_NUM_GPU", "launchctl unsetenv OLLAMA_KEEP_ALIVE"})}},
        {"raise-gpu-vram",
         {L({"sysctl -n hw.memsize", "sysctl -w iogpu.wired_limit_mb={vram}"}),
          L({"sysctl -w iogpu.wired_limit_mb=0"})}},
        {"disable-lowpri-throttle",
         {L({"sysctl -w debug.lowpri_throttle_enabled=0"}),
          L({"sysctl -w debug.lowpri_throttle_enabled=1"})}},
        // Set beforehand: "-v keepsyms=1", which the revert keeps.
        {"serverperfmode",
         {L({"nvram boot-args", "nvram 'boot-args=serverperfmode=1 -v keepsyms=1'"}),
          L({"nvram boot-args", "nvram 'boot-args=-v keepsyms=1'"})}},
        {"reduce-transparency",
         {L({"defaults write com.apple.universalaccess reduceTransparency -bool true"}),
          L({"defaults delete com.apple.universalaccess reduceTransparency"})}},
        {"reduce-motion",
         {L({"defaults write com.apple.universalaccess reduceMotion -bool true"}),
          L({"defaults delete com.apple.universalaccess reduceMotion"})}},
        {"disable-finder-anim",
         {L({"defaults write com.apple.finder DisableAllAnimations -bool true", "killall Finder"}),
          L({"defaults delete com.apple.finder DisableAllAnimations", "killall Finder"})}},
        {"dock-scale-minimize",
         {L({"defaults write com.apple.dock mineffect -string scale", "killall Dock"}),
          L({"defaults delete com.apple.dock mineffect", "killall Dock"})}},
        {"disable-launch-bounce",
         {L({"defaults write com.apple.dock launchanim -bool false", "killall Dock"}),
          L({"defaults delete com.apple.dock launchanim", "killall Dock"})}},
        {"fast-mission-control",
         {L({"defaults write com.apple.dock expose-animation-duration -float 0", "killall Dock"}),
          L({"defaults delete com.apple.dock expose-animation-duration", "killall Dock"})}},
        {"instant-fullscreen-menubar",
         {L({"defaults write com.apple.dock fullscreen-delay -float 0", "killall Dock"}),
          L({"defaults delete com.apple.dock fullscreen-delay", "killall Dock"})}},
        {"disable-smooth-scroll",
         {L({"defaults write -g NSScrollAnimationEnabled -bool false"}),
          L({"defaults delete -g NSScrollAnimationEnabled"})}},
        {"manual-window-tabbing",
         {L({"defaults write -g AppleWindowTabbingMode -string manual"}),
          L({"defaults delete -g AppleWindowTabbingMode"})}},
    };
    return table;
}

// Boot arguments of the user's own, set before the SIP-bound tweak is applied.
QString otherBootArgs() {
    // The "serverperfmode" entry of the call table spells out the same text, so the two must
    // change together. The value is placed between single quotes in a shell line and must not
    // contain one itself.
    return QStringLiteral("-v keepsyms=1");
}

bool sipEnabledNow() {
    // "disabled" does not contain the letters "enabled" in a row, so the substring test tells the
    // two answers apart. Empty output, as from a failed call, counts as off.
    return CommandRunner::shell(QStringLiteral("csrutil status 2>/dev/null"))
        .output.contains(QStringLiteral("enabled"));
}

// The expected lines with the user's id and the GPU limit put in, the recorded calls as lines:
// those expected that did not happen, in order.
QStringList missingCalls(QStringList expected, const QList<SimMac::Call>& calls) {
    // The user id cannot change between the tests of one process, so it is read once.
    static const QString uid = QString::number(::getuid());
    // Whole-number arithmetic from left to right: 17179869184 bytes become 16384 MB, times 3 is
    // 49152, divided by 4 is 12288. Multiplying before the last division keeps the rounding to a
    // single step at the end. The sysctl call runs once, at the first use of this function, when
    // the caller already holds its list of calls, so it cannot slip into the calls being checked.
    static const QString vram =
        QString::number(CommandRunner::shell(QStringLiteral("sysctl -n hw.memsize")).output.toLongLong() /
                        1024 / 1024 * 3 / 4);
    // The list came in by value, so the replacement leaves the shared table untouched.
    for (QString& want : expected)
        want.replace(QStringLiteral("{uid}"), uid).replace(QStringLiteral("{vram}"), vram);
    // Only the text is compared here; the rights of each call are checked separately in the round
    // trip.
    QStringList lines;
    for (const SimMac::Call& c : calls)
        lines << c.line;
    // Each match must lie after the one before it, and one recorded call cannot serve two expected
    // lines. With "a", "b" expected and "b", "a" recorded, "a" is found second and "b" is reported
    // missing. A line not found leaves the search position where it was, so the lines after it are
    // still looked for.
    return SimMac::missingInOrder(expected, lines);
}

// SimMacTest is already a gtest fixture, so only the parameter interface is added to it. SetUp()
// runs for each key, which gives every tweak a stock Mac and keeps the outcome independent of the
// test order.
class RoundTrip : public SimMacTest, public ::testing::WithParamInterface<QString> {};

// The steps build on each other: the privilege road is set first, then the stock state is read,
// then SIP is switched off if the tweak needs that, and only then are apply and revert run and
// recorded. ASSERT guards what later steps rely on, while EXPECT lets the test go on, so that one
// run reports problems of both apply and revert.
TEST_P(RoundTrip, AppliesAndRevertsThroughItsPrivilegeRunner) {
    const Tweak* found = tweakOf(GetParam());
    ASSERT_NE(found, nullptr);
    const Tweak& tweak = *found;
    const QString profile = SimMac::profile();
    const bool admin = tweak.privilege == Privilege::admin;
    const bool prompt = admin && takesPromptRoad(tweak.key);
    // Writes the sudoers drop-in for admin tweaks off the prompt list and removes it for all
    // others, user tweaks included. It has to come before the first administrator command, which
    // may already be the boot-args set-up below.
    ASSERT_EQ(SimMac::setPasswordless(admin && !prompt).exitCode, 0);

    bool sip = sipEnabledNow();
    ASSERT_TRUE(sip) << "a stock simulated Mac has SIP on";
    if (tweak.key == QStringLiteral("hosts-adblock")) {
        // The apply command fetches its block list with curl, so a small one is laid down first.
        // The shell's printf repeats its format for each argument, which makes three lines: a
        // comment and two host entries.
        ASSERT_EQ(SimMac::sh(QStringLiteral("mkdir -p /var/macsim/curl && printf '%s\\n' '# list' "
                                            "'0.0.0.0 ads.example.com' '0.0.0.0 tracker.example.net' "
                                            "> /var/macsim/curl/list"))
                      .exitCode,
                  0);
    }
    // The engine's reading, the Mac's hardware included.
    TweakEngine::Environment env = TweakEngine::system();
    // The lambda copies the value as it is now. Setting sip to false further down does not reach
    // env, which is why the later probes are given sip directly.
    env.sipEnabled = [sip] { return sip; };
    const TweakState stock = TweakEngine::probe(tweak, env);
    // Compared with the table instead of a plain notApplied, because a tweak may be in effect or
    // out of reach on a stock Mac.
    EXPECT_EQ(stock, stockState(profile, tweak.key));
    // On a Mac without the hardware the engine never runs the tweak's commands.
    if (tweak.needs && stock == TweakState::unavailable) return;

    // Such a tweak may read unavailable on the stock Mac merely because SIP is on. That alone does
    // not end the test above, which returns early only when the tweak also names a hardware need.
    if (tweak.sipRequired) {
        // SIP off for the firmware and for the probe; other boot-args are already set.
        ASSERT_TRUE(SimMac::setKnob(QStringLiteral("csrutil-status"), QStringLiteral("disabled")));
        // Read again through csrutil instead of simply set to false, so that a knob without effect
        // stops the test here and not as a puzzling failure of the apply step.
        sip = sipEnabledNow();
        ASSERT_FALSE(sip) << "the csrutil knob turns SIP off";
        // The value holds a blank and so needs the single quotes, or the shell would pass
        // "keepsyms=1" as an argument of its own.
        ASSERT_EQ(
            CommandRunner::admin(QStringLiteral("nvram boot-args='") + otherBootArgs() + QStringLiteral("'"))
                .exitCode,
            0);
        // Boot arguments that belong to the user must not be taken for the tweak. This also makes
        // sure that apply has something left to change.
        ASSERT_EQ(TweakEngine::probe(tweak, sip, &CommandRunner::shell), TweakState::notApplied);
    }

    // Read after all set-up, so that the difference at the end counts only the prompts of apply
    // and revert.
    const int promptsBefore = SimMac::prompts();
    // value() returns a copy, and binding it to a const reference keeps that copy alive to the end
    // of the test. A key missing from the table gives two empty lists, which would pass the call
    // checks below; the separate test on the table's keys catches that case.
    const Expected& expected = expectedCalls().value(tweak.key);
    const PrivilegeRunner runner = tweak.privilegeRunner();

    // The probes and the set-up above ran tools of their own, which must not count as calls of the
    // apply command.
    SimMac::clearCalls();
    const CommandResult applied = runner(tweak.applyCommand);
    // Fetched before the next probe, because the status command calls tools too and would add its
    // lines to the record.
    const QList<SimMac::Call> applyCalls = SimMac::calls();
    // The state decides, not the exit code, which only appears in the failure message with the
    // error text and the calls.
    EXPECT_EQ(TweakEngine::probe(tweak, sip, &CommandRunner::shell), TweakState::applied)
        << "apply: exit " << applied.exitCode << ", error: " << applied.error.toStdString() << "\ncalls:\n"
        << SimMac::callLines(applyCalls).join(QLatin1Char('\n')).toStdString();
    // Comparing against an empty list makes gtest print the missing lines themselves; the calls
    // that did happen follow in the message.
    EXPECT_EQ(missingCalls(expected.apply, applyCalls), QStringList())
        << SimMac::callLines(applyCalls).join(QLatin1Char('\n')).toStdString();

    // Drops the calls of the probe just made, so that a line of the revert list can be met only by
    // the revert itself.
    SimMac::clearCalls();
    const CommandResult reverted = runner(tweak.revertCommand);
    const QList<SimMac::Call> revertCalls = SimMac::calls();
    // The target is notApplied, not the stock state. For "lowpowermode-off" the two differ: it is
    // applied on a stock Mac, and its revert switches Low Power Mode on.
    EXPECT_EQ(TweakEngine::probe(tweak, sip, &CommandRunner::shell), TweakState::notApplied)
        << "revert: exit " << reverted.exitCode << ", error: " << reverted.error.toStdString() << "\ncalls:\n"
        << SimMac::callLines(revertCalls).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(missingCalls(expected.revert, revertCalls), QStringList())
        << SimMac::callLines(revertCalls).join(QLatin1Char('\n')).toStdString();

    // Every tool call ran with the tweak's own rights: a user tweak never reaches fake root,
    // an admin tweak never runs as the user.
    for (const SimMac::Call& call : applyCalls + revertCalls) {
        // sudo and osascript are the step up to root and are themselves started by the user, so
        // their own rights say nothing about the tweak. The blank after the name keeps other tools
        // whose names merely begin the same from being skipped.
        if (call.line.startsWith(QStringLiteral("sudo ")) ||
            call.line.startsWith(QStringLiteral("osascript ")))
            continue;
        // The equality checks both directions at once. The root flag comes from the ".root" ending
        // of the record's file name.
        EXPECT_EQ(call.root, admin) << call.line.toStdString();
    }
    if (admin) {
        // Two means one prompt for apply and one for revert. Zero shows that the passwordless road
        // was really taken and did not fall back to asking.
        EXPECT_EQ(SimMac::prompts() - promptsBefore, prompt ? 2 : 0) << "prompt road: " << prompt;
    }
    if (tweak.sipRequired) {
        // nvram prints the name, a tab and the value. The exact comparison shows that the revert
        // took out "serverperfmode=1" and left the user's arguments in their former order, with no
        // stray blank.
        EXPECT_EQ(CommandRunner::shell(QStringLiteral("nvram boot-args")).output,
                  QStringLiteral("boot-args\t") + otherBootArgs());
    }
}

// gtest allows only letters, digits and underscores in a parameter's name, so "disable-ipv6"
// becomes "disable_ipv6". The names must also be unique: two keys that differ only in "-" against
// "_" would clash.
std::string paramName(const ::testing::TestParamInfo<QString>& info) {
    QString name = info.param;
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    return name.toStdString();
}

// Keeps the catalog's order, which is also the order in which the parameterized tests are
// registered.
QList<QString> allKeys() {
    QList<QString> keys;
    for (const Tweak& t : TweakCatalog::all())
        keys << t.key;
    return keys;
}

// The keys are collected when gtest registers its tests, before any SetUp() has run, so listing
// them must not depend on a prepared Mac. A tweak added to the catalog gets its round trip without
// a change here.
INSTANTIATE_TEST_SUITE_P(EveryTweak, RoundTrip, ::testing::ValuesIn(allKeys()), paramName);

using Catalog = SimMacTest;

// The table above covers every tweak, and nothing else.
TEST_F(Catalog, ExpectationsNameEveryTweak) {
    // Both lists are sorted because QHash gives its keys in no fixed order. They are compared as
    // lists, not sets, so a key that occurs twice in the catalog fails here as well.
    QStringList keys = allKeys();
    QStringList tabled = expectedCalls().keys();
    keys.sort();
    tabled.sort();
    EXPECT_EQ(tabled, keys);
}

// A silent scan of the real catalog on the stock Mac gives the stock table.
TEST_F(Catalog, SilentScanGivesTheStockStates) {
    // Built without a substitute environment, unlike the round trip, which hands probe() its own
    // SIP reading.
    TweakEngine engine;
    ASSERT_TRUE(await(engine.refreshAll(false), 120000));
    const QString profile = SimMac::profile();
    // Mismatches are gathered first and compared once, so a single run names every tweak that is
    // off, each with the state read and the state expected.
    QStringList wrong;
    for (const Tweak& t : TweakCatalog::all()) {
        const TweakState want = stockState(profile, t.key);
        if (engine.stateOf(t.key) != want) {
            wrong << t.key + QStringLiteral(": ") + caseName(engine.stateOf(t.key)) +
                         QStringLiteral(" (stock: ") + caseName(want) + QStringLiteral(")");
        }
    }
    EXPECT_EQ(wrong, QStringList()) << profile.toStdString();
    // Checks the number of states held as well, since the loop above asks only for one key at a
    // time.
    EXPECT_EQ(engine.state().size(), TweakCatalog::all().size());
    // A silent scan must leave no summary behind.
    EXPECT_FALSE(engine.scanSummary().has_value());
}

} // namespace

// A firewall that blocks every incoming connection (State = 2) is on: it reads applied, and the
// tweak's own commands turn it off and plainly on again.
TEST_F(Catalog, FirewallBlockingAllReadsOn) {
    const Tweak* tweak = tweakOf(QStringLiteral("firewall-enable"));
    ASSERT_NE(tweak, nullptr);
    // Bypasses the privilege runner and its prompts, as only the firewall state matters here. The
    // variable is exported, not put before a single command, so it holds for every command of a
    // compound line.
    const auto asRoot = [](const QString& command) {
        return CommandRunner::shell(QStringLiteral("export MACSIM_ROOT=1; ") + command);
    };
    const QString state = QStringLiteral("/usr/libexec/ApplicationFirewall/socketfilterfw --getglobalstate");
    // Blocking everything is set directly with the tool, because the tweak's own commands do not
    // lead to this state.
    ASSERT_EQ(
        asRoot(QStringLiteral("/usr/libexec/ApplicationFirewall/socketfilterfw --setblockall on")).exitCode,
        0);
    EXPECT_EQ(TweakEngine::probe(*tweak, false, &CommandRunner::shell), TweakState::applied);
    // Reverting from the blocking state must switch the firewall off altogether, not merely lift
    // the blocking, which would still read applied.
    ASSERT_EQ(asRoot(tweak->revertCommand).exitCode, 0);
    EXPECT_EQ(TweakEngine::probe(*tweak, false, &CommandRunner::shell), TweakState::notApplied);
    ASSERT_EQ(asRoot(tweak->applyCommand).exitCode, 0);
    EXPECT_EQ(TweakEngine::probe(*tweak, false, &CommandRunner::shell), TweakState::applied);
    // The probe reads applied for State 1 and State 2 alike, so only the tool's own text can show
    // that apply ended in the plain on state and did not bring the blocking back.
    EXPECT_EQ(CommandRunner::shell(state).output, QStringLiteral("Firewall is enabled. (State = 1)"));
}
