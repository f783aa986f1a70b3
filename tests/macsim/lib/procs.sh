# The simulated Mac's process table, shared by ps, pgrep and killall (and whoever adds a form
# to them). One file, "$MACSIM_STATE/tools/processes", one TAB-separated line per process:
#   pid ppid user nice %cpu rss(KiB) cputime(hundredths of a second) comm(full path) args
# "user" is a login name or root. Writers take the state folder's lock and replace the file in
# one rename (tool_put); readers rely on that rename. Sourced after fake.sh and tools.sh.

PROC_TABLE="${MACSIM_STATE:-/var/macsim}/tools/processes"

# proc_respawn PID: launchd relaunches a killed process: its row comes back under a new pid
# (one above the highest in the table) with CPU time 0, and a launchd job that named the old
# pid names the new one. Prints the new pid. Call it under the lock.
proc_respawn() {
    local old="$1" new file
    new=$(awk -F'\t' 'BEGIN { m = 0 } $1 + 0 > m { m = $1 + 0 } END { print m + 1 }' "$PROC_TABLE")
    awk -F'\t' -v o="$old" -v n="$new" 'BEGIN { OFS = "\t" } $1 == o { $1 = n; $7 = 0 } { print }' \
        "$PROC_TABLE" | tool_put "$PROC_TABLE"
    for file in "${MACSIM_STATE:-/var/macsim}"/tools/launchctl/*/loaded; do
        [ -r "$file" ] || continue
        awk -F'\t' -v o="$old" -v n="$new" '$2 == o { f = 1 } END { exit !f }' "$file" || continue
        awk -F'\t' -v o="$old" -v n="$new" 'BEGIN { OFS = "\t" } $2 == o { $2 = n } { print }' \
            "$file" | tool_put "$file"
    done
    printf '%s\n' "$new"
}
