# Stock state of the catalog's macOS tools for the profile: kernel values, power settings,
# launchd jobs, processes, firmware variables, network services, firewall, Spotlight, Docker,
# a few stock defaults, and a Firefox profile folder.
. /opt/macsim/lib/profiles.sh
macsim_profile "$MACSIM_PROFILE"
T="$MACSIM_STATE/tools"
mkdir -p "$T"/{sysctl/oid,pmset,launchctl/gui,launchctl/system,killall,nvram,networksetup,socketfilterfw,mdutil,docker,purge,defaults/user,defaults/root,defaults/abs/Library/Preferences}

# Kernel values under their macOS names; the hardware ones cannot be set. Memory and processors
# are this machine's, as sysconf gives them: the application's own reading of them (and the live
# sampler's memory) is the host's, and every screen must agree with what these tools say.
memsize=$(($(getconf _PHYS_PAGES) * $(getconf PAGESIZE)))
ncpu=$(getconf _NPROCESSORS_CONF)
while read -r name value; do
    printf '%s\n' "$value" >"$T/sysctl/oid/$name"
done <<EOF
kern.timer.coalescing_enabled 1
net.inet.tcp.autorcvbufmax 4194304
net.inet.tcp.autosndbufmax 4194304
kern.ipc.somaxconn 128
net.inet.tcp.win_scale_factor 3
kern.maxfiles 122880
kern.maxfilesperproc 61440
iogpu.wired_limit_mb 0
debug.lowpri_throttle_enabled 1
hw.memsize $memsize
hw.ncpu $ncpu
hw.physicalcpu $ncpu
hw.logicalcpu $ncpu
hw.model $MACSIM_MODEL
kern.ostype Darwin
EOF
printf '%s\n' "$MACSIM_CHIP" >"$T/sysctl/oid/machdep.cpu.brand_string"
printf '%s\n' hw.memsize hw.ncpu hw.physicalcpu hw.logicalcpu hw.model kern.ostype \
    machdep.cpu.brand_string >"$T/sysctl/readonly"

# Power settings per source, in the order the tool lists them, written "NAME VALUE" here and
# stored "NAME<TAB>VALUE" (names may hold blanks). A desktop has no battery and keeps no
# hibernation image.
if [ "$MACSIM_BATTERY" = yes ]; then
    cat >"$T/pmset/batt" <<'EOF'
lidwake 1
lowpowermode 0
standby 1
ttyskeepawake 1
hibernatemode 3
powernap 0
Sleep On Power Button 1
hibernatefile /var/vm/sleepimage
displaysleep 2
sleep 1
tcpkeepalive 1
halfdim 1
acwake 0
disksleep 10
EOF
    cat >"$T/pmset/ac" <<'EOF'
lidwake 1
lowpowermode 0
standby 1
ttyskeepawake 1
hibernatemode 3
powernap 1
hibernatefile /var/vm/sleepimage
displaysleep 10
Sleep On Power Button 1
womp 1
networkoversleep 0
sleep 1
tcpkeepalive 1
halfdim 1
acwake 0
disksleep 10
EOF
else
    cat >"$T/pmset/ac" <<'EOF'
autorestart 0
lowpowermode 0
standby 1
hibernatefile /var/vm/sleepimage
powernap 1
networkoversleep 0
disksleep 10
sleep 1
hibernatemode 0
ttyskeepawake 1
displaysleep 10
tcpkeepalive 1
womp 1
EOF
fi
for f in "$T"/pmset/ac "$T"/pmset/batt; do
    [ -f "$f" ] && sed -i 's/ \([^ ]*\)$/\t\1/' "$f"
done

# launchd: the user's agents (the same on every Mac, but the Touch Bar's on a Mac with one), the
# system's daemons, and the services each domain lists as enabled or disabled.
agents="com.apple.Dock.agent 612
com.apple.Finder 640
com.apple.notificationcenterui.agent 655
com.apple.Spotlight 671
com.apple.mediaanalysisd 702
com.apple.photoanalysisd 733
com.apple.assistantd 748
com.apple.duetexpertd 760
com.apple.knowledgeconstructiond 781
com.apple.spotlightknowledged 795
com.apple.dictionaryd -"
if [ "$MACSIM_TOUCHBAR" = yes ]; then
    agents="$agents
com.apple.touchbar.agent 590"
fi
: >"$T/launchctl/gui/loaded"
while read -r label pid; do
    plist="/System/Library/LaunchAgents/$label.plist"
    printf '%s\t%s\t0\t%s\n' "$label" "$pid" "$plist" >>"$T/launchctl/gui/loaded"
    [ -e "$plist" ] || cat >"$plist" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>Label</key>
	<string>$label</string>
	<key>ProgramArguments</key>
	<array>
		<string>/usr/libexec/${label#com.apple.}</string>
	</array>
</dict>
</plist>
EOF
done <<<"$agents"
printf 'com.apple.ScriptMenuApp\tenabled\ncom.apple.FolderActionsDispatcher\tenabled\n' \
    >"$T/launchctl/gui/overrides"
printf '%s\t%s\t0\t%s\n' \
    com.apple.mDNSResponder 188 /System/Library/LaunchDaemons/com.apple.mDNSResponder.plist \
    com.apple.analyticsd 231 /System/Library/LaunchDaemons/com.apple.analyticsd.plist \
    com.apple.audio.coreaudiod 256 /System/Library/LaunchDaemons/com.apple.audio.coreaudiod.plist \
    >"$T/launchctl/system/loaded"
printf 'com.apple.ftpd\tdisabled\ncom.apple.mrt\tdisabled\n' >"$T/launchctl/system/overrides"
: >"$T/launchctl/gui/env"
: >"$T/launchctl/system/env"

# Processes killall can reach: the user's own, and those of root and the system's users.
cat >"$T/killall/processes" <<'EOF'
Dock user
Finder user
NotificationCenter user
SystemUIServer user
mediaanalysisd user
photoanalysisd user
spotlightknowledged user
knowledgeconstructiond user
assistantd user
duetexpertd user
mDNSResponder root
coreaudiod root
analyticsd root
geoanalyticsd root
EOF
: >"$T/killall/signals"

# Firmware variables: no boot-args on a stock Mac.
printf 'SystemAudioVolume\t%%80\nprev-lang:kbd\ten-GB:2\n' >"$T/nvram/vars"

# Network services: one disabled, one whose name holds blanks and slashes.
if [ "$MACSIM_PROFILE" = desktop ]; then
    printf '%s\t%s\t%s\t%s\t%s\t%s\n' \
        0 1 Ethernet ethernet 192.168.1.40 "a0:ce:c8:4e:10:01" \
        1 1 Wi-Fi wifi - "3c:22:fb:4e:10:02" \
        2 0 "Thunderbolt Bridge" ethernet - "36:2d:4e:10:20:30" \
        3 1 "USB 10/100/1000 LAN" ethernet - "a0:ce:c8:01:02:03" \
        >"$T/networksetup/services"
else
    printf '%s\t%s\t%s\t%s\t%s\t%s\n' \
        0 1 Wi-Fi wifi 192.168.1.23 "3c:22:fb:12:34:56" \
        1 0 "Thunderbolt Bridge" ethernet - "36:2d:4e:10:20:30" \
        2 1 "USB 10/100/1000 LAN" ethernet - "a0:ce:c8:01:02:03" \
        >"$T/networksetup/services"
fi

# Firewall off, stealth off, signed software allowed; Spotlight indexing on.
printf 'globalstate 0\nstealthmode 0\nallowsigned 1\nallowsignedapp 1\n' >"$T/socketfilterfw/state"
printf '/\ton\n/System/Volumes/Data\ton\n' >"$T/mdutil/volumes"

# Docker Desktop installed, not running.
echo stopped >"$T/docker/state"
printf 'NCPU 8\nMemTotal 8218034176\n' >"$T/docker/resources"
mkdir -p /Applications/Docker.app/Contents/MacOS
cat >/Applications/Docker.app/Contents/Info.plist <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>CFBundleIdentifier</key>
	<string>com.docker.docker</string>
	<key>CFBundleName</key>
	<string>Docker</string>
</dict>
</plist>
EOF

# Stock defaults, in the defaults fake's lines (PATH TAB TYPE TAB VALUE, keys joined by \x1f,
# sorted): the system's symbolic hot keys (59, the VoiceOver one, not yet written), the
# analytics choice made at set-up, the Dock's own keys.
S=$'\x1f'
hotkeys=""
for entry in "32 1 65535 126 8650752" "33 1 65535 125 8650752" "60 1 32 49 262144" \
    "61 1 32 49 786432" "64 1 65535 49 1048576" "65 0 65535 49 1572864"; do
    set -- $entry
    k="AppleSymbolicHotKeys$S$1"
    hotkeys+=$(printf '%s\t%s\t%s\n' "$k" dict "" "$k${S}enabled" bool "$2" "$k${S}value" dict "" \
        "$k${S}value${S}parameters" array "" "$k${S}value${S}parameters$S#000000" int "$3" \
        "$k${S}value${S}parameters$S#000001" int "$4" "$k${S}value${S}parameters$S#000002" int "$5" \
        "$k${S}value${S}type" string standard)$'\n'
done
printf 'AppleSymbolicHotKeys\tdict\t\n%s' "$hotkeys" | LC_ALL=C sort >"$T/defaults/user/com.apple.symbolichotkeys"
printf 'AutoSubmit\tbool\t1\nThirdPartyDataSubmit\tbool\t1\n' \
    >"$T/defaults/abs/Library/Preferences/com.apple.SubmitDiagInfo"
printf 'autohide\tbool\t0\nmod-count\tint\t12\norientation\tstring\tbottom\ntilesize\tint\t48\n' |
    LC_ALL=C sort >"$T/defaults/user/com.apple.dock"
printf 'AppleLocale\tstring\ten_GB\nAppleMeasurementUnits\tstring\tCentimeters\n' \
    >"$T/defaults/user/.GlobalPreferences"

# Firefox with one profile and its preferences, no user.js.
ff="$HOME/Library/Application Support/Firefox/Profiles/k3x9w2ab.default-release"
mkdir -p "$ff"
printf '%s\n' '// Mozilla User Preferences' 'user_pref("browser.startup.homepage_override.mstone", "128.0");' \
    >"$ff/prefs.js"
printf '[Profile0]\nName=default-release\nIsRelative=1\nPath=Profiles/k3x9w2ab.default-release\nDefault=1\n' \
    >"$HOME/Library/Application Support/Firefox/profiles.ini"
