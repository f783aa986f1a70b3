#include "managers/PriorityManager.h"

#include "core/ShellQuote.h"

namespace {

// The pgrep patterns of the six catalog targets, in catalog order.
const char* const kTargetPatterns[] = {
    "mDNSResponder", "Firefox.app", "Google Chrome", "com.docker", "sshd", "mediaanalysisd",
};

// Name prefixes of priority agents: ours, then those written under the former product name.
const char* const kAgentPrefixes[] = {"app.zenlar.priority.", "com.corvanel.priority."};

} // namespace

QStringList PriorityManager::revertScriptLines() {
    QStringList lines;
    lines << QStringLiteral("# Process priorities → reset to default (nice 0):");
    for (const char* pattern : kTargetPatterns) {
        // renice's absolute form: "-n 0" would add nothing to the current value instead of
        // setting it.
        lines << QStringLiteral("sudo /usr/bin/renice 0 -p $(pgrep -f ") +
                     shellQuote(QString::fromUtf8(pattern)) +
                     QStringLiteral(" 2>/dev/null) 2>/dev/null; true");
    }
    lines << QStringLiteral("# Remove zenlar priority LaunchAgents (both current and pre-rename names):");
    for (const char* prefix : kAgentPrefixes) {
        lines
            << QStringLiteral(R"~(for f in "$HOME/Library/LaunchAgents/")~") + QString::fromUtf8(prefix) +
                   QStringLiteral(
                       R"~(*.plist; do [ -f "$f" ] && { launchctl unload "$f" 2>/dev/null; rm -f "$f"; }; done; true)~");
    }
    return lines;
}
