#include "tweaks/AdBlock.h"

// /etc/hosts is never rewritten in place: the new content goes to a temporary file beside the
// target, which takes the old file's owner, group and mode (cp -p; root, wheel and 0644 when
// there is no old file, since mktemp's 0600 would shut the resolver out), is synced and then
// renamed over the target. A kill or a power loss at any moment leaves the old file or the new one, whole; a
// failed write leaves the old one and makes the command fail. When /etc/hosts is a link, the file
// it leads to is replaced and the link stays. A temporary file that a kill left behind carries a
// fixed prefix, so the next run removes it and nothing else of the folder. Only what a Mac's own
// tools take is used: readlink without options, cp -p, find -maxdepth, sync without arguments.
//
// Every earlier step that fails leaves the file as it was, says why on standard error and makes
// the command exit non-zero. A download without a single "0.0.0.0 " entry (a captive portal's
// page, say) counts as empty: it would otherwise swap a working block for an empty one. Lists
// kept for Windows arrive with CRLF line endings; the carriage returns are dropped before the
// lines are taken, or each name would end in one and never match. NUL bytes are dropped with
// them: grep takes a list holding one for binary and passes on none of its lines, or none past
// the first NUL. The kept lines may lack a final line feed; one is added before the start marker,
// or the marker would be glued to the user's last line and deleted with it next time.
//
// A start marker without its end marker would make the sed range delete to the end of the
// file, taking the user's own lines with it; the awk check below walks the file exactly as the
// two sed ranges do and refuses such a file before anything is deleted. The remove accepts the
// one such shape that a write cut off in place (by an earlier version) leaves, where that range
// takes only ours: after the start marker, entries or empty lines to the end of the file, the last
// perhaps cut inside an entry or inside the end marker.

namespace {

// Sets H to the file that /etc/hosts leads to (a link's target, relative to the link's folder
// unless absolute) and removes what an interrupted run left beside it.
QString target() {
    return QStringLiteral(
        R"~(H=/etc/hosts; n=0; while [ -L "$H" ] && [ $n -lt 32 ]; do t=$(readlink "$H"); case $t in /*) H=$t ;; *) H=${H%/*}/$t ;; esac; n=$((n+1)); done; find "${H%/*}/" -maxdepth 1 -type f -name "${H##*/}.zenlar-*" -exec rm -f {} + 2>/dev/null; )~");
}

// Succeeds when every start marker has its end marker (or, with `cutOffTail`, when the one left
// open is followed only by what a cut-off write leaves); otherwise says so and fails. awk
// reports an unreadable file itself.
QString unmatchedCheck(bool cutOffTail) {
    return QStringLiteral("awk") + (cutOffTail ? QStringLiteral(" -v cut=1") : QString()) +
           QStringLiteral(
               R"~( 'function w() { if (l) p=1; l = !/^0\.0\.0\.0 / && !/^$/; g = index("0.0.0.0 ", $0) == 1 || index(e, $0) == 1 } z { if (/# zenlar-adblock-end/) z=0; else w(); next } /# zenlar-adblock-start/ { z=1; p=0; l=0; e="# zenlar-adblock-end"; next } c { if (/# Corvanel-adblock-end/) c=0; else w(); next } /# Corvanel-adblock-start/ { c=1; p=0; l=0; e="# Corvanel-adblock-end"; next } END { if ((z || c) && (!cut || p || (l && !g))) { print "ad-block: /etc/hosts has an ad-block start marker without its end marker; nothing was removed." > "/dev/stderr"; exit 1 } }' "$H")~");
}

QString strip() {
    return QStringLiteral(
        R"~(sed -e '/# zenlar-adblock-start/,/# zenlar-adblock-end/d' -e '/# Corvanel-adblock-start/,/# Corvanel-adblock-end/d' "$H")~");
}

// Puts the content of "$T" in place of "$H" in one rename; N names the temporary file.
QString replace() {
    return QStringLiteral(
        R"~(N=$(mktemp "$H.zenlar-XXXXXXXX") && { if [ -e "$H" ]; then cp -p "$H" "$N"; else chmod 644 "$N" && /usr/sbin/chown root:wheel "$N"; fi; } && cat "$T" > "$N" && sync && mv -f "$N" "$H")~");
}

QString writeFailed() {
    return QStringLiteral(
        R"~([ -z "$N" ] || rm -f "$N" 2>/dev/null; echo 'ad-block: /etc/hosts could not be written; /etc/hosts unchanged.' >&2)~");
}

} // namespace

const QString& AdBlock::blockListUrl() {
    // Hosts format, one "0.0.0.0 <name>" line per blocked name; kept current by its maintainer.
    static const QString url = QStringLiteral("https://winhelp2002.mvps.org/hosts.txt");
    return url;
}

const QString& AdBlock::rebuildCommand() {
    static const QString command =
        target() +
        QStringLiteral(
            R"~(L=$(mktemp); T=$(mktemp); N=; r=1; if [ -z "$L" ] || [ -z "$T" ]; then echo 'ad-block: could not create temporary files; /etc/hosts unchanged.' >&2; elif ! curl -fsSL --max-time 30 )~") +
        blockListUrl() +
        QStringLiteral(
            R"~( -o "$L"; then echo 'ad-block: the block list could not be downloaded; /etc/hosts unchanged.' >&2; elif ! [ -s "$L" ]; then echo 'ad-block: the downloaded block list is empty; /etc/hosts unchanged.' >&2; elif ! grep -q '^0\.0\.0\.0 ' "$L"; then echo 'ad-block: the downloaded block list holds no entries; /etc/hosts unchanged.' >&2; elif ! { { ! [ -e "$H" ] && ! [ -L "$H" ]; } || )~") +
        unmatchedCheck(false) + QStringLiteral(R"~(; }; then :; elif { ! [ -e "$H" ] || )~") + strip() +
        QStringLiteral(
            R"~(; } > "$T" && { ! [ -s "$T" ] || [ -z "$(tail -c 1 "$T")" ] || echo >> "$T"; } && echo '# zenlar-adblock-start' >> "$T" && tr -d '\r\000' < "$L" | grep '^0\.0\.0\.0 ' | grep -vF -e '# zenlar-adblock-start' -e '# zenlar-adblock-end' -e '# Corvanel-adblock-start' -e '# Corvanel-adblock-end' >> "$T" && echo '# zenlar-adblock-end' >> "$T"; then if )~") +
        replace() +
        QStringLiteral(R"~(; then r=0; dscacheutil -flushcache; killall -HUP mDNSResponder; else )~") +
        writeFailed() +
        QStringLiteral(
            R"~(; fi; else echo 'ad-block: the new hosts file could not be built; /etc/hosts unchanged.' >&2; fi; rm -f "$L" "$T" 2>/dev/null; [ $r -eq 0 ])~");
    return command;
}

const QString& AdBlock::removeCommand() {
    static const QString command =
        target() +
        QStringLiteral(
            R"~(T=$(mktemp); N=; r=1; if [ -z "$T" ]; then echo 'ad-block: could not create a temporary file; /etc/hosts unchanged.' >&2; elif ! )~") +
        unmatchedCheck(true) + QStringLiteral(R"~(; then :; elif )~") + strip() +
        QStringLiteral(R"~( > "$T"; then if )~") + replace() + QStringLiteral(R"~(; then r=0; else )~") +
        writeFailed() +
        QStringLiteral(
            R"~(; fi; else echo 'ad-block: the new hosts file could not be built; /etc/hosts unchanged.' >&2; fi; rm -f "$T" 2>/dev/null; if [ $r -eq 0 ]; then dscacheutil -flushcache; killall -HUP mDNSResponder; fi; [ $r -eq 0 ])~");
    return command;
}

const QString& AdBlock::refreshIfActiveCommand() {
    static const QString command =
        QStringLiteral(
            R"~(if grep -qE '# zenlar-adblock-start|# Corvanel-adblock-start' /etc/hosts; then )~") +
        rebuildCommand() + QStringLiteral(R"~(; else echo 'Enable "Block Ads & Trackers" first.'; fi)~");
    return command;
}
