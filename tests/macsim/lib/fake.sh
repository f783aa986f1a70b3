# Shared helpers of the fakes. A fake starts with ". /opt/macsim/lib/fake.sh".
# Only shell builtins on the hot paths: a scan starts dozens of fakes at once.

. /opt/macsim/lib/profiles.sh

# fake_state_dir: the state folder (knobs/, calls/, profile).
fake_state_dir() {
    printf '%s\n' "${MACSIM_STATE:-/var/macsim}"
}

# fake_record TOOL ARGS...: records one call. One file per call under calls/, named
# "<microseconds>-<pid>-<tool>" (".root" appended when fake root ran it), holding TOOL and
# the arguments, each ended by a NUL byte.
fake_record() {
    local dir="${MACSIM_STATE:-/var/macsim}/calls" now="${EPOCHREALTIME:-}" name
    [ -n "$now" ] || now="$(date +%s.%N)"
    name="${now%%.*}${now#*.}-${BASHPID:-$$}-$1"
    fake_is_root && name="$name.root"
    [ -d "$dir" ] || mkdir -p "$dir"
    printf '%s\0' "$@" >"$dir/$name"
}

# fake_knob NAME: prints the knob's value (nothing when the knob is not set).
fake_knob() {
    local file="${MACSIM_STATE:-/var/macsim}/knobs/$1" value=
    [ -f "$file" ] || return 0
    IFS= read -r -d '' value <"$file"
    value="${value%$'\n'}"
    printf '%s\n' "$value"
}

# fake_has_knob NAME: true when the knob is set (whatever its value).
fake_has_knob() {
    [ -e "${MACSIM_STATE:-/var/macsim}/knobs/$1" ]
}

# fake_is_root: true only in a command that the fake sudo or osascript ran as "root".
fake_is_root() {
    [ "${MACSIM_ROOT:-}" = 1 ]
}

# fake_locked CMD...: runs CMD (a shell function may be given) under the state folder's lock.
# Nested calls in one shell reuse the lock they already hold.
fake_locked() {
    if [ -n "${FAKE_LOCK_HELD:-}" ]; then
        "$@"
        return
    fi
    local lock="${MACSIM_STATE:-/var/macsim}/lock" status
    {
        flock 8 || return 1
        FAKE_LOCK_HELD=1
        "$@"
        status=$?
        FAKE_LOCK_HELD=
        return $status
    } 8>>"$lock"
}

# fake_profile: the simulated Mac's profile name (laptop, desktop or fanless).
fake_profile() {
    local p= file="${MACSIM_STATE:-/var/macsim}/profile"
    [ -r "$file" ] && read -r p <"$file"
    printf '%s\n' "${p:-${MACSIM_PROFILE:-laptop}}"
}

# fake_profile_fact KEY: one fact of the profile's hardware: model, chip, battery, touchbar,
# fanless (yes/no).
fake_profile_fact() {
    local MACSIM_MODEL MACSIM_CHIP MACSIM_BATTERY MACSIM_TOUCHBAR MACSIM_FANLESS
    macsim_profile "$(fake_profile)" || return 1
    case "$1" in
    model) printf '%s\n' "$MACSIM_MODEL" ;;
    chip) printf '%s\n' "$MACSIM_CHIP" ;;
    battery) printf '%s\n' "$MACSIM_BATTERY" ;;
    touchbar) printf '%s\n' "$MACSIM_TOUCHBAR" ;;
    fanless) printf '%s\n' "$MACSIM_FANLESS" ;;
    *) return 1 ;;
    esac
}

# fake_user: the login name of the user running the fake (from /etc/passwd, no process).
fake_user() {
    local name _pw uid _rest
    while IFS=: read -r name _pw uid _rest; do
        if [ "$uid" = "${EUID:-$(id -u)}" ]; then
            printf '%s\n' "$name"
            return 0
        fi
    done </etc/passwd
    id -un
}

# fake_hold TOOL: while the knob "hold-TOOL" is set, waits (polling, at most 60 s) before the
# fake does its work, so a test can look at what happens while a command is running. The
# waiting fake leaves "held/TOOL.<pid>" in the state folder meanwhile. Every fake passes
# here when it sources this file.
fake_hold() {
    local state="${MACSIM_STATE:-/var/macsim}" start=$SECONDS marker
    [ -e "$state/knobs/hold-$1" ] || return 0
    [ -d "$state/held" ] || mkdir -p "$state/held"
    marker="$state/held/$1.${BASHPID:-$$}"
    : >"$marker"
    trap 'rm -f "$marker"; exit 143' TERM INT HUP
    while [ -e "$state/knobs/hold-$1" ] && [ $((SECONDS - start)) -lt 60 ]; do
        sleep 0.05
    done
    trap - TERM INT HUP
    rm -f "$marker"
}

# fake_misbehave TOOL: a tool that goes wrong, after any hold and before the fake's work. Knob
# "die-TOOL": the fake ends at once by that signal (the knob's value, a name such as TERM;
# KILL when empty). Knob "flood-TOOL": it writes the same line on standard output without end.
# Knob "hang-TOOL": it never answers (it becomes a sleep that outlasts any test).
fake_misbehave() {
    local knobs="${MACSIM_STATE:-/var/macsim}/knobs" signal
    if [ -e "$knobs/die-$1" ]; then
        signal=$(fake_knob "die-$1")
        kill -s "${signal:-KILL}" "$$"
    fi
    [ -e "$knobs/flood-$1" ] && exec /usr/bin/yes "$1 floods its output"
    [ -e "$knobs/hang-$1" ] && exec /bin/sleep 100000
    return 0
}

fake_hold "${0##*/}"
fake_misbehave "${0##*/}"
