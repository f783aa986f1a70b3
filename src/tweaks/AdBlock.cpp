#include "tweaks/AdBlock.h"

// /etc/hosts is never rewritten in place: the new content goes to a temporary file beside the
// target, which is synced and then renamed over it. A kill or a power loss at any moment leaves
// the old file or the new one, whole; a failed write leaves the old one and makes the command
// fail. When /etc/hosts is a link, the file it leads to is replaced and the link stays. Only what
// a Mac's own tools take is used: readlink without options, cp -p, find -maxdepth, sync without
// arguments. Every earlier step that fails leaves the file as it was, says why on standard error
// and makes the command exit non-zero.
//
// The commands reach zsh as the standard input of a root shell (admin's payload), as a script
// file (the weekly agent) or as one single-quoted argument of "zsh -c" (the emergency revert
// script). None of these shells is interactive, so a "#" that starts a word opens a comment to
// the end of its line. No comment sits inside a command substitution, the awk program's own
// comments hold no apostrophe (it would end the quote), and no command ends in a line feed: the
// refresh carries on after the rebuild's last line.

namespace {

// Sets H to the file /etc/hosts leads to and removes what an interrupted run left beside it.
QString target() {
    return QStringLiteral(
        R"~(# H is the file /etc/hosts leads to: a link's target, read from the link's folder unless absolute.
H=/etc/hosts
n=0
while [ -L "$H" ] && [ $n -lt 32 ]; do
    t=$(readlink "$H")
    case $t in
        /*) H=$t ;;
        *) H=${H%/*}/$t ;;
    esac
    n=$((n+1))
done
# A temporary file that a killed run left beside it has a fixed prefix: remove those, nothing else.
find "${H%/*}/" -maxdepth 1 -type f -name "${H##*/}.zenlar-*" -exec rm -f {} + 2>/dev/null)~");
}

// The one walk over a hosts file that every test of a block makes. A marker counts only alone on
// its line, blanks or tabs before it and blanks or a carriage return after it aside: a user line
// that merely mentions one is a user line. A start marker of either product opens a block that an
// end marker of either product closes. Earlier versions glued the start marker to a last user line
// that had no line feed; such a line opens a block too, but only when nothing but entries and
// empty lines lead from it to a whole-line end marker, and its text before the marker stays as the
// user's line. `options` picks the use:
// - "-v find=1": exits 0 when the file holds a block and the remove would take every block it
//   holds (as "-v check=1 -v cut=1" lets it), 1 otherwise;
// - "-v check=1": succeeds when every block opened has its end marker, or with "-v cut=1" also
//   when the one left open is followed only by what a cut-off write leaves; else says so and fails;
// - none: prints the file without its blocks, every line ended by a line feed.
// Bytes are bytes (LC_ALL=C), whatever the user's lines hold. awk reports an unreadable file itself.
QString walk(const QString& options, const QString& file) {
    return QStringLiteral("LC_ALL=C awk ") + (options.isEmpty() ? QString() : options + QLatin1Char(' ')) +
           QStringLiteral(R"~('
    BEGIN {
        zs = "# zenlar-adblock-start"; ze = "# zenlar-adblock-end"
        cs = "# Corvanel-adblock-start"; ce = "# Corvanel-adblock-end"
    }
    function keep(s) { if (!find && !check) print s }
    function ends(t, m) { return length(t) > length(m) && substr(t, length(t) - length(m) + 1) == m }
    # The glued line and the lines held after it are user lines after all.
    function release(  i) { keep(glued); for (i = 1; i <= n; i++) keep(held[i]); wait = 0; n = 0 }
    {
        # u: the line without what may follow a marker; t: without what may precede one too.
        u = $0
        sub(/[[:space:]]+$/, "", u)
        t = u
        sub(/^[ \t]+/, "", t)
        closes = t == ze || t == ce
        # In an open block, odd: this line is neither an entry nor empty; inner: such a line had
        # another after it; short: this line is an entry or an end marker, cut short.
        if (open) {
            if (closes) { open = 0; next }
            if (odd) inner = 1
            odd = !/^0\.0\.0\.0 / && $0 != ""
            short = index("0.0.0.0 ", $0) == 1 || index(ze, $0) == 1 || index(ce, $0) == 1
            next
        }
        if (wait) {
            if (closes) { keep(before); wait = 0; n = 0; found = 1; next }
            if (/^0\.0\.0\.0 / || $0 == "") { held[++n] = $0; next }
            release()
        }
        if (t == zs || t == cs) { open = 1; found = 1; odd = 0; inner = 0; next }
        m = ends(u, zs) ? zs : (ends(u, cs) ? cs : "")
        if (m != "") {
            wait = 1
            glued = $0
            before = substr(u, 1, length(u) - length(m))
            n = 0
            next
        }
        keep($0)
    }
    END {
        if (wait) release()
        broken = open && (!cut || inner || (odd && !short))
        if (find) exit !(found && !broken)
        if (check && broken) {
            print "ad-block: /etc/hosts has an ad-block start marker without its end marker; nothing was removed." > "/dev/stderr"
            exit 1
        }
    }' )~") +
           file;
}

// Puts the content of "$T" in place of "$H" in one rename and sets r=0 (then flushes the
// resolver's cache, with `flush`); N names the temporary file.
QString replace(bool flush) {
    return QStringLiteral(
               R"~(    # N takes the old file's owner, group and mode; root, wheel and 0644 when there is none, as
    # mktemp's 0600 would shut the resolver out.
    if N=$(mktemp "$H.zenlar-XXXXXXXX") &&
        { if [ -e "$H" ]; then cp -p "$H" "$N"; else chmod 644 "$N" && /usr/sbin/chown root:wheel "$N"; fi; } &&
        cat "$T" > "$N" &&
        sync &&
        mv -f "$N" "$H"
    then
        r=0)~") +
           (flush ? QStringLiteral(R"~(
        dscacheutil -flushcache
        killall -HUP mDNSResponder)~")
                  : QString()) +
           QStringLiteral(R"~(
    else
        [ -z "$N" ] || rm -f "$N" 2>/dev/null
        echo 'ad-block: /etc/hosts could not be written; /etc/hosts unchanged.' >&2
    fi)~");
}

// Succeeds when /etc/hosts holds a block, current or former, that the remove would take.
QString blockPresent() {
    return walk(QStringLiteral("-v find=1 -v cut=1"), QStringLiteral("/etc/hosts"));
}

} // namespace

const QString& AdBlock::blockListUrl() {
    // Hosts format, one "0.0.0.0 <name>" line per blocked name; kept current by its maintainer.
    static const QString url = QStringLiteral("https://winhelp2002.mvps.org/hosts.txt");
    return url;
}

// %1 ... %5 are filled in one pass, so a "%" in what they bring stays as it is.
const QString& AdBlock::rebuildCommand() {
    static const QString command =
        QStringLiteral(R"~(# zenlar ad-block: rebuild the block in /etc/hosts
%1
L=$(mktemp)
T=$(mktemp)
N=
r=1
if [ -z "$L" ] || [ -z "$T" ]; then
    echo 'ad-block: could not create temporary files; /etc/hosts unchanged.' >&2
elif ! curl -fsSL --max-time 30 %2 -o "$L"; then
    echo 'ad-block: the block list could not be downloaded; /etc/hosts unchanged.' >&2
# The list is a few MB; a server need not say how much it sends, so the file itself is measured.
elif [ -n "$(find "$L" -size +67108864c)" ]; then
    echo 'ad-block: the downloaded block list is larger than 64 MiB; /etc/hosts unchanged.' >&2
elif ! [ -s "$L" ]; then
    echo 'ad-block: the downloaded block list is empty; /etc/hosts unchanged.' >&2
# A page without a single entry (a captive portal's, say) would swap a working block for an empty one.
elif ! LC_ALL=C grep -q '^0\.0\.0\.0 ' "$L"; then
    echo 'ad-block: the downloaded block list holds no entries; /etc/hosts unchanged.' >&2
# A start marker without its end marker would leave no end to the block, and the user's own lines
# below it would go with it. No file at all is no such file.
elif ! { { ! [ -e "$H" ] && ! [ -L "$H" ]; } || %3; }; then
    :
# The user's lines, each ended by a line feed, then the block. Carriage returns (a list kept for
# Windows) and NUL bytes go first; the list is read as bytes, so a line that is not UTF-8 is
# filtered like any other. An entry that mentions a marker anywhere stays out, and so does one
# without a name or naming the machine itself in any of its names, which would cut it off from
# its own services.
elif { ! [ -e "$H" ] || %4; } > "$T" &&
    echo '# zenlar-adblock-start' >> "$T" &&
    LC_ALL=C tr -d '\r\000' < "$L" | LC_ALL=C awk '
        BEGIN {
            split("localhost localhost.localdomain local broadcasthost ip6-localhost ip6-loopback 0.0.0.0", a, " ")
            for (i in a) own[a[i]] = 1
        }
        /^0\.0\.0\.0 / && !index($0, "# zenlar-adblock-start") && !index($0, "# zenlar-adblock-end") &&
            !index($0, "# Corvanel-adblock-start") && !index($0, "# Corvanel-adblock-end") {
            # Every name field is checked, without a trailing dot or a comment; the line goes in
            # as it came.
            s = $0
            if (c = index(s, "#")) s = substr(s, 1, c - 1)
            k = split(s, f)
            named = 0; mine = 0
            for (i = 2; i <= k; i++) {
                h = tolower(f[i])
                sub(/\.$/, "", h)
                if (h in own) mine = 1
                else if (h != "") named = 1
            }
            if (named && !mine) { print; n++ }
        }
        END { exit !n }' >> "$T" &&
    echo '# zenlar-adblock-end' >> "$T"
then
%5
else
    echo 'ad-block: the new hosts file could not be built; /etc/hosts unchanged.' >&2
fi
rm -f "$L" "$T" 2>/dev/null
[ $r -eq 0 ])~")
            .arg(target(), blockListUrl(), walk(QStringLiteral("-v check=1"), QStringLiteral(R"~("$H")~")),
                 walk(QString(), QStringLiteral(R"~("$H")~")), replace(true));
    return command;
}

const QString& AdBlock::removeCommand() {
    static const QString command =
        QStringLiteral(R"~(# zenlar ad-block: remove the block from /etc/hosts
%1
T=$(mktemp)
N=
r=1
# w: a new file was tried; only one that went in flushes the resolver's cache.
w=0
# Besides whole blocks, the check lets through the one open block that a write cut off in place
# (by an earlier version) leaves, which the walk takes without a line of the user's: after the
# start marker, entries or empty lines to the end of the file, the last perhaps cut.
if ! %2; then
    :
# No block: the file keeps every byte (a last line without its line feed too), and that is a
# success. The emergency revert script runs this whatever the state.
elif ! %3; then
    r=0
elif [ -z "$T" ]; then
    echo 'ad-block: could not create a temporary file; /etc/hosts unchanged.' >&2
elif %4 > "$T"; then
%5
    w=1
else
    echo 'ad-block: the new hosts file could not be built; /etc/hosts unchanged.' >&2
fi
rm -f "$T" 2>/dev/null
if [ $r -eq 0 ] && [ $w -eq 1 ]; then
    dscacheutil -flushcache
    killall -HUP mDNSResponder
fi
[ $r -eq 0 ])~")
            .arg(target(), walk(QStringLiteral("-v check=1 -v cut=1"), QStringLiteral(R"~("$H")~")),
                 walk(QStringLiteral("-v find=1 -v cut=1"), QStringLiteral(R"~("$H")~")),
                 walk(QString(), QStringLiteral(R"~("$H")~")), replace(false));
    return command;
}

const QString& AdBlock::refreshIfActiveCommand() {
    static const QString command =
        QStringLiteral("if ") + blockPresent() + QStringLiteral("; then ") + rebuildCommand() +
        QStringLiteral(R"~(; else echo 'Enable "Block Ads & Trackers" first.'; fi)~");
    return command;
}

const QString& AdBlock::statusCommand() {
    static const QString command = blockPresent() + QStringLiteral(" && echo ON || echo OFF");
    return command;
}
