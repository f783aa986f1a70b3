# The base layout of the simulated Mac: the macOS folders, the tester's home, the state
# folder of the fakes, the sandbox's own /etc/hosts and /etc/sudoers.d.
mkdir -p /Applications /Library/LaunchAgents /Library/LaunchDaemons /Library/Preferences \
    /System/Library/LaunchAgents /System/Library/LaunchDaemons /private/tmp \
    /Users/tester/Library/Preferences /Users/tester/Library/LaunchAgents \
    /Users/tester/Library/Logs "/Users/tester/Library/Application Support" \
    /Users/tester/Library/Caches /Users/tester/Documents /Users/tester/Desktop \
    /Users/tester/Downloads /etc/sudoers.d \
    "$MACSIM_STATE/knobs" "$MACSIM_STATE/calls" "$MACSIM_STATE/tmp"
printf '%s\n' "$MACSIM_PROFILE" >"$MACSIM_STATE/profile"
printf '0\n' >"$MACSIM_STATE/prompts"
# The stock hosts file of macOS.
printf '%s\n' '##' '# Host Database' '#' \
    '# localhost is used to configure the loopback interface' \
    '# when the system is booting.  Do not change this entry.' '##' \
    '127.0.0.1	localhost' '255.255.255.255	broadcasthost' '::1             localhost' >/etc/hosts
# The macOS version of the profile, where the system facts read the operating-system version.
. /opt/macsim/lib/profiles.sh
macsim_profile "$MACSIM_PROFILE"
rm -f /etc/os-release
printf 'NAME="macOS"\nVERSION_ID="%s"\n' "$MACSIM_OS" >/etc/os-release
