#include "tweaks/AdBlock.h"

// The /etc/hosts section is rewritten in place (cat over the file, never replaced), and only
// once the new content has been produced whole: every earlier step that fails leaves the file
// as it was, says why on standard error and makes the command exit non-zero. A download without
// a single "0.0.0.0 " entry (a captive portal's page, say) counts as empty: it would otherwise
// swap a working block for an empty one. Lists kept for Windows arrive with CRLF line endings;
// the carriage returns are dropped before the lines are taken, or each name would end in one
// and never match. NUL bytes are dropped with them: grep takes a list holding one for binary
// and passes on none of its lines, or none past the first NUL.
//
// The final write can still fail midway (a full disk): it would leave the user's lines, the
// start marker and part of the entries. The rebuild keeps a copy of the file and writes it back
// then. The kept lines may lack a final line feed; one is added before the start marker, or the
// marker would be glued to the user's last line and deleted with it next time.
//
// A start marker without its end marker would make the sed range delete to the end of the
// file, taking the user's own lines with it; the awk check below walks the file exactly as the
// two sed ranges do and refuses such a file before anything is deleted. The remove accepts the
// one such shape a cut-off write leaves, where that range takes only ours: after the start
// marker, entries or empty lines to the end of the file, the last perhaps cut inside an entry
// or inside the end marker.

namespace {

// Succeeds when every start marker has its end marker (or, with `cutOffTail`, when the one left
// open is followed only by what a cut-off write leaves); otherwise says so and fails. awk
// reports an unreadable file itself.
QString unmatchedCheck(bool cutOffTail) {
    return QStringLiteral("awk") + (cutOffTail ? QStringLiteral(" -v cut=1") : QString()) +
           QStringLiteral(
               R"~( 'function w() { if (l) p=1; l = !/^0\.0\.0\.0 / && !/^$/; g = index("0.0.0.0 ", $0) == 1 || index(e, $0) == 1 } z { if (/# zenlar-adblock-end/) z=0; else w(); next } /# zenlar-adblock-start/ { z=1; p=0; l=0; e="# zenlar-adblock-end"; next } c { if (/# Corvanel-adblock-end/) c=0; else w(); next } /# Corvanel-adblock-start/ { c=1; p=0; l=0; e="# Corvanel-adblock-end"; next } END { if ((z || c) && (!cut || p || (l && !g))) { print "ad-block: /etc/hosts has an ad-block start marker without its end marker; nothing was removed." > "/dev/stderr"; exit 1 } }' /etc/hosts)~");
}

QString strip() {
    return QStringLiteral(
        R"~(sed -e '/# zenlar-adblock-start/,/# zenlar-adblock-end/d' -e '/# Corvanel-adblock-start/,/# Corvanel-adblock-end/d' /etc/hosts)~");
}

} // namespace

const QString& AdBlock::blockListUrl() {
    // Hosts format, one "0.0.0.0 <name>" line per blocked name; kept current by its maintainer.
    static const QString url = QStringLiteral("https://winhelp2002.mvps.org/hosts.txt");
    return url;
}

const QString& AdBlock::rebuildCommand() {
    static const QString command =
        QStringLiteral(
            R"~(L=$(mktemp); T=$(mktemp); B=$(mktemp); r=1; if [ -z "$L" ] || [ -z "$T" ] || [ -z "$B" ]; then echo 'ad-block: could not create temporary files; /etc/hosts unchanged.' >&2; elif ! curl -fsSL --max-time 30 )~") +
        blockListUrl() +
        QStringLiteral(
            R"~( -o "$L"; then echo 'ad-block: the block list could not be downloaded; /etc/hosts unchanged.' >&2; elif ! [ -s "$L" ]; then echo 'ad-block: the downloaded block list is empty; /etc/hosts unchanged.' >&2; elif ! grep -q '^0\.0\.0\.0 ' "$L"; then echo 'ad-block: the downloaded block list holds no entries; /etc/hosts unchanged.' >&2; elif ! )~") +
        unmatchedCheck(false) + QStringLiteral(R"~(; then :; elif )~") + strip() +
        QStringLiteral(
            R"~( > "$T" && { ! [ -s "$T" ] || [ -z "$(tail -c 1 "$T")" ] || echo >> "$T"; } && echo '# zenlar-adblock-start' >> "$T" && tr -d '\r\000' < "$L" | grep '^0\.0\.0\.0 ' | grep -vF -e '# zenlar-adblock-start' -e '# zenlar-adblock-end' -e '# Corvanel-adblock-start' -e '# Corvanel-adblock-end' >> "$T" && echo '# zenlar-adblock-end' >> "$T" && cat /etc/hosts > "$B"; then if cat "$T" > /etc/hosts; then r=0; dscacheutil -flushcache; killall -HUP mDNSResponder; else cat "$B" > /etc/hosts; echo 'ad-block: /etc/hosts could not be written.' >&2; fi; else echo 'ad-block: the new hosts file could not be built; /etc/hosts unchanged.' >&2; fi; rm -f "$L" "$T" "$B" 2>/dev/null; [ $r -eq 0 ])~");
    return command;
}

const QString& AdBlock::removeCommand() {
    static const QString command =
        QStringLiteral(
            R"~(T=$(mktemp); r=1; if [ -z "$T" ]; then echo 'ad-block: could not create a temporary file; /etc/hosts unchanged.' >&2; elif ! )~") +
        unmatchedCheck(true) + QStringLiteral(R"~(; then :; elif )~") + strip() +
        QStringLiteral(
            R"~( > "$T"; then if cat "$T" > /etc/hosts; then r=0; else echo 'ad-block: /etc/hosts could not be written.' >&2; fi; else echo 'ad-block: the new hosts file could not be built; /etc/hosts unchanged.' >&2; fi; rm -f "$T" 2>/dev/null; if [ $r -eq 0 ]; then dscacheutil -flushcache; killall -HUP mDNSResponder; fi; [ $r -eq 0 ])~");
    return command;
}

const QString& AdBlock::refreshIfActiveCommand() {
    static const QString command =
        QStringLiteral(
            R"~(if grep -qE '# zenlar-adblock-start|# Corvanel-adblock-start' /etc/hosts; then )~") +
        rebuildCommand() + QStringLiteral(R"~(; else echo 'Enable "Block Ads & Trackers" first.'; fi)~");
    return command;
}
