#include "tweaks/AdBlock.h"

// The /etc/hosts section is rewritten in place (cat over the file, never replaced), and only
// once the new content has been produced whole: every earlier step that fails leaves the file
// as it was, says why on standard error and makes the command exit non-zero. A download without
// a single "0.0.0.0 " entry (a captive portal's page, say) counts as empty: it would otherwise
// swap a working block for an empty one. Lists kept for Windows arrive with CRLF line endings;
// the carriage returns are dropped before the lines are taken, or each name would end in one
// and never match.
//
// A start marker without its end marker would make the sed range delete to the end of the
// file, taking the user's own lines with it; the awk check below walks the file exactly as the
// two sed ranges do and refuses such a file before anything is deleted.

namespace {

// Succeeds when every start marker has its end marker; otherwise says so and fails. awk reports
// an unreadable file itself.
QString unmatchedCheck() {
    return QStringLiteral(
        R"~(awk 'z { if (/# zenlar-adblock-end/) z=0; next } /# zenlar-adblock-start/ { z=1; next } c { if (/# Corvanel-adblock-end/) c=0; next } /# Corvanel-adblock-start/ { c=1; next } END { if (z || c) { print "ad-block: /etc/hosts has an ad-block start marker without its end marker; nothing was removed." > "/dev/stderr"; exit 1 } }' /etc/hosts)~");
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
            R"~(L=$(mktemp); T=$(mktemp); r=1; if [ -z "$L" ] || [ -z "$T" ]; then echo 'ad-block: could not create temporary files; /etc/hosts unchanged.' >&2; elif ! curl -fsSL --max-time 30 )~") +
        blockListUrl() +
        QStringLiteral(
            R"~( -o "$L"; then echo 'ad-block: the block list could not be downloaded; /etc/hosts unchanged.' >&2; elif ! [ -s "$L" ]; then echo 'ad-block: the downloaded block list is empty; /etc/hosts unchanged.' >&2; elif ! grep -q '^0\.0\.0\.0 ' "$L"; then echo 'ad-block: the downloaded block list holds no entries; /etc/hosts unchanged.' >&2; elif ! )~") +
        unmatchedCheck() + QStringLiteral(R"~(; then :; elif )~") + strip() +
        QStringLiteral(
            R"~( > "$T" && echo '# zenlar-adblock-start' >> "$T" && tr -d '\r' < "$L" | grep '^0\.0\.0\.0 ' | grep -vF -e '# zenlar-adblock-start' -e '# zenlar-adblock-end' -e '# Corvanel-adblock-start' -e '# Corvanel-adblock-end' >> "$T" && echo '# zenlar-adblock-end' >> "$T"; then if cat "$T" > /etc/hosts; then r=0; dscacheutil -flushcache; killall -HUP mDNSResponder; else echo 'ad-block: /etc/hosts could not be written.' >&2; fi; else echo 'ad-block: the new hosts file could not be built; /etc/hosts unchanged.' >&2; fi; rm -f "$L" "$T" 2>/dev/null; [ $r -eq 0 ])~");
    return command;
}

const QString& AdBlock::removeCommand() {
    static const QString command =
        QStringLiteral(
            R"~(T=$(mktemp); r=1; if [ -z "$T" ]; then echo 'ad-block: could not create a temporary file; /etc/hosts unchanged.' >&2; elif ! )~") +
        unmatchedCheck() + QStringLiteral(R"~(; then :; elif )~") + strip() +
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
