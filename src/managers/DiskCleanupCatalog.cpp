#include "managers/DiskCleanupCatalog.h"

namespace {

CleanupItem item(const char* id, const char* title, const char* blurb, const char* icon, Risk risk,
                 const char* sizeCommand, const QString& clearCommand, const char* actionLabel,
                 bool destructive, const char* checkCommand) {
    return {QString::fromUtf8(id),
            QString::fromUtf8(title),
            QString::fromUtf8(blurb),
            QString::fromUtf8(icon),
            risk,
            QString::fromUtf8(sizeCommand),
            clearCommand,
            QString::fromUtf8(actionLabel),
            destructive,
            checkCommand ? std::optional<QString>(QString::fromUtf8(checkCommand)) : std::nullopt};
}

// Removes what `dir/*` names (dot-files stay) without putting the names on one command line,
// which a crowded folder overflows. find does not enter a `dir` that is itself a link, just as
// du does not measure through it, so a linked folder is left alone by both. A missing or empty
// folder leaves nothing; anything left is a failure that says how much.
QString clearEntries(const char* dir) {
    const QString entries = QStringLiteral("find ") + QString::fromUtf8(dir) +
                            QStringLiteral(R"~( -mindepth 1 -maxdepth 1 ! -name '.*')~");
    return entries + QStringLiteral(" -exec rm -rf {} + 2>/dev/null; ") + entries +
           QStringLiteral(
               R"~( -print0 2>/dev/null | tr -dc '\000' | wc -c | awk '$1 > 0 { print $1 ($1 == 1 ? " entry" : " entries") " could not be removed."; exit 1 }' >&2)~");
}

QList<CleanupItem> buildCatalog() {
    return {
        item("trash", "Empty Trash", "Permanently deletes everything in the Trash.", "trash", Risk::safe,
             R"~(du -sh ~/.Trash 2>/dev/null | awk '{print $1}')~",
             R"~(osascript -e 'tell application "Finder" to empty trash' 2>/dev/null; true)~", "Empty", true,
             nullptr),
        // Measures each entry with its own operand, split at NUL bytes so names with blanks stay
        // whole, in batches that fit a command line however many entries there are (about 128 Ki
        // characters of names, 512 KiB at the most, where a Mac allows 1 MiB), each with /dev/null
        // besides, so an empty batch never measures the working folder. The function that runs
        // them is named du and heads the pipeline, returning the worst status of its runs, so
        // that a du that cannot run or dies shows and is named; prints du's -h form.
        item(
            "user-caches", "App Caches",
            "~/Library/Caches — every app rebuilds what it needs here automatically. Apple's own protected "
            "caches (Music, CloudKit, Safari…) are skipped entirely.",
            "internaldrive", Risk::safe,
            R"~(du () { local e s w=0 n=0; local -a b; for e in ${(0)"$(find ~/Library/Caches -mindepth 1 -maxdepth 1 -not -iname 'com.apple.*' -print0 2>/dev/null)"}; do b+=("$e"); (( n += ${#e} + 1 )); if (( n > 131072 )); then command du -sk $b /dev/null; s=$?; (( s > w )) && w=$s; b=() n=0; fi; done; command du -sk $b /dev/null; s=$?; (( s > w )) && w=$s; return $w }; du 2>/dev/null | awk '{ s += $1 } END { u = "KMGTP"; i = 1; while (s >= 999.5 && i < 5) { s /= 1024; i++ } if (s == 0) print "0B"; else if (s < 9.95) printf "%.1f%s\n", s, substr(u, i, 1); else printf "%.0f%s\n", s, substr(u, i, 1) }')~",
            R"~(find ~/Library/Caches -mindepth 1 -maxdepth 1 -not -iname 'com.apple.*' -exec rm -rf {} + 2>/dev/null; true)~",
            "Clear", false, nullptr),
        item("xcode-derived", "Xcode DerivedData",
             "Pure build cache — Xcode regenerates it on the next build.", "hammer", Risk::safe,
             R"~(du -sh ~/Library/Developer/Xcode/DerivedData 2>/dev/null | awk '{print $1}')~",
             clearEntries(R"~(~/Library/Developer/Xcode/DerivedData)~"), "Clear", false,
             R"~(test -d ~/Library/Developer/Xcode)~"),
        item("xcode-device-support", "Old iOS Device Support",
             "Debug symbols for iOS versions you've connected. Xcode re-downloads the one you need.",
             "iphone", Risk::moderate,
             R"~(du -sh ~/Library/Developer/Xcode/iOS\ DeviceSupport 2>/dev/null | awk '{print $1}')~",
             clearEntries(R"~(~/Library/Developer/Xcode/iOS\ DeviceSupport)~"), "Clear", false,
             R"~(test -d ~/Library/Developer/Xcode/iOS\ DeviceSupport)~"),
        item("simulator-caches", "Simulator Caches", "CoreSimulator's own cache — safe, rebuilds as needed.",
             "apps.iphone", Risk::safe,
             R"~(du -sh ~/Library/Developer/CoreSimulator/Caches 2>/dev/null | awk '{print $1}')~",
             clearEntries(R"~(~/Library/Developer/CoreSimulator/Caches)~"), "Clear", false,
             R"~(test -d ~/Library/Developer/CoreSimulator)~"),
        item("unavailable-simulators", "Unavailable Simulators",
             "Orphaned simulator runtimes left behind by Xcode updates (count, not size).", "xmark.circle",
             Risk::safe, R"~(xcrun simctl list devices unavailable 2>/dev/null | grep -c unavailable)~",
             R"~(xcrun simctl delete unavailable 2>/dev/null; true)~", "Delete", false,
             R"~(command -v xcrun)~"),
        item("homebrew-cache", "Homebrew Cache",
             "Downloaded bottles/archives for formulae you've already installed.", "shippingbox", Risk::safe,
             R"~(du -sh "$(brew --cache 2>/dev/null)" 2>/dev/null | awk '{print $1}')~",
             R"~(brew cleanup -s 2>/dev/null; true)~", "Clear", false, R"~(command -v brew)~"),
        item("npm-cache", "npm Cache", "~/.npm — reinstalled packages just re-download.", "cube", Risk::safe,
             R"~(du -sh ~/.npm 2>/dev/null | awk '{print $1}')~",
             R"~(npm cache clean --force 2>/dev/null; true)~", "Clear", false, R"~(command -v npm)~"),
        item("pip-cache", "pip Cache", "Downloaded Python wheels — pip re-fetches on next install.",
             "terminal", Risk::safe, R"~(du -sh ~/Library/Caches/pip 2>/dev/null | awk '{print $1}')~",
             R"~((pip cache purge 2>/dev/null || pip3 cache purge 2>/dev/null); true)~", "Clear", false,
             R"~(command -v pip3 || command -v pip)~"),
        item("crash-reports", "Crash & Diagnostic Reports",
             "~/Library/Logs/DiagnosticReports — crash logs and spin reports macOS keeps after every app "
             "crash.",
             "exclamationmark.triangle", Risk::safe,
             R"~(du -sh ~/Library/Logs/DiagnosticReports 2>/dev/null | awk '{print $1}')~",
             clearEntries(R"~(~/Library/Logs/DiagnosticReports)~"), "Clear", false,
             R"~(test -d ~/Library/Logs/DiagnosticReports)~"),
        item("quicklook-cache", "QuickLook Thumbnail Cache",
             "Rebuilds instantly the next time you preview a file — often bloated after browsing large "
             "photo/video folders.",
             "eye", Risk::safe, R"~(echo '—')~",
             R"~(qlmanage -r cache 2>/dev/null; qlmanage -r 2>/dev/null; true)~", "Reset", false, nullptr),
        item("mobilesync-backups", "iOS Device Backups",
             "Finder/iTunes-style backups can be large and irreplaceable — reveals them instead of deleting.",
             "iphone.gen3", Risk::moderate,
             R"~(du -sh ~/Library/Application\ Support/MobileSync/Backup 2>/dev/null | awk '{print $1}')~",
             R"~(open ~/Library/Application\ Support/MobileSync/Backup 2>/dev/null; true)~",
             "Reveal in Finder", false, R"~(test -d ~/Library/Application\ Support/MobileSync/Backup)~"),
        item(
            "docker-raw", "Docker Data (Docker.raw)",
            "Every image, container, and volume lives in one sparse disk image. Shows the space it really "
            "occupies, not the much larger size it's allowed to grow to. Requires Docker Desktop running — "
            "deletes all unused images, stopped containers, and anonymous volumes.",
            "shippingbox.fill", Risk::advanced,
            R"~(du -h ~/Library/Containers/com.docker.docker/Data/vms/0/data/Docker.raw 2>/dev/null | awk '{print $1}')~",
            R"~(docker system prune -af --volumes 2>&1)~", "Prune", true,
            R"~(test -f ~/Library/Containers/com.docker.docker/Data/vms/0/data/Docker.raw)~"),
    };
}

} // namespace

const QList<CleanupItem>& DiskCleanupCatalog::items() {
    static const QList<CleanupItem> catalog = buildCatalog();
    return catalog;
}
