/*
 * Holds the fixed data the rest of the tweak code works from: the tweaks with their shell
 * commands, the icon and gain entries that go with them, and the one-shot actions. Each table is a
 * function-local static, built on the first call to its accessor and then handed out by const
 * reference. The tweak key is what joins the tables: Tweak::icon() and Tweak::gains() look their
 * entry up by it and fall back when there is none. Commands are only stored here as text; the
 * privilege in the same record decides which runner they are meant for.
 */
#include "tweaks/TweakCatalog.h"

#include "tweaks/AdBlock.h"

// The tables below hold every text byte for byte; the catalog test compares them with its
// fixture field by field.

const QList<Tweak>& TweakCatalog::all() {
    using C = TweakCategory;
    using P = Privilege;
    using R = Risk;
    using T = TweakTag;
    // Raw strings use the ~ delimiter because commands such as "$(sysctl -n ...)" contain a
    // closing parenthesis followed by a quote, which would end a plain raw string. Designated
    // initializers must follow the member order in Tweak, and an omitted .needs means no special
    // hardware. Status tests and revert values belong together: "tcp-buffers" applies 16777216 and
    // prints ON above 4194304, the very value its revert writes, so after a revert it prints OFF.
    // In "touchbar-disable" and "dictionary-indexing-off", ON means the agent is not listed, that
    // is, the tweak is in force.
    static const QList<Tweak> tweaks =
        {
            // 1
            Tweak{
                .key = QStringLiteral(R"~(timer-coalescing)~"),
                .title = QStringLiteral(R"~(Disable Timer Coalescing)~"),
                .summary = QStringLiteral(
                    R"~(Stops the kernel from batching timers. Lower latency, slightly more wakeups.)~"),
                .category = C::performance,
                .privilege = P::admin,
                .risk = R::moderate,
                .sipRequired = false,
                .applyCommand = QStringLiteral(R"~(sysctl -w kern.timer.coalescing_enabled=0)~"),
                .revertCommand = QStringLiteral(R"~(sysctl -w kern.timer.coalescing_enabled=1)~"),
                .statusCommand = QStringLiteral(R"~(sysctl -n kern.timer.coalescing_enabled)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(0)~"),
                .tags = {T::prioritizePerformance, T::serverWorkload},
                .recommended = false,
                .isBeta = false,
            },
            // 2
            Tweak{
                .key = QStringLiteral(R"~(disable-app-nap)~"),
                .title = QStringLiteral(R"~(Disable App Nap)~"),
                .summary = QStringLiteral(
                    R"~(Keeps background apps running at full speed instead of being throttled.)~"),
                .category = C::performance,
                .privilege = P::user,
                .risk = R::moderate,
                .sipRequired = false,
                .applyCommand = QStringLiteral(R"~(defaults write -g NSAppSleepDisabled -bool YES)~"),
                .revertCommand =
                    QStringLiteral(R"~(defaults delete -g NSAppSleepDisabled 2>/dev/null; true)~"),
                .statusCommand = QStringLiteral(R"~(defaults read -g NSAppSleepDisabled 2>/dev/null)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(1)~"),
                .tags = {T::prioritizePerformance},
                .recommended = false,
                .isBeta = false,
            },
            // 3
            Tweak{
                .key = QStringLiteral(R"~(lowpowermode-off)~"),
                .title = QStringLiteral(R"~(Keep Low Power Mode Off)~"),
                .summary =
                    QStringLiteral(R"~(Guarantees Low Power Mode stays disabled on all power sources.)~"),
                .category = C::power,
                .privilege = P::admin,
                .risk = R::safe,
                .sipRequired = false,
                .applyCommand = QStringLiteral(R"~(pmset -a lowpowermode 0)~"),
                .revertCommand = QStringLiteral(R"~(pmset -a lowpowermode 1)~"),
                .statusCommand = QStringLiteral(R"~(pmset -g | awk '/lowpowermode/{print $2}')~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(0)~"),
                .tags = {T::prioritizePerformance},
                .recommended = true,
                .isBeta = false,
            },
            // 4
            Tweak{
                .key = QStringLiteral(R"~(disable-powernap)~"),
                .title = QStringLiteral(R"~(Disable Power Nap)~"),
                .summary = QStringLiteral(
                    R"~(Stops background wake-ups for mail, backups and updates while asleep.)~"),
                .category = C::power,
                .privilege = P::admin,
                .risk = R::safe,
                .sipRequired = false,
                .applyCommand = QStringLiteral(R"~(pmset -a powernap 0)~"),
                .revertCommand = QStringLiteral(R"~(pmset -a powernap 1)~"),
                .statusCommand = QStringLiteral(R"~(pmset -g | awk '/powernap/{print $2}')~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(0)~"),
                .tags = {T::prioritizeBattery, T::prioritizePerformance},
                .recommended = true,
                .isBeta = false,
            },
            // 5
            Tweak{
                .key = QStringLiteral(R"~(never-sleep-on-power)~"),
                .title = QStringLiteral(R"~(Never Sleep on Power Adapter)~"),
                .summary = QStringLiteral(
                    R"~(Keeps the Mac fully awake and serving when idle on mains. Battery behaviour is untouched.)~"),
                .category = C::power,
                .privilege = P::admin,
                .risk = R::moderate,
                .sipRequired = false,
                .applyCommand = QStringLiteral(R"~(pmset -c sleep 0)~"),
                .revertCommand = QStringLiteral(R"~(pmset -c sleep 1)~"),
                .statusCommand = QStringLiteral(
                    R"~(pmset -g custom | awk '/AC Power/{f=1} f && $1=="sleep" {print $2; exit}')~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(0)~"),
                .tags = {T::prioritizePerformance, T::serverWorkload},
                .recommended = false,
                .isBeta = false,
            },
            // 6
            Tweak{
                .key = QStringLiteral(R"~(never-disksleep-on-power)~"),
                .title = QStringLiteral(R"~(Keep Disks Spun Up on Power)~"),
                .summary = QStringLiteral(
                    R"~(Stops storage idling down on mains, so the first request after a quiet spell isn't slow.)~"),
                .category = C::power,
                .privilege = P::admin,
                .risk = R::safe,
                .sipRequired = false,
                .applyCommand = QStringLiteral(R"~(pmset -c disksleep 0)~"),
                .revertCommand = QStringLiteral(R"~(pmset -c disksleep 10)~"),
                .statusCommand = QStringLiteral(
                    R"~(pmset -g custom | awk '/AC Power/{f=1} f && $1=="disksleep" {print $2; exit}')~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(0)~"),
                .tags = {T::prioritizePerformance, T::serverWorkload},
                .recommended = false,
                .isBeta = false,
            },
            // 7
            Tweak{
                .key = QStringLiteral(R"~(disable-standby-on-power)~"),
                .title = QStringLiteral(R"~(No Deep Standby on Power)~"),
                .summary = QStringLiteral(
                    R"~(Blocks the low-power standby state on mains, so the Mac stays instantly reachable.)~"),
                .category = C::power,
                .privilege = P::admin,
                .risk = R::moderate,
                .sipRequired = false,
                .applyCommand = QStringLiteral(R"~(pmset -c standby 0)~"),
                .revertCommand = QStringLiteral(R"~(pmset -c standby 1)~"),
                .statusCommand = QStringLiteral(
                    R"~(pmset -g custom | awk '/AC Power/{f=1} f && $1=="standby" {print $2; exit}')~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(0)~"),
                .tags = {T::serverWorkload},
                .recommended = false,
                .isBeta = false,
            },
            // 8
            Tweak{
                .key = QStringLiteral(R"~(disable-hibernation-image)~"),
                .title = QStringLiteral(R"~(Skip Hibernation Image)~"),
                .summary = QStringLiteral(
                    R"~(Frees RAM-sized disk space and speeds sleep. You lose safe-sleep on battery loss.)~"),
                .category = C::power,
                .privilege = P::admin,
                .risk = R::advanced,
                .sipRequired = false,
                .applyCommand = QStringLiteral(R"~(pmset -a hibernatemode 0)~"),
                .revertCommand = QStringLiteral(R"~(pmset -a hibernatemode 3)~"),
                .statusCommand = QStringLiteral(R"~(pmset -g | awk '/hibernatemode/{print $2}')~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(0)~"),
                .tags = {T::prioritizePerformance},
                .recommended = false,
                .isBeta = false,
                .needs = Hardware::battery,
            },
            // 9
            Tweak{
                .key = QStringLiteral(R"~(touchbar-disable)~"),
                .title = QStringLiteral(R"~(Disable Touch Bar)~"),
                .summary = QStringLiteral(
                    R"~(Unloads the Touch Bar agent to save a bit of power/CPU on Touch Bar Macs.)~"),
                .category = C::power,
                .privilege = P::user,
                .risk = R::safe,
                .sipRequired = false,
                .applyCommand = QStringLiteral(
                    R"~(launchctl unload -w /System/Library/LaunchAgents/com.apple.touchbar.agent.plist 2>/dev/null || true)~"),
                .revertCommand = QStringLiteral(
                    R"~(launchctl load -w /System/Library/LaunchAgents/com.apple.touchbar.agent.plist 2>/dev/null || true)~"),
                .statusCommand = QStringLiteral(
                    R"~(launchctl list | grep -q com.apple.touchbar.agent && echo OFF || echo ON)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(ON)~"),
                .tags = {T::prioritizeBattery},
                .recommended = false,
                .isBeta = true,
                .needs = Hardware::touchBar,
            },
            // 10
            Tweak{
                .key = QStringLiteral(R"~(notification-center-refresh-off)~"),
                .title = QStringLiteral(R"~(Stop Widget Background Refresh)~"),
                .summary = QStringLiteral(
                    R"~(Stops the Notification Center widget gallery from refreshing widgets in the background.)~"),
                .category = C::power,
                .privilege = P::user,
                .risk = R::moderate,
                .sipRequired = false,
                .applyCommand = QStringLiteral(
                    R"~(defaults write com.apple.notificationcenterui bulletinBoardIsBackgroundRefreshEnabled -bool false; killall NotificationCenter 2>/dev/null; true)~"),
                .revertCommand = QStringLiteral(
                    R"~(defaults delete com.apple.notificationcenterui bulletinBoardIsBackgroundRefreshEnabled 2>/dev/null; killall NotificationCenter 2>/dev/null; true)~"),
                .statusCommand = QStringLiteral(
                    R"~(defaults read com.apple.notificationcenterui bulletinBoardIsBackgroundRefreshEnabled 2>/dev/null)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(0)~"),
                .tags = {T::prioritizeBattery},
                .recommended = false,
                .isBeta = true,
            },
            // 11
            Tweak{
                .key = QStringLiteral(R"~(fast-window-resize)~"),
                .title = QStringLiteral(R"~(Instant Window Resizing)~"),
                .summary = QStringLiteral(R"~(Removes the animation when windows resize.)~"),
                .category = C::snappiness,
                .privilege = P::user,
                .risk = R::safe,
                .sipRequired = false,
                .applyCommand = QStringLiteral(R"~(defaults write -g NSWindowResizeTime -float 0.001)~"),
                .revertCommand =
                    QStringLiteral(R"~(defaults delete -g NSWindowResizeTime 2>/dev/null; true)~"),
                .statusCommand = QStringLiteral(R"~(defaults read -g NSWindowResizeTime 2>/dev/null)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(0.001)~"),
                .tags = {T::snappyUI},
                .recommended = true,
                .isBeta = false,
            },
            // 12
            Tweak{
                .key = QStringLiteral(R"~(disable-window-anim)~"),
                .title = QStringLiteral(R"~(Disable Window Animations)~"),
                .summary = QStringLiteral(R"~(Turns off the open/close zoom on windows and dialogs.)~"),
                .category = C::snappiness,
                .privilege = P::user,
                .risk = R::safe,
                .sipRequired = false,
                .applyCommand =
                    QStringLiteral(R"~(defaults write -g NSAutomaticWindowAnimationsEnabled -bool false)~"),
                .revertCommand = QStringLiteral(
                    R"~(defaults delete -g NSAutomaticWindowAnimationsEnabled 2>/dev/null; true)~"),
                .statusCommand =
                    QStringLiteral(R"~(defaults read -g NSAutomaticWindowAnimationsEnabled 2>/dev/null)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(0)~"),
                .tags = {T::snappyUI},
                .recommended = true,
                .isBeta = false,
            },
            // 13
            Tweak{
                .key = QStringLiteral(R"~(instant-dock)~"),
                .title = QStringLiteral(R"~(Instant Dock Auto-Hide)~"),
                .summary = QStringLiteral(R"~(Removes the delay before the Dock slides in and out.)~"),
                .category = C::snappiness,
                .privilege = P::user,
                .risk = R::safe,
                .sipRequired = false,
                .applyCommand = QStringLiteral(
                    R"~(defaults write com.apple.dock autohide-delay -float 0 && defaults write com.apple.dock autohide-time-modifier -float 0.15 && killall Dock)~"),
                .revertCommand = QStringLiteral(
                    R"~(defaults delete com.apple.dock autohide-delay 2>/dev/null; defaults delete com.apple.dock autohide-time-modifier 2>/dev/null; killall Dock; true)~"),
                .statusCommand =
                    QStringLiteral(R"~(defaults read com.apple.dock autohide-delay 2>/dev/null)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(0)~"),
                .tags = {T::snappyUI},
                .recommended = true,
                .isBeta = false,
            },
            // 14
            Tweak{
                .key = QStringLiteral(R"~(fast-key-repeat)~"),
                .title = QStringLiteral(R"~(Turbo Key Repeat)~"),
                .summary =
                    QStringLiteral(R"~(Fastest key repeat and shortest delay. Re-login to fully apply.)~"),
                .category = C::snappiness,
                .privilege = P::user,
                .risk = R::safe,
                .sipRequired = false,
                .applyCommand = QStringLiteral(
                    R"~(defaults write -g KeyRepeat -int 2 && defaults write -g InitialKeyRepeat -int 15)~"),
                .revertCommand = QStringLiteral(
                    R"~(defaults delete -g KeyRepeat 2>/dev/null; defaults delete -g InitialKeyRepeat 2>/dev/null; true)~"),
                .statusCommand = QStringLiteral(
                    R"~(test "$(defaults read -g KeyRepeat 2>/dev/null)" = 2 && echo APPLIED)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(APPLIED)~"),
                .tags = {T::snappyUI},
                .recommended = false,
                .isBeta = false,
            },
            // 15
            Tweak{
                .key = QStringLiteral(R"~(no-voiceover-hotkey)~"),
                .title = QStringLiteral(R"~(Stop Accidental VoiceOver)~"),
                .summary = QStringLiteral(
                    R"~(Disables the ⌘F5 shortcut that pops up "Do you want to turn on VoiceOver?". VoiceOver itself is untouched — you can still enable it in System Settings.)~"),
                .category = C::snappiness,
                .privilege = P::user,
                .risk = R::safe,
                .sipRequired = false,
                .applyCommand = QStringLiteral(
                    R"~(defaults write com.apple.symbolichotkeys AppleSymbolicHotKeys -dict-add 59 '<dict><key>enabled</key><false/><key>value</key><dict><key>parameters</key><array><integer>65535</integer><integer>96</integer><integer>1048576</integer></array><key>type</key><string>standard</string></dict></dict>' && /System/Library/PrivateFrameworks/SystemAdministration.framework/Resources/activateSettings -u)~"),
                .revertCommand = QStringLiteral(
                    R"~(defaults write com.apple.symbolichotkeys AppleSymbolicHotKeys -dict-add 59 '<dict><key>enabled</key><true/><key>value</key><dict><key>parameters</key><array><integer>65535</integer><integer>96</integer><integer>1048576</integer></array><key>type</key><string>standard</string></dict></dict>' && /System/Library/PrivateFrameworks/SystemAdministration.framework/Resources/activateSettings -u)~"),
                .statusCommand = QStringLiteral(
                    R"~(defaults read com.apple.symbolichotkeys AppleSymbolicHotKeys 2>/dev/null | awk '/ 59 =/,/};/' | grep -q 'enabled = 0' && echo APPLIED)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(APPLIED)~"),
                .tags = {T::snappyUI},
                .recommended = false,
                .isBeta = false,
            },
            // 16
            Tweak{
                .key = QStringLiteral(R"~(crashreporter-silent)~"),
                .title = QStringLiteral(R"~(Silence Crash Reporter)~"),
                .summary = QStringLiteral(R"~(Stops the 'application quit unexpectedly' dialogs.)~"),
                .category = C::privacy,
                .privilege = P::user,
                .risk = R::safe,
                .sipRequired = false,
                .applyCommand = QStringLiteral(R"~(defaults write com.apple.CrashReporter DialogType none)~"),
                .revertCommand = QStringLiteral(
                    R"~(defaults delete com.apple.CrashReporter DialogType 2>/dev/null; true)~"),
                .statusCommand =
                    QStringLiteral(R"~(defaults read com.apple.CrashReporter DialogType 2>/dev/null)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(none)~"),
                .tags = {T::privacyFocused},
                .recommended = true,
                .isBeta = false,
            },
            // 17
            Tweak{
                .key = QStringLiteral(R"~(disable-analyticsd)~"),
                .title = QStringLiteral(R"~(Disable Diagnostics & Analytics)~"),
                .summary = QStringLiteral(
                    R"~(Turns off "Share Mac Analytics" and "Share With App Developers" — the same switch as System Settings › Privacy & Security › Analytics & Improvements.)~"),
                .category = C::privacy,
                .privilege = P::admin,
                .risk = R::moderate,
                .sipRequired = false,
                .applyCommand = QStringLiteral(
                    R"~(defaults write /Library/Preferences/com.apple.SubmitDiagInfo AutoSubmit -bool false; defaults write /Library/Preferences/com.apple.SubmitDiagInfo ThirdPartyDataSubmit -bool false)~"),
                .revertCommand = QStringLiteral(
                    R"~(defaults write /Library/Preferences/com.apple.SubmitDiagInfo AutoSubmit -bool true; defaults write /Library/Preferences/com.apple.SubmitDiagInfo ThirdPartyDataSubmit -bool true)~"),
                .statusCommand = QStringLiteral(
                    R"~(defaults read /Library/Preferences/com.apple.SubmitDiagInfo AutoSubmit 2>/dev/null)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(0)~"),
                .tags = {T::privacyFocused},
                .recommended = false,
                .isBeta = false,
            },
            // 18
            Tweak{
                .key = QStringLiteral(R"~(disable-personalized-ads)~"),
                .title = QStringLiteral(R"~(Disable Personalized Ads)~"),
                .summary = QStringLiteral(
                    R"~(Stops Apple Advertising from using your data to target ads. Works with SIP on.)~"),
                .category = C::privacy,
                .privilege = P::user,
                .risk = R::safe,
                .sipRequired = false,
                .applyCommand = QStringLiteral(
                    R"~(defaults write com.apple.AdLib allowApplePersonalizedAdvertising -bool false)~"),
                .revertCommand = QStringLiteral(
                    R"~(defaults write com.apple.AdLib allowApplePersonalizedAdvertising -bool true)~"),
                .statusCommand = QStringLiteral(
                    R"~(defaults read com.apple.AdLib allowApplePersonalizedAdvertising 2>/dev/null)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(0)~"),
                .tags = {T::privacyFocused},
                .recommended = true,
                .isBeta = false,
            },
            // 19
            Tweak{
                .key = QStringLiteral(R"~(chromium-telemetry-off)~"),
                .title = QStringLiteral(R"~(Harden Chromium & Chrome Telemetry)~"),
                .summary =
                    QStringLiteral(R"~(Sets managed-policy flags across Chromium/Chrome/Brave/Edge to stop usage stats, crash reports, URL data collection, search-keystroke and spell-check phone-home. Core Safe Browsing stays on; browsers show a 'managed' note. Takes effect on browser restart.)~"),
                .category = C::privacy,
                .privilege = P::user,
                .risk = R::safe,
                .sipRequired = false,
                .applyCommand = QStringLiteral(
                    R"~(for d in org.chromium.Chromium com.google.Chrome com.brave.Browser com.microsoft.Edge; do defaults write "$d" MetricsReportingEnabled -bool false; defaults write "$d" UrlKeyedAnonymizedDataCollectionEnabled -bool false; defaults write "$d" SafeBrowsingExtendedReportingEnabled -bool false; defaults write "$d" SearchSuggestEnabled -bool false; defaults write "$d" SpellCheckServiceEnabled -bool false; done; true)~"),
                .revertCommand = QStringLiteral(
                    R"~(for d in org.chromium.Chromium com.google.Chrome com.brave.Browser com.microsoft.Edge; do for k in MetricsReportingEnabled UrlKeyedAnonymizedDataCollectionEnabled SafeBrowsingExtendedReportingEnabled SearchSuggestEnabled SpellCheckServiceEnabled; do defaults delete "$d" "$k" 2>/dev/null; done; done; true)~"),
                .statusCommand = QStringLiteral(
                    R"~(for d in org.chromium.Chromium com.google.Chrome com.brave.Browser com.microsoft.Edge; do defaults read "$d" MetricsReportingEnabled 2>/dev/null; done)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(0)~"),
                .tags = {T::privacyFocused},
                .recommended = false,
                .isBeta = false,
            },
            // 20
            Tweak{
                .key = QStringLiteral(R"~(firefox-telemetry-off)~"),
                .title = QStringLiteral(R"~(Disable Firefox Telemetry)~"),
                .summary = QStringLiteral(
                    R"~(Writes a managed user.js into every Firefox profile to turn off telemetry, health-report upload, Shield studies, ping-centre and new-tab data collection. No admin, survives updates, and replaces any existing user.js. Takes effect on Firefox restart.)~"),
                .category = C::privacy,
                .privilege = P::user,
                .risk = R::moderate,
                .sipRequired = false,
                .applyCommand = QStringLiteral(
                    R"~(for p in "$HOME/Library/Application Support/Firefox/Profiles/"*/; do [ -d "$p" ] || continue; /usr/bin/printf '%s\n' '// zenlar privacy — Firefox telemetry off' 'user_pref("toolkit.telemetry.enabled", false);' 'user_pref("toolkit.telemetry.unified", false);' 'user_pref("toolkit.telemetry.archive.enabled", false);' 'user_pref("datareporting.healthreport.uploadEnabled", false);' 'user_pref("datareporting.policy.dataSubmissionEnabled", false);' 'user_pref("app.shield.optoutstudies.enabled", false);' 'user_pref("browser.ping-centre.telemetry", false);' 'user_pref("browser.newtabpage.activity-stream.feeds.telemetry", false);' 'user_pref("browser.newtabpage.activity-stream.telemetry", false);' 'user_pref("browser.discovery.enabled", false);' > "$p/user.js"; done; true)~"),
                .revertCommand = QStringLiteral(
                    R"~(for p in "$HOME/Library/Application Support/Firefox/Profiles/"*/; do f="$p/user.js"; if [ -f "$f" ] && /usr/bin/grep -qE 'zenlar privacy|Corvanel privacy' "$f"; then /bin/rm -f "$f"; fi; done; true)~"),
                .statusCommand = QStringLiteral(
                    R"~(/bin/cat "$HOME/Library/Application Support/Firefox/Profiles/"*/user.js 2>/dev/null | /usr/bin/grep -qE 'zenlar privacy|Corvanel privacy' && echo APPLIED)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(APPLIED)~"),
                .tags = {T::privacyFocused},
                .recommended = false,
                .isBeta = false,
            },
            // 21
            Tweak{
                .key = QStringLiteral(R"~(disable-mediaanalysisd)~"),
                .title = QStringLiteral(R"~(Disable Media Analysis)~"),
                .summary =
                    QStringLiteral(R"~(Stops background scanning of photos/videos for objects and scenes.)~"),
                .category = C::services,
                .privilege = P::user,
                .risk = R::moderate,
                .sipRequired = false,
                .applyCommand = QStringLiteral(
                    R"~(launchctl disable gui/$(id -u)/com.apple.mediaanalysisd; launchctl bootout gui/$(id -u)/com.apple.mediaanalysisd 2>/dev/null; true)~"),
                .revertCommand =
                    QStringLiteral(R"~(launchctl enable gui/$(id -u)/com.apple.mediaanalysisd)~"),
                .statusCommand = QStringLiteral(
                    R"~(launchctl print-disabled gui/$(id -u) 2>/dev/null | grep mediaanalysisd)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(disabled)~"),
                .tags = {T::usesAI, T::usesPhotos},
                .recommended = true,
                .isBeta = false,
            },
            // 22
            Tweak{
                .key = QStringLiteral(R"~(disable-photoanalysisd)~"),
                .title = QStringLiteral(R"~(Disable Photo Analysis)~"),
                .summary = QStringLiteral(R"~(Stops face recognition and Memories generation in Photos.)~"),
                .category = C::services,
                .privilege = P::user,
                .risk = R::moderate,
                .sipRequired = false,
                .applyCommand = QStringLiteral(
                    R"~(launchctl disable gui/$(id -u)/com.apple.photoanalysisd; launchctl bootout gui/$(id -u)/com.apple.photoanalysisd 2>/dev/null; true)~"),
                .revertCommand =
                    QStringLiteral(R"~(launchctl enable gui/$(id -u)/com.apple.photoanalysisd)~"),
                .statusCommand = QStringLiteral(
                    R"~(launchctl print-disabled gui/$(id -u) 2>/dev/null | grep photoanalysisd)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(disabled)~"),
                .tags = {T::usesPhotos},
                .recommended = true,
                .isBeta = false,
            },
            // 23
            Tweak{
                .key = QStringLiteral(R"~(disable-spotlight)~"),
                .title = QStringLiteral(R"~(Disable Spotlight Indexing)~"),
                .summary = QStringLiteral(
                    R"~(Turns off filesystem indexing on all volumes. Search still opens apps.)~"),
                .category = C::services,
                .privilege = P::admin,
                .risk = R::advanced,
                .sipRequired = false,
                .applyCommand = QStringLiteral(R"~(mdutil -a -i off)~"),
                .revertCommand = QStringLiteral(R"~(mdutil -a -i on)~"),
                .statusCommand = QStringLiteral(R"~(mdutil -s /)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(disabled)~"),
                .tags = {T::usesSpotlight},
                .recommended = false,
                .isBeta = false,
            },
            // 24
            Tweak{
                .key = QStringLiteral(R"~(dictionary-indexing-off)~"),
                .title = QStringLiteral(R"~(Disable Dictionary Background Indexing)~"),
                .summary = QStringLiteral(R"~(Unloads the Dictionary/Lookup background indexing agent.)~"),
                .category = C::services,
                .privilege = P::user,
                .risk = R::moderate,
                .sipRequired = false,
                .applyCommand = QStringLiteral(
                    R"~(launchctl unload -w /System/Library/LaunchAgents/com.apple.dictionaryd.plist 2>/dev/null || true)~"),
                .revertCommand = QStringLiteral(
                    R"~(launchctl load -w /System/Library/LaunchAgents/com.apple.dictionaryd.plist 2>/dev/null || true)~"),
                .statusCommand = QStringLiteral(
                    R"~(launchctl list | grep -q com.apple.dictionaryd && echo OFF || echo ON)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(ON)~"),
                .tags = {T::prioritizeBattery},
                .recommended = false,
                .isBeta = true,
            },
            // 25
            Tweak{
                .key = QStringLiteral(R"~(mdns-no-advertise)~"),
                .title = QStringLiteral(R"~(Stop Bonjour Advertising)~"),
                .summary = QStringLiteral(
                    R"~(Stops broadcasting services over Bonjour. AirDrop keeps working over AWDL.)~"),
                .category = C::security,
                .privilege = P::admin,
                .risk = R::moderate,
                .sipRequired = false,
                .applyCommand = QStringLiteral(
                    R"~(defaults write /Library/Preferences/com.apple.mDNSResponder.plist NoMulticastAdvertisements -bool true; killall -HUP mDNSResponder 2>/dev/null; true)~"),
                .revertCommand = QStringLiteral(
                    R"~(defaults delete /Library/Preferences/com.apple.mDNSResponder.plist NoMulticastAdvertisements 2>/dev/null; killall -HUP mDNSResponder 2>/dev/null; true)~"),
                .statusCommand = QStringLiteral(
                    R"~(defaults read /Library/Preferences/com.apple.mDNSResponder.plist NoMulticastAdvertisements 2>/dev/null)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(1)~"),
                .tags = {T::usesAirDropAirPlay, T::privacyFocused},
                .recommended = false,
                .isBeta = false,
            },
            // 26
            Tweak{
                .key = QStringLiteral(R"~(tcp-buffers)~"),
                .title = QStringLiteral(R"~(Enlarge TCP Buffers)~"),
                .summary = QStringLiteral(
                    R"~(Raises max TCP send/receive buffers to 16 MB for higher throughput on busy local servers. Resets on reboot.)~"),
                .category = C::security,
                .privilege = P::admin,
                .risk = R::moderate,
                .sipRequired = false,
                .applyCommand = QStringLiteral(
                    R"~(sysctl -w net.inet.tcp.autorcvbufmax=16777216 net.inet.tcp.autosndbufmax=16777216)~"),
                .revertCommand = QStringLiteral(
                    R"~(sysctl -w net.inet.tcp.autorcvbufmax=4194304 net.inet.tcp.autosndbufmax=4194304)~"),
                .statusCommand = QStringLiteral(
                    R"~([ "$(sysctl -n net.inet.tcp.autorcvbufmax)" -gt 4194304 ] && echo ON || echo OFF)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(ON)~"),
                .tags = {T::prioritizePerformance, T::serverWorkload, T::lowLatency},
                .recommended = false,
                .isBeta = false,
            },
            // 27
            Tweak{
                .key = QStringLiteral(R"~(socket-backlog)~"),
                .title = QStringLiteral(R"~(Raise Socket Backlog)~"),
                .summary = QStringLiteral(
                    R"~(Raises the max pending-connection queue (somaxconn) from 128 to 1024 so servers accept bursts of connections. Resets on reboot.)~"),
                .category = C::security,
                .privilege = P::admin,
                .risk = R::moderate,
                .sipRequired = false,
                .applyCommand = QStringLiteral(R"~(sysctl -w kern.ipc.somaxconn=1024)~"),
                .revertCommand = QStringLiteral(R"~(sysctl -w kern.ipc.somaxconn=128)~"),
                .statusCommand = QStringLiteral(
                    R"~([ "$(sysctl -n kern.ipc.somaxconn)" -gt 128 ] && echo ON || echo OFF)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(ON)~"),
                .tags = {T::prioritizePerformance, T::serverWorkload, T::lowLatency},
                .recommended = false,
                .isBeta = false,
            },
            // 28
            Tweak{
                .key = QStringLiteral(R"~(firewall-enable)~"),
                .title = QStringLiteral(R"~(Enable Application Firewall)~"),
                .summary = QStringLiteral(
                    R"~(Turns on the built-in application firewall to block unsolicited incoming connections.)~"),
                .category = C::security,
                .privilege = P::admin,
                .risk = R::safe,
                .sipRequired = false,
                .applyCommand = QStringLiteral(
                    R"~(/usr/libexec/ApplicationFirewall/socketfilterfw --setglobalstate on)~"),
                .revertCommand = QStringLiteral(
                    R"~(/usr/libexec/ApplicationFirewall/socketfilterfw --setglobalstate off)~"),
                .statusCommand = QStringLiteral(
                    R"~(/usr/libexec/ApplicationFirewall/socketfilterfw --getglobalstate 2>/dev/null | grep -qE 'State = [12]' && echo ON || echo OFF)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(ON)~"),
                .tags = {T::privacyFocused, T::security},
                .recommended = true,
                .isBeta = false,
            },
            // 29
            Tweak{
                .key = QStringLiteral(R"~(firewall-stealth)~"),
                .title = QStringLiteral(R"~(Enable Stealth Mode)~"),
                .summary = QStringLiteral(
                    R"~(Your Mac stops replying to pings/probes on closed ports. Needs the firewall on.)~"),
                .category = C::security,
                .privilege = P::admin,
                .risk = R::safe,
                .sipRequired = false,
                .applyCommand = QStringLiteral(
                    R"~(/usr/libexec/ApplicationFirewall/socketfilterfw --setstealthmode on)~"),
                .revertCommand = QStringLiteral(
                    R"~(/usr/libexec/ApplicationFirewall/socketfilterfw --setstealthmode off)~"),
                .statusCommand = QStringLiteral(
                    R"~(/usr/libexec/ApplicationFirewall/socketfilterfw --getstealthmode 2>/dev/null | grep -qiE 'on|enabled' && echo ON || echo OFF)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(ON)~"),
                .tags = {T::privacyFocused, T::security},
                .recommended = false,
                .isBeta = false,
            },
            // 30
            Tweak{
                .key = QStringLiteral(R"~(firewall-block-signed)~"),
                .title = QStringLiteral(R"~(Block Auto-Allow Signed Apps)~"),
                .summary = QStringLiteral(
                    R"~(Even signed apps must be approved for incoming connections. You'll get more firewall prompts.)~"),
                .category = C::security,
                .privilege = P::admin,
                .risk = R::moderate,
                .sipRequired = false,
                .applyCommand = QStringLiteral(
                    R"~(/usr/libexec/ApplicationFirewall/socketfilterfw --setallowsigned off --setallowsignedapp off)~"),
                .revertCommand = QStringLiteral(
                    R"~(/usr/libexec/ApplicationFirewall/socketfilterfw --setallowsigned on --setallowsignedapp on)~"),
                .statusCommand = QStringLiteral(
                    R"~(/usr/libexec/ApplicationFirewall/socketfilterfw --getallowsigned 2>/dev/null | grep -qi disabled && echo ON || echo OFF)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(ON)~"),
                .tags = {T::security},
                .recommended = false,
                .isBeta = false,
            },
            // 31
            Tweak{
                .key = QStringLiteral(R"~(dns-privacy)~"),
                .title = QStringLiteral(R"~(Use Privacy DNS (Cloudflare))~"),
                .summary = QStringLiteral(
                    R"~(Routes DNS for every network service to Cloudflare's 1.1.1.1/1.0.0.1 privacy resolver. This is plaintext DNS — macOS has no built-in command to enable encrypted DNS-over-HTTPS (that needs a configuration profile). Reverts to your DHCP-provided DNS.)~"),
                .category = C::security,
                .privilege = P::admin,
                .risk = R::moderate,
                .sipRequired = false,
                .applyCommand = QStringLiteral(
                    R"~(networksetup -listallnetworkservices | tail -n +2 | sed 's/^\* //' | while IFS= read -r s; do networksetup -setdnsservers "$s" 1.1.1.1 1.0.0.1; done; true)~"),
                .revertCommand = QStringLiteral(
                    R"~(networksetup -listallnetworkservices | tail -n +2 | sed 's/^\* //' | while IFS= read -r s; do networksetup -setdnsservers "$s" Empty; done; true)~"),
                .statusCommand = QStringLiteral(
                    R"~(networksetup -listallnetworkservices | tail -n +2 | sed 's/^\* //' | while IFS= read -r s; do networksetup -getdnsservers "$s"; done | grep -q 1.1.1.1 && echo ON || echo OFF)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(ON)~"),
                .tags = {T::privacyFocused, T::security},
                .recommended = false,
                .isBeta = false,
            },
            // 32
            Tweak{
                .key = QStringLiteral(R"~(hosts-adblock)~"),
                .title = QStringLiteral(R"~(Block Ads & Trackers (hosts file))~"),
                .summary = QStringLiteral(
                    R"~(Downloads a curated ad/tracker/malware domain list and routes those domains to 0.0.0.0 in /etc/hosts, so ads never load — system-wide, across every browser and app. Speeds up pages by skipping ad requests. The list auto-refreshes weekly in the background. Your existing /etc/hosts entries are preserved; only a clearly-marked zenlar block is added or removed. Needs a network connection to apply.)~"),
                .category = C::security,
                .privilege = P::admin,
                .risk = R::moderate,
                .sipRequired = false,
                .applyCommand = AdBlock::rebuildCommand(),
                .revertCommand = AdBlock::removeCommand(),
                .statusCommand = AdBlock::statusCommand(),
                .appliedWhenOutputContains = QStringLiteral(R"~(ON)~"),
                .tags = {T::privacyFocused, T::security},
                .recommended = false,
                .isBeta = false,
            },
            // 33
            Tweak{
                .key = QStringLiteral(R"~(disable-ipv6)~"),
                .title = QStringLiteral(R"~(Disable IPv6)~"),
                .summary = QStringLiteral(
                    R"~(Turns off IPv6 on all network services. Advanced — can break IPv6-only networks; leave off unless you know you want it.)~"),
                .category = C::security,
                .privilege = P::admin,
                .risk = R::advanced,
                .sipRequired = false,
                .applyCommand = QStringLiteral(
                    R"~(networksetup -listallnetworkservices | tail -n +2 | sed 's/^\* //' | while IFS= read -r s; do networksetup -setv6off "$s"; done; true)~"),
                .revertCommand = QStringLiteral(
                    R"~(networksetup -listallnetworkservices | tail -n +2 | sed 's/^\* //' | while IFS= read -r s; do networksetup -setv6automatic "$s"; done; true)~"),
                .statusCommand = QStringLiteral(
                    R"~(networksetup -listallnetworkservices | tail -n +2 | sed 's/^\* //' | while IFS= read -r s; do networksetup -getinfo "$s"; done | grep -q 'IPv6: Off' && echo ON || echo OFF)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(ON)~"),
                .tags = {T::security},
                .recommended = false,
                .isBeta = false,
            },
            // 34
            Tweak{
                .key = QStringLiteral(R"~(tcp-window-scaling)~"),
                .title = QStringLiteral(R"~(Enable TCP Window Scaling)~"),
                .summary = QStringLiteral(
                    R"~(Raises the TCP window scaling factor to 8 for better throughput on high-latency/high-bandwidth links. Resets on reboot.)~"),
                .category = C::security,
                .privilege = P::admin,
                .risk = R::moderate,
                .sipRequired = false,
                .applyCommand = QStringLiteral(R"~(sysctl -w net.inet.tcp.win_scale_factor=8)~"),
                .revertCommand = QStringLiteral(R"~(sysctl -w net.inet.tcp.win_scale_factor=3)~"),
                .statusCommand = QStringLiteral(
                    R"~([ "$(sysctl -n net.inet.tcp.win_scale_factor)" -gt 3 ] && echo ON || echo OFF)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(ON)~"),
                .tags = {T::serverWorkload, T::lowLatency},
                .recommended = false,
                .isBeta = false,
            },
            // 35
            Tweak{
                .key = QStringLiteral(R"~(max-file-descriptors)~"),
                .title = QStringLiteral(R"~(Raise Max File Descriptors)~"),
                .summary = QStringLiteral(
                    R"~(Allows far more concurrent open files/sockets for servers and heavy dev workloads. Resets on reboot.)~"),
                .category = C::security,
                .privilege = P::admin,
                .risk = R::moderate,
                .sipRequired = false,
                .applyCommand =
                    QStringLiteral(R"~(sysctl -w kern.maxfiles=524288 kern.maxfilesperproc=262144)~"),
                .revertCommand =
                    QStringLiteral(R"~(sysctl -w kern.maxfiles=122880 kern.maxfilesperproc=61440)~"),
                .statusCommand = QStringLiteral(
                    R"~([ "$(sysctl -n kern.maxfilesperproc)" -gt 61440 ] && echo ON || echo OFF)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(ON)~"),
                .tags = {T::serverWorkload},
                .recommended = false,
                .isBeta = false,
            },
            // 36
            Tweak{
                .key = QStringLiteral(R"~(disable-siri-daemon)~"),
                .title = QStringLiteral(R"~(Disable Siri Assistant)~"),
                .summary =
                    QStringLiteral(R"~(Boots out the Siri assistant agent and hides its menu bar item.)~"),
                .category = C::ai,
                .privilege = P::user,
                .risk = R::moderate,
                .sipRequired = false,
                .applyCommand = QStringLiteral(
                    R"~(defaults write com.apple.Siri StatusMenuVisible -bool false; launchctl disable gui/$(id -u)/com.apple.assistantd; launchctl bootout gui/$(id -u)/com.apple.assistantd 2>/dev/null; true)~"),
                .revertCommand = QStringLiteral(
                    R"~(defaults delete com.apple.Siri StatusMenuVisible 2>/dev/null; launchctl enable gui/$(id -u)/com.apple.assistantd; true)~"),
                .statusCommand = QStringLiteral(
                    R"~(launchctl print-disabled gui/$(id -u) 2>/dev/null | grep assistantd)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(disabled)~"),
                .tags = {T::usesAI},
                .recommended = false,
                .isBeta = false,
            },
            // 37
            Tweak{
                .key = QStringLiteral(R"~(disable-duetexpertd)~"),
                .title = QStringLiteral(R"~(Disable Proactive Intelligence)~"),
                .summary = QStringLiteral(
                    R"~(Stops duetexpertd — the on-device daemon behind Siri Suggestions and predicted actions.)~"),
                .category = C::ai,
                .privilege = P::user,
                .risk = R::moderate,
                .sipRequired = false,
                .applyCommand = QStringLiteral(
                    R"~(launchctl disable gui/$(id -u)/com.apple.duetexpertd; launchctl bootout gui/$(id -u)/com.apple.duetexpertd 2>/dev/null; true)~"),
                .revertCommand =
                    QStringLiteral(R"~(launchctl enable gui/$(id -u)/com.apple.duetexpertd; true)~"),
                .statusCommand = QStringLiteral(
                    R"~(launchctl print-disabled gui/$(id -u) 2>/dev/null | grep duetexpertd)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(disabled)~"),
                .tags = {T::usesAI, T::privacyFocused},
                .recommended = false,
                .isBeta = false,
            },
            // 38
            Tweak{
                .key = QStringLiteral(R"~(disable-lookup-suggestions)~"),
                .title = QStringLiteral(R"~(Disable Siri Suggestions in Lookup)~"),
                .summary = QStringLiteral(R"~(Stops sending lookup queries for Siri-powered suggestions.)~"),
                .category = C::ai,
                .privilege = P::user,
                .risk = R::safe,
                .sipRequired = false,
                .applyCommand = QStringLiteral(
                    R"~(defaults write com.apple.lookup.shared LookupSuggestionsDisabled -bool true)~"),
                .revertCommand = QStringLiteral(
                    R"~(defaults delete com.apple.lookup.shared LookupSuggestionsDisabled 2>/dev/null; true)~"),
                .statusCommand = QStringLiteral(
                    R"~(defaults read com.apple.lookup.shared LookupSuggestionsDisabled 2>/dev/null)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(1)~"),
                .tags = {T::usesAI, T::privacyFocused},
                .recommended = true,
                .isBeta = false,
            },
            // 39
            Tweak{
                .key = QStringLiteral(R"~(ollama-tuning)~"),
                .title = QStringLiteral(R"~(Tune Ollama for GPU & Keep-Alive)~"),
                .summary = QStringLiteral(
                    R"~(Sets OLLAMA_NUM_GPU and OLLAMA_KEEP_ALIVE so local LLM workloads use more GPU layers and keep models loaded longer.)~"),
                .category = C::ai,
                .privilege = P::user,
                .risk = R::safe,
                .sipRequired = false,
                .applyCommand = QStringLiteral(
                    R"~(launchctl setenv OLLAMA_NUM_GPU 999 && launchctl setenv OLLAMA_KEEP_ALIVE 30m)~"),
                .revertCommand = QStringLiteral(
                    R"~(launchctl unsetenv OLLAMA_NUM_GPU && launchctl unsetenv OLLAMA_KEEP_ALIVE)~"),
                .statusCommand = QStringLiteral(
                    R"~(launchctl getenv OLLAMA_KEEP_ALIVE 2>/dev/null | grep -q 30m && echo ON || echo OFF)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(ON)~"),
                .tags = {T::usesAI, T::serverWorkload},
                .recommended = false,
                .isBeta = true,
            },
            // 40
            Tweak{
                .key = QStringLiteral(R"~(raise-gpu-vram)~"),
                .title = QStringLiteral(R"~(Raise GPU Memory Limit)~"),
                .summary = QStringLiteral(
                    R"~(Lets the GPU use up to ~75% of RAM (great for local ML/graphics). Resets on reboot.)~"),
                .category = C::performance,
                .privilege = P::admin,
                .risk = R::advanced,
                .sipRequired = false,
                .applyCommand = QStringLiteral(
                    R"~(sysctl -w iogpu.wired_limit_mb=$(( $(sysctl -n hw.memsize)/1024/1024*3/4 )))~"),
                .revertCommand = QStringLiteral(R"~(sysctl -w iogpu.wired_limit_mb=0)~"),
                .statusCommand = QStringLiteral(
                    R"~([ "$(sysctl -n iogpu.wired_limit_mb)" -gt 0 ] && echo RAISED || echo DEFAULT)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(RAISED)~"),
                .tags = {T::prioritizePerformance},
                .recommended = false,
                .isBeta = false,
            },
            // 41
            Tweak{
                .key = QStringLiteral(R"~(disable-lowpri-throttle)~"),
                .title = QStringLiteral(R"~(Unthrottle Background I/O)~"),
                .summary = QStringLiteral(
                    R"~(Stops the kernel from throttling low-priority disk work, so background tasks finish faster.)~"),
                .category = C::performance,
                .privilege = P::admin,
                .risk = R::moderate,
                .sipRequired = false,
                .applyCommand = QStringLiteral(R"~(sysctl -w debug.lowpri_throttle_enabled=0)~"),
                .revertCommand = QStringLiteral(R"~(sysctl -w debug.lowpri_throttle_enabled=1)~"),
                .statusCommand = QStringLiteral(R"~(sysctl -n debug.lowpri_throttle_enabled)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(0)~"),
                .tags = {T::prioritizePerformance, T::serverWorkload, T::needsActiveCooling},
                .recommended = false,
                .isBeta = false,
            },
            // 42
            Tweak{
                .key = QStringLiteral(R"~(serverperfmode)~"),
                .title = QStringLiteral(R"~(Server Performance Mode)~"),
                .summary = QStringLiteral(
                    R"~(Biases the scheduler and memory for sustained throughput. Needs SIP off + reboot; preserves other boot-args.)~"),
                .category = C::performance,
                .privilege = P::admin,
                .risk = R::advanced,
                .sipRequired = true,
                .applyCommand = QStringLiteral(
                    R"~(nvram boot-args="serverperfmode=1 $(nvram boot-args 2>/dev/null | cut -f2-)")~"),
                .revertCommand = QStringLiteral(
                    R"~(b=$(nvram boot-args 2>/dev/null | cut -f2- | awk '{for(i=1;i<=NF;i++) if($i!="serverperfmode=1") o=o (o==""?"":" ") $i} END{print o}'); if [ -n "$b" ]; then nvram boot-args="$b"; else nvram -d boot-args; fi)~"),
                .statusCommand = QStringLiteral(
                    R"~(nvram boot-args 2>/dev/null | grep -q serverperfmode && echo ON || echo OFF)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(ON)~"),
                .tags = {T::prioritizePerformance, T::serverWorkload, T::needsActiveCooling},
                .recommended = false,
                .isBeta = false,
            },
            // 43
            Tweak{
                .key = QStringLiteral(R"~(reduce-transparency)~"),
                .title = QStringLiteral(R"~(Reduce Transparency)~"),
                .summary = QStringLiteral(
                    R"~(Cuts WindowServer GPU and RAM use by removing translucency and blur.)~"),
                .category = C::snappiness,
                .privilege = P::user,
                .risk = R::safe,
                .sipRequired = false,
                .applyCommand = QStringLiteral(
                    R"~(defaults write com.apple.universalaccess reduceTransparency -bool true)~"),
                .revertCommand = QStringLiteral(
                    R"~(defaults delete com.apple.universalaccess reduceTransparency 2>/dev/null; true)~"),
                .statusCommand = QStringLiteral(
                    R"~(defaults read com.apple.universalaccess reduceTransparency 2>/dev/null)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(1)~"),
                .tags = {T::prioritizePerformance, T::snappyUI},
                .recommended = true,
                .isBeta = false,
            },
            // 44
            Tweak{
                .key = QStringLiteral(R"~(reduce-motion)~"),
                .title = QStringLiteral(R"~(Reduce Motion)~"),
                .summary = QStringLiteral(
                    R"~(Replaces Spaces/app-switch animations with quick fades. Snappier, less GPU work.)~"),
                .category = C::snappiness,
                .privilege = P::user,
                .risk = R::safe,
                .sipRequired = false,
                .applyCommand =
                    QStringLiteral(R"~(defaults write com.apple.universalaccess reduceMotion -bool true)~"),
                .revertCommand = QStringLiteral(
                    R"~(defaults delete com.apple.universalaccess reduceMotion 2>/dev/null; true)~"),
                .statusCommand =
                    QStringLiteral(R"~(defaults read com.apple.universalaccess reduceMotion 2>/dev/null)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(1)~"),
                .tags = {T::snappyUI},
                .recommended = false,
                .isBeta = false,
            },
            // 45
            Tweak{
                .key = QStringLiteral(R"~(disable-finder-anim)~"),
                .title = QStringLiteral(R"~(Disable Finder Animations)~"),
                .summary =
                    QStringLiteral(R"~(Removes Finder's open/copy/resize animations. Relaunches Finder.)~"),
                .category = C::snappiness,
                .privilege = P::user,
                .risk = R::safe,
                .sipRequired = false,
                .applyCommand = QStringLiteral(
                    R"~(defaults write com.apple.finder DisableAllAnimations -bool true && killall Finder)~"),
                .revertCommand = QStringLiteral(
                    R"~(defaults delete com.apple.finder DisableAllAnimations 2>/dev/null; killall Finder; true)~"),
                .statusCommand =
                    QStringLiteral(R"~(defaults read com.apple.finder DisableAllAnimations 2>/dev/null)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(1)~"),
                .tags = {T::snappyUI},
                .recommended = false,
                .isBeta = false,
            },
            // 46
            Tweak{
                .key = QStringLiteral(R"~(dock-scale-minimize)~"),
                .title = QStringLiteral(R"~(Fast Minimize Effect)~"),
                .summary = QStringLiteral(
                    R"~(Uses the lightweight Scale effect instead of the Genie animation. Relaunches Dock.)~"),
                .category = C::snappiness,
                .privilege = P::user,
                .risk = R::safe,
                .sipRequired = false,
                .applyCommand = QStringLiteral(
                    R"~(defaults write com.apple.dock mineffect -string scale && killall Dock)~"),
                .revertCommand = QStringLiteral(
                    R"~(defaults delete com.apple.dock mineffect 2>/dev/null; killall Dock; true)~"),
                .statusCommand = QStringLiteral(R"~(defaults read com.apple.dock mineffect 2>/dev/null)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(scale)~"),
                .tags = {T::snappyUI},
                .recommended = true,
                .isBeta = false,
            },
            // 47
            Tweak{
                .key = QStringLiteral(R"~(disable-launch-bounce)~"),
                .title = QStringLiteral(R"~(Disable App Launch Bounce)~"),
                .summary = QStringLiteral(
                    R"~(Stops the Dock icon from bouncing while apps open. Relaunches Dock.)~"),
                .category = C::snappiness,
                .privilege = P::user,
                .risk = R::safe,
                .sipRequired = false,
                .applyCommand = QStringLiteral(
                    R"~(defaults write com.apple.dock launchanim -bool false && killall Dock)~"),
                .revertCommand = QStringLiteral(
                    R"~(defaults delete com.apple.dock launchanim 2>/dev/null; killall Dock; true)~"),
                .statusCommand = QStringLiteral(R"~(defaults read com.apple.dock launchanim 2>/dev/null)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(0)~"),
                .tags = {T::snappyUI},
                .recommended = false,
                .isBeta = false,
            },
            // 48
            Tweak{
                .key = QStringLiteral(R"~(fast-mission-control)~"),
                .title = QStringLiteral(R"~(Faster Mission Control)~"),
                .summary = QStringLiteral(R"~(Removes the Mission Control / App Exposé zoom animation.)~"),
                .category = C::snappiness,
                .privilege = P::user,
                .risk = R::safe,
                .sipRequired = false,
                .applyCommand = QStringLiteral(
                    R"~(defaults write com.apple.dock expose-animation-duration -float 0 && killall Dock)~"),
                .revertCommand = QStringLiteral(
                    R"~(defaults delete com.apple.dock expose-animation-duration 2>/dev/null; killall Dock; true)~"),
                .statusCommand = QStringLiteral(
                    R"~([ "$(defaults read com.apple.dock expose-animation-duration 2>/dev/null)" = "0" ] && echo ON || echo OFF)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(ON)~"),
                .tags = {T::snappyUI},
                .recommended = false,
                .isBeta = false,
            },
            // 49
            Tweak{
                .key = QStringLiteral(R"~(instant-fullscreen-menubar)~"),
                .title = QStringLiteral(R"~(Instant Fullscreen Menu Bar)~"),
                .summary =
                    QStringLiteral(R"~(Removes the delay before the menu bar reveals in fullscreen apps.)~"),
                .category = C::snappiness,
                .privilege = P::user,
                .risk = R::safe,
                .sipRequired = false,
                .applyCommand = QStringLiteral(
                    R"~(defaults write com.apple.dock fullscreen-delay -float 0 && killall Dock)~"),
                .revertCommand = QStringLiteral(
                    R"~(defaults delete com.apple.dock fullscreen-delay 2>/dev/null; killall Dock; true)~"),
                .statusCommand = QStringLiteral(
                    R"~([ "$(defaults read com.apple.dock fullscreen-delay 2>/dev/null)" = "0" ] && echo ON || echo OFF)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(ON)~"),
                .tags = {T::snappyUI},
                .recommended = false,
                .isBeta = false,
            },
            // 50
            Tweak{
                .key = QStringLiteral(R"~(disable-smooth-scroll)~"),
                .title = QStringLiteral(R"~(Disable Smooth Scrolling)~"),
                .summary = QStringLiteral(
                    R"~(Step-based scrolling instead of animated. Saves CPU when scrolling heavily.)~"),
                .category = C::snappiness,
                .privilege = P::user,
                .risk = R::moderate,
                .sipRequired = false,
                .applyCommand = QStringLiteral(R"~(defaults write -g NSScrollAnimationEnabled -bool false)~"),
                .revertCommand =
                    QStringLiteral(R"~(defaults delete -g NSScrollAnimationEnabled 2>/dev/null; true)~"),
                .statusCommand = QStringLiteral(R"~(defaults read -g NSScrollAnimationEnabled 2>/dev/null)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(0)~"),
                .tags = {T::prioritizePerformance, T::snappyUI},
                .recommended = false,
                .isBeta = false,
            },
            // 51
            Tweak{
                .key = QStringLiteral(R"~(manual-window-tabbing)~"),
                .title = QStringLiteral(R"~(Manual Window Tabbing)~"),
                .summary = QStringLiteral(
                    R"~(Stops apps from auto-merging windows into tabs. Trims WindowServer work.)~"),
                .category = C::snappiness,
                .privilege = P::user,
                .risk = R::moderate,
                .sipRequired = false,
                .applyCommand =
                    QStringLiteral(R"~(defaults write -g AppleWindowTabbingMode -string manual)~"),
                .revertCommand =
                    QStringLiteral(R"~(defaults delete -g AppleWindowTabbingMode 2>/dev/null; true)~"),
                .statusCommand = QStringLiteral(R"~(defaults read -g AppleWindowTabbingMode 2>/dev/null)~"),
                .appliedWhenOutputContains = QStringLiteral(R"~(manual)~"),
                .tags = {T::snappyUI},
                .recommended = false,
                .isBeta = false,
            },
        };
    // Some entries above depend on text shared between their commands. The Firefox tweak writes
    // "zenlar privacy" into user.js, and both its status and its revert search for that marker, so
    // a file without it is left alone on revert; they accept "Corvanel privacy" as well. Many
    // reverts end in "; true" because defaults delete fails when the key is absent, and a revert
    // of something already gone should still exit with 0. The networksetup loops skip the heading
    // line and strip the "* " that marks a disabled service, leaving bare service names.
    return tweaks;
}

// Five tweaks have no entry here and so show their category's symbol: "touchbar-disable" and
// "notification-center-refresh-off" get "bolt.fill", "no-voiceover-hotkey" gets "hare.fill",
// "dictionary-indexing-off" gets "gearshape.2.fill" and "ollama-tuning" gets "sparkles". A key
// that is renamed in all() but not here falls back in the same way, without any error, so both
// places have to change together.
const QHash<QString, QString>& TweakCatalog::iconOverrides() {
    // Keys must be unique, since a repeated key in a QHash keeps only one value, but symbols may
    // repeat: "firewall-block-signed" and "hosts-adblock" share "hand.raised.slash". The hash has
    // no defined iteration order, so anything that needs catalog order must walk all() and look
    // each key up here.
    static const QHash<QString, QString> map = {
        {QStringLiteral(R"~(timer-coalescing)~"), QStringLiteral(R"~(timer)~")},
        {QStringLiteral(R"~(disable-app-nap)~"), QStringLiteral(R"~(moon.zzz)~")},
        {QStringLiteral(R"~(lowpowermode-off)~"), QStringLiteral(R"~(battery.100.bolt)~")},
        {QStringLiteral(R"~(disable-powernap)~"), QStringLiteral(R"~(powersleep)~")},
        {QStringLiteral(R"~(never-sleep-on-power)~"), QStringLiteral(R"~(powerplug)~")},
        {QStringLiteral(R"~(never-disksleep-on-power)~"), QStringLiteral(R"~(internaldrive)~")},
        {QStringLiteral(R"~(disable-standby-on-power)~"), QStringLiteral(R"~(bolt.horizontal)~")},
        {QStringLiteral(R"~(disable-hibernation-image)~"), QStringLiteral(R"~(bed.double)~")},
        {QStringLiteral(R"~(fast-window-resize)~"),
         QStringLiteral(R"~(arrow.up.left.and.arrow.down.right)~")},
        {QStringLiteral(R"~(disable-window-anim)~"), QStringLiteral(R"~(macwindow)~")},
        {QStringLiteral(R"~(instant-dock)~"), QStringLiteral(R"~(dock.rectangle)~")},
        {QStringLiteral(R"~(fast-key-repeat)~"), QStringLiteral(R"~(keyboard)~")},
        {QStringLiteral(R"~(crashreporter-silent)~"), QStringLiteral(R"~(exclamationmark.bubble)~")},
        {QStringLiteral(R"~(disable-analyticsd)~"), QStringLiteral(R"~(antenna.radiowaves.left.and.right)~")},
        {QStringLiteral(R"~(disable-personalized-ads)~"), QStringLiteral(R"~(hand.raised)~")},
        {QStringLiteral(R"~(chromium-telemetry-off)~"), QStringLiteral(R"~(globe.badge.chevron.backward)~")},
        {QStringLiteral(R"~(firefox-telemetry-off)~"), QStringLiteral(R"~(flame)~")},
        {QStringLiteral(R"~(disable-mediaanalysisd)~"), QStringLiteral(R"~(film)~")},
        {QStringLiteral(R"~(disable-photoanalysisd)~"), QStringLiteral(R"~(person.crop.rectangle.stack)~")},
        {QStringLiteral(R"~(disable-spotlight)~"), QStringLiteral(R"~(magnifyingglass)~")},
        {QStringLiteral(R"~(mdns-no-advertise)~"), QStringLiteral(R"~(dot.radiowaves.left.and.right)~")},
        {QStringLiteral(R"~(tcp-buffers)~"), QStringLiteral(R"~(arrow.up.arrow.down.circle)~")},
        {QStringLiteral(R"~(socket-backlog)~"), QStringLiteral(R"~(square.stack.3d.up)~")},
        {QStringLiteral(R"~(firewall-enable)~"), QStringLiteral(R"~(shield.lefthalf.filled)~")},
        {QStringLiteral(R"~(firewall-stealth)~"), QStringLiteral(R"~(eye.slash)~")},
        {QStringLiteral(R"~(firewall-block-signed)~"), QStringLiteral(R"~(hand.raised.slash)~")},
        {QStringLiteral(R"~(dns-privacy)~"), QStringLiteral(R"~(lock.badge.clock)~")},
        {QStringLiteral(R"~(hosts-adblock)~"), QStringLiteral(R"~(hand.raised.slash)~")},
        {QStringLiteral(R"~(disable-ipv6)~"), QStringLiteral(R"~(6.circle)~")},
        {QStringLiteral(R"~(tcp-window-scaling)~"), QStringLiteral(R"~(arrow.left.and.right)~")},
        {QStringLiteral(R"~(max-file-descriptors)~"), QStringLiteral(R"~(doc.on.doc)~")},
        {QStringLiteral(R"~(disable-siri-daemon)~"), QStringLiteral(R"~(mic)~")},
        {QStringLiteral(R"~(disable-duetexpertd)~"), QStringLiteral(R"~(brain)~")},
        {QStringLiteral(R"~(disable-lookup-suggestions)~"), QStringLiteral(R"~(text.magnifyingglass)~")},
        {QStringLiteral(R"~(raise-gpu-vram)~"), QStringLiteral(R"~(memorychip)~")},
        {QStringLiteral(R"~(disable-lowpri-throttle)~"), QStringLiteral(R"~(speedometer)~")},
        {QStringLiteral(R"~(serverperfmode)~"), QStringLiteral(R"~(server.rack)~")},
        {QStringLiteral(R"~(reduce-transparency)~"), QStringLiteral(R"~(circle.righthalf.filled)~")},
        {QStringLiteral(R"~(reduce-motion)~"), QStringLiteral(R"~(tortoise)~")},
        {QStringLiteral(R"~(disable-finder-anim)~"), QStringLiteral(R"~(folder)~")},
        {QStringLiteral(R"~(dock-scale-minimize)~"),
         QStringLiteral(R"~(arrow.down.right.and.arrow.up.left)~")},
        {QStringLiteral(R"~(disable-launch-bounce)~"), QStringLiteral(R"~(arrow.up.forward.app)~")},
        {QStringLiteral(R"~(fast-mission-control)~"), QStringLiteral(R"~(square.grid.3x3)~")},
        {QStringLiteral(R"~(instant-fullscreen-menubar)~"), QStringLiteral(R"~(menubar.rectangle)~")},
        {QStringLiteral(R"~(disable-smooth-scroll)~"), QStringLiteral(R"~(scroll)~")},
        {QStringLiteral(R"~(manual-window-tabbing)~"), QStringLiteral(R"~(rectangle.stack)~")},
    };
    // Tweak::icon() holds an iterator into this map while it reads the value. That works because
    // the map is const once built and lives until the program ends; returning it by value would
    // tie the iterator to a shorter-lived copy.
    return map;
}

// Gains are listed by hand and are not derived from a tweak's tags or category. For example,
// "tcp-buffers" sits in the security category yet lists throughput and latency, so changing its
// tags in all() leaves its gains as they are. The five tweaks without an icon entry have no entry
// here either, and Tweak::gains() returns an empty list for them.
const QHash<QString, QList<Gain>>& TweakCatalog::gainsByKey() {
    using G = Gain;
    // The value is a list and not a set because its order is kept and passed on: "firewall-enable"
    // gives secure before privacy, while "dns-privacy" gives privacy before secure. Reordering a
    // pair therefore changes what callers of Tweak::gains() receive, even though the same gains
    // are present.
    static const QHash<QString, QList<Gain>> map = {
        {QStringLiteral(R"~(timer-coalescing)~"), {G::faster}},
        {QStringLiteral(R"~(disable-app-nap)~"), {G::faster}},
        {QStringLiteral(R"~(lowpowermode-off)~"), {G::faster}},
        {QStringLiteral(R"~(disable-powernap)~"), {G::battery}},
        {QStringLiteral(R"~(never-sleep-on-power)~"), {G::throughput}},
        {QStringLiteral(R"~(never-disksleep-on-power)~"), {G::faster}},
        {QStringLiteral(R"~(disable-standby-on-power)~"), {G::throughput}},
        {QStringLiteral(R"~(disable-hibernation-image)~"), {G::disk}},
        {QStringLiteral(R"~(fast-window-resize)~"), {G::snappier}},
        {QStringLiteral(R"~(disable-window-anim)~"), {G::snappier}},
        {QStringLiteral(R"~(instant-dock)~"), {G::snappier}},
        {QStringLiteral(R"~(fast-key-repeat)~"), {G::snappier}},
        {QStringLiteral(R"~(crashreporter-silent)~"), {G::privacy}},
        {QStringLiteral(R"~(disable-analyticsd)~"), {G::privacy}},
        {QStringLiteral(R"~(disable-personalized-ads)~"), {G::privacy}},
        {QStringLiteral(R"~(chromium-telemetry-off)~"), {G::privacy}},
        {QStringLiteral(R"~(firefox-telemetry-off)~"), {G::privacy}},
        {QStringLiteral(R"~(disable-mediaanalysisd)~"), {G::frees, G::privacy}},
        {QStringLiteral(R"~(disable-photoanalysisd)~"), {G::frees, G::privacy}},
        {QStringLiteral(R"~(disable-spotlight)~"), {G::frees}},
        {QStringLiteral(R"~(mdns-no-advertise)~"), {G::privacy}},
        {QStringLiteral(R"~(tcp-buffers)~"), {G::throughput, G::latency}},
        {QStringLiteral(R"~(socket-backlog)~"), {G::throughput, G::latency}},
        {QStringLiteral(R"~(firewall-enable)~"), {G::secure, G::privacy}},
        {QStringLiteral(R"~(firewall-stealth)~"), {G::secure, G::privacy}},
        {QStringLiteral(R"~(firewall-block-signed)~"), {G::secure}},
        {QStringLiteral(R"~(dns-privacy)~"), {G::privacy, G::secure}},
        {QStringLiteral(R"~(hosts-adblock)~"), {G::privacy, G::faster}},
        {QStringLiteral(R"~(disable-ipv6)~"), {G::secure}},
        {QStringLiteral(R"~(tcp-window-scaling)~"), {G::throughput, G::latency}},
        {QStringLiteral(R"~(max-file-descriptors)~"), {G::throughput}},
        {QStringLiteral(R"~(disable-siri-daemon)~"), {G::frees, G::privacy}},
        {QStringLiteral(R"~(disable-duetexpertd)~"), {G::frees, G::privacy}},
        {QStringLiteral(R"~(disable-lookup-suggestions)~"), {G::privacy}},
        {QStringLiteral(R"~(raise-gpu-vram)~"), {G::faster}},
        {QStringLiteral(R"~(disable-lowpri-throttle)~"), {G::faster}},
        {QStringLiteral(R"~(serverperfmode)~"), {G::faster}},
        {QStringLiteral(R"~(reduce-transparency)~"), {G::snappier, G::frees}},
        {QStringLiteral(R"~(reduce-motion)~"), {G::snappier}},
        {QStringLiteral(R"~(disable-finder-anim)~"), {G::snappier}},
        {QStringLiteral(R"~(dock-scale-minimize)~"), {G::snappier}},
        {QStringLiteral(R"~(disable-launch-bounce)~"), {G::snappier}},
        {QStringLiteral(R"~(fast-mission-control)~"), {G::snappier}},
        {QStringLiteral(R"~(instant-fullscreen-menubar)~"), {G::snappier}},
        {QStringLiteral(R"~(disable-smooth-scroll)~"), {G::snappier}},
        {QStringLiteral(R"~(manual-window-tabbing)~"), {G::snappier}},
    };
    // Callers share this one map. Tweak::gains() takes its list out by value, and since QList
    // shares its data until written to, that copy is cheap and changing it cannot alter the table.
    return map;
}

// Unlike a tweak, an action has no status or revert command, so its outcome cannot be read back or
// undone from this record. SystemAction::runner() picks the runner from the privilege, just as for
// tweaks. Only "reindex-spotlight" is marked destructive, as it erases an existing index, and only
// "docker-resources-info" is marked as having output to show, because its printed sentence is the
// whole point of running it.
const QList<SystemAction>& TweakCatalog::actions() {
    using P = Privilege;
    // Where a missing process is no failure, the command ends in "; true": killall returns an
    // error when nothing matches, and "purge-bloat" names several daemons that may not be running.
    // "flush-dns" has no such ending, so its exit status is that of the final killall.
    // "docker-resources-info" divides the reported bytes by 1073741824, so 8589934592 prints as
    // 8.0 GB; when Docker does not answer, it prints a hint and opens the app instead. The text
    // for "update-adblock" comes from AdBlock, which also supplies the commands of the
    // "hosts-adblock" tweak.
    static const QList<SystemAction> list = {
        // 1
        SystemAction{
            .key = QStringLiteral(R"~(purge-memory)~"),
            .title = QStringLiteral(R"~(Purge Inactive Memory)~"),
            .summary = QStringLiteral(R"~(Forces the memory manager to free inactive pages right now.)~"),
            .icon = QStringLiteral(R"~(memorychip)~"),
            .privilege = P::admin,
            .command = QStringLiteral(R"~(purge)~"),
            .destructive = false,
            .showsOutput = false,
        },
        // 2
        SystemAction{
            .key = QStringLiteral(R"~(flush-dns)~"),
            .title = QStringLiteral(R"~(Flush DNS Cache)~"),
            .summary = QStringLiteral(R"~(Clears resolver cache and reloads mDNSResponder.)~"),
            .icon = QStringLiteral(R"~(arrow.triangle.2.circlepath)~"),
            .privilege = P::admin,
            .command = QStringLiteral(R"~(dscacheutil -flushcache; killall -HUP mDNSResponder)~"),
            .destructive = false,
            .showsOutput = false,
        },
        // 3
        SystemAction{
            .key = QStringLiteral(R"~(update-adblock)~"),
            .title = QStringLiteral(R"~(Update Ad-Block List)~"),
            .summary = QStringLiteral(
                R"~(Re-downloads the latest ad/tracker list and rebuilds the block. Only refreshes if "Block Ads & Trackers" is already on (it also auto-updates weekly).)~"),
            .icon = QStringLiteral(R"~(arrow.down.doc)~"),
            .privilege = P::admin,
            .command = AdBlock::refreshIfActiveCommand(),
            .destructive = false,
            .showsOutput = false,
        },
        // 4
        SystemAction{
            .key = QStringLiteral(R"~(restart-ui)~"),
            .title = QStringLiteral(R"~(Restart Dock & Finder)~"),
            .summary = QStringLiteral(R"~(Applies UI tweaks and clears stuck windows.)~"),
            .icon = QStringLiteral(R"~(menubar.dock.rectangle)~"),
            .privilege = P::user,
            .command = QStringLiteral(R"~(killall Dock Finder; true)~"),
            .destructive = false,
            .showsOutput = false,
        },
        // 5
        SystemAction{
            .key = QStringLiteral(R"~(purge-bloat)~"),
            .title = QStringLiteral(R"~(Purge Bloat Daemons Now)~"),
            .summary = QStringLiteral(
                R"~(Sends a polite terminate to heavy AI/analytics daemons. They may respawn.)~"),
            .icon = QStringLiteral(R"~(wind)~"),
            .privilege = P::admin,
            .command = QStringLiteral(
                R"~(for p in mediaanalysisd photoanalysisd analyticsd spotlightknowledged knowledgeconstructiond geoanalyticsd; do killall -TERM $p 2>/dev/null; done; true)~"),
            .destructive = false,
            .showsOutput = false,
        },
        // 6
        SystemAction{
            .key = QStringLiteral(R"~(restart-coreaudio)~"),
            .title = QStringLiteral(R"~(Restart Core Audio)~"),
            .summary = QStringLiteral(
                R"~(Restarts coreaudiod to fix stuck audio or runaway CPU. It relaunches automatically; audio blips for a second.)~"),
            .icon = QStringLiteral(R"~(waveform)~"),
            .privilege = P::admin,
            .command = QStringLiteral(R"~(killall coreaudiod 2>/dev/null; true)~"),
            .destructive = false,
            .showsOutput = false,
        },
        // 7
        SystemAction{
            .key = QStringLiteral(R"~(reindex-spotlight)~"),
            .title = QStringLiteral(R"~(Rebuild Spotlight Index)~"),
            .summary = QStringLiteral(R"~(Erases and rebuilds the Spotlight index for the boot volume.)~"),
            .icon = QStringLiteral(R"~(magnifyingglass)~"),
            .privilege = P::admin,
            .command = QStringLiteral(R"~(mdutil -E /)~"),
            .destructive = true,
            .showsOutput = false,
        },
        // 8
        SystemAction{
            .key = QStringLiteral(R"~(docker-resources-info)~"),
            .title = QStringLiteral(R"~(Docker Resource Allocation)~"),
            .summary = QStringLiteral(
                R"~(Reports the CPU/RAM Docker Desktop's VM is currently allowed to use. To change CPU, RAM, swap, or disk limits, use Docker's own Settings → Resources pane.)~"),
            .icon = QStringLiteral(R"~(cpu)~"),
            .privilege = P::user,
            .command = QStringLiteral(
                R"~(if command -v docker >/dev/null 2>&1 && docker info >/dev/null 2>&1; then docker info --format '{{.NCPU}}|{{.MemTotal}}' | awk -F'|' '{printf "Docker Desktop: %s CPUs, %.1f GB RAM allocated. Change it in Docker > Settings > Resources.", $1, $2/1073741824}'; else echo "Docker Desktop isn't running. Launching it — once it opens, go to Settings > Resources to view or change CPU, RAM, swap, and disk limits."; open -a Docker >/dev/null 2>&1; fi)~"),
            .destructive = false,
            .showsOutput = true,
        },
        // 9
        SystemAction{
            .key = QStringLiteral(R"~(docker-open-settings)~"),
            .title = QStringLiteral(R"~(Open Docker Desktop Settings)~"),
            .summary = QStringLiteral(
                R"~(Launches Docker Desktop so you can adjust CPU, memory, swap, and disk allocation yourself in Settings → Resources — the safest way to change them.)~"),
            .icon = QStringLiteral(R"~(shippingbox)~"),
            .privilege = P::user,
            .command = QStringLiteral(R"~(open -a Docker)~"),
            .destructive = false,
            .showsOutput = false,
        },
    };
    // The records keep the order written above, and the reference stays valid until the program
    // ends, so a caller may hold on to it or to an element without copying.
    return list;
}
