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

// Succeeds when every start marker in "$H" has its end marker (or, with `cutOffTail`, when the
// one left open is followed only by what a cut-off write leaves); otherwise says so and fails.
// It walks the file exactly as the two sed ranges of strip() do. awk reports an unreadable file
// itself.
QString unmatchedCheck(bool cutOffTail) {
    return QStringLiteral("awk") + (cutOffTail ? QStringLiteral(" -v cut=1") : QString()) +
           QStringLiteral(R"~( '
        # In an open section, l: this line is neither an entry nor empty; p: such a line had
        # another after it; g: this line is an entry or the end marker, cut short.
        function w() {
            if (l) p = 1
            l = !/^0\.0\.0\.0 / && !/^$/
            g = index("0.0.0.0 ", $0) == 1 || index(e, $0) == 1
        }
        z { if (/# zenlar-adblock-end/) z = 0; else w(); next }
        /# zenlar-adblock-start/ { z = 1; p = 0; l = 0; e = "# zenlar-adblock-end"; next }
        c { if (/# Corvanel-adblock-end/) c = 0; else w(); next }
        /# Corvanel-adblock-start/ { c = 1; p = 0; l = 0; e = "# Corvanel-adblock-end"; next }
        END {
            if ((z || c) && (!cut || p || (l && !g))) {
                print "ad-block: /etc/hosts has an ad-block start marker without its end marker; nothing was removed." > "/dev/stderr"
                exit 1
            }
        }' "$H")~");
}

// "$H" without the marked sections, current and former.
QString strip() {
    return QStringLiteral(
        R"~(sed -e '/# zenlar-adblock-start/,/# zenlar-adblock-end/d' -e '/# Corvanel-adblock-start/,/# Corvanel-adblock-end/d' "$H")~");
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

} // namespace

const QString& AdBlock::blockListUrl() {
    // Hosts format, one "0.0.0.0 <name>" line per blocked name; kept current by its maintainer.
    static const QString url = QStringLiteral("https://winhelp2002.mvps.org/hosts.txt");
    return url;
}

// %1 ... %5 are filled in one pass, so a "%" in what they bring stays as it is.
const QString& AdBlock::rebuildCommand() {
    static const QString command =
        QStringLiteral(R"~(%1
L=$(mktemp)
T=$(mktemp)
N=
r=1
if [ -z "$L" ] || [ -z "$T" ]; then
    echo 'ad-block: could not create temporary files; /etc/hosts unchanged.' >&2
elif ! curl -fsSL --max-time 30 %2 -o "$L"; then
    echo 'ad-block: the block list could not be downloaded; /etc/hosts unchanged.' >&2
elif ! [ -s "$L" ]; then
    echo 'ad-block: the downloaded block list is empty; /etc/hosts unchanged.' >&2
# A page without a single entry (a captive portal's, say) would swap a working block for an empty one.
elif ! grep -q '^0\.0\.0\.0 ' "$L"; then
    echo 'ad-block: the downloaded block list holds no entries; /etc/hosts unchanged.' >&2
# A start marker without its end marker would make the sed ranges delete to the end of the file,
# the user's own lines with it. No file at all is no such file.
elif ! { { ! [ -e "$H" ] && ! [ -L "$H" ]; } || %3; }; then
    :
# The user's lines, the last one ended by a line feed (or the start marker would be glued to it
# and deleted with it next time), then the block. Carriage returns (a list kept for Windows) and
# NUL bytes (for which grep takes the list for binary and passes on none of it) go first; an
# entry that holds a marker stays out.
elif { ! [ -e "$H" ] || %4; } > "$T" &&
    { ! [ -s "$T" ] || [ -z "$(tail -c 1 "$T")" ] || echo >> "$T"; } &&
    echo '# zenlar-adblock-start' >> "$T" &&
    tr -d '\r\000' < "$L" | grep '^0\.0\.0\.0 ' | grep -vF -e '# zenlar-adblock-start' -e '# zenlar-adblock-end' -e '# Corvanel-adblock-start' -e '# Corvanel-adblock-end' >> "$T" &&
    echo '# zenlar-adblock-end' >> "$T"
then
%5
else
    echo 'ad-block: the new hosts file could not be built; /etc/hosts unchanged.' >&2
fi
rm -f "$L" "$T" 2>/dev/null
[ $r -eq 0 ])~")
            .arg(target(), blockListUrl(), unmatchedCheck(false), strip(), replace(true));
    return command;
}

const QString& AdBlock::removeCommand() {
    static const QString command = QStringLiteral(R"~(%1
T=$(mktemp)
N=
r=1
if [ -z "$T" ]; then
    echo 'ad-block: could not create a temporary file; /etc/hosts unchanged.' >&2
# Besides whole sections, the check lets through the one open section that a write cut off in
# place (by an earlier version) leaves, which the sed range takes without a line of the user's:
# after the start marker, entries or empty lines to the end of the file, the last perhaps cut.
elif ! %2; then
    :
elif %3 > "$T"; then
%4
else
    echo 'ad-block: the new hosts file could not be built; /etc/hosts unchanged.' >&2
fi
rm -f "$T" 2>/dev/null
if [ $r -eq 0 ]; then
    dscacheutil -flushcache
    killall -HUP mDNSResponder
fi
[ $r -eq 0 ])~")
                                       .arg(target(), unmatchedCheck(true), strip(), replace(false));
    return command;
}

const QString& AdBlock::refreshIfActiveCommand() {
    static const QString command =
        QStringLiteral(
            R"~(if grep -qE '# zenlar-adblock-start|# Corvanel-adblock-start' /etc/hosts; then )~") +
        rebuildCommand() + QStringLiteral(R"~(; else echo 'Enable "Block Ads & Trackers" first.'; fi)~");
    return command;
}
