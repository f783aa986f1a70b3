# Shared helpers of the fakes of the catalog's macOS tools (defaults, pmset, sysctl, ...).
# Sourced after fake.sh; every tool keeps its files in its own folder of the state folder.

# tool_use NAME: sets TOOL_DIR to the state folder of one tool (made when missing), without
# a subshell: a scan starts dozens of fakes at once, each fork counts.
tool_use() {
    TOOL_DIR="${MACSIM_STATE:-/var/macsim}/tools/$1"
    [ -d "$TOOL_DIR" ] || mkdir -p "$TOOL_DIR"
}

# tool_dir NAME: prints the state folder of one tool (made when missing).
tool_dir() {
    tool_use "$1"
    printf '%s\n' "$TOOL_DIR"
}

# tool_has_battery: the laptop-shaped profiles have a battery, the desktop has AC only.
tool_has_battery() {
    local p= MACSIM_MODEL MACSIM_CHIP MACSIM_BATTERY MACSIM_TOUCHBAR MACSIM_FANLESS
    [ -r "${MACSIM_STATE:-/var/macsim}/profile" ] && read -r p <"${MACSIM_STATE:-/var/macsim}/profile"
    macsim_profile "${p:-${MACSIM_PROFILE:-laptop}}" && [ "$MACSIM_BATTERY" = yes ]
}

# tool_put FILE: replaces FILE with standard input in one rename, so that readers
# running at the same moment see the old or the new content, never half of it.
tool_put() {
    local tmp="$1.tmp.${BASHPID:-$$}.$RANDOM"
    cat >"$tmp" && mv -f "$tmp" "$1"
}

# tool_locked CMD...: runs CMD (a shell function may be given) under the state folder's lock.
# A scan starts dozens of status commands at once; writers take the lock for their
# read-modify-write, readers rely on tool_put's rename instead.
tool_locked() {
    fake_locked "$@"
}

# tool_err TEXT...: one line on standard error.
tool_err() {
    printf '%s\n' "$*" >&2
}
