#include "managers/OrphanedAppScanner.h"

#include "core/FileOps.h"
#include "platform/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantMap>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

const QString kBrand = QStringLiteral("app.zenlar");

std::optional<QString> identifierIn(const QString& infoPlist) {
    const std::optional<QVariant> tree = PropertyList::fromFile(infoPlist);
    if (!tree || tree->typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariant id = tree->toMap().value(QStringLiteral("CFBundleIdentifier"));
    if (id.typeId() != QMetaType::QString) return std::nullopt;
    return id.toString();
}

fs::path nativePath(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

bool isFolder(const QString& path) {
    std::error_code error;
    return fs::is_directory(fs::symlink_status(nativePath(path), error));
}

// A bundle kept elsewhere may be linked in: a link to a folder counts as the bundle.
bool isBundleFolder(const QString& path) {
    std::error_code error;
    return fs::is_directory(fs::status(nativePath(path), error));
}

bool endsWithAny(const QString& name, std::initializer_list<const char*> suffixes) {
    for (const char* suffix : suffixes)
        if (name.endsWith(QLatin1String(suffix))) return true;
    return false;
}

// Every folder below `root` whose name has one of the suffixes. Only a bundle may be a link to
// a folder; the walk follows no link, so a link loop cannot hold it. When `intoBundles` is
// false a found bundle is not entered.
void findBundles(const QString& root, std::initializer_list<const char*> suffixes, bool intoBundles,
                 QStringList& found) {
    std::vector<QString> pending{root};
    while (!pending.empty()) {
        const QString dir = pending.back();
        pending.pop_back();
        for (const QString& name : FileOps::entryNames(dir)) {
            const QString path = dir + QLatin1Char('/') + name;
            const bool bundle = endsWithAny(name, suffixes);
            if (bundle ? !isBundleFolder(path) : !isFolder(path)) continue;
            if (bundle) found << path;
            if ((!bundle || intoBundles) && isFolder(path)) pending.push_back(path);
        }
    }
}

// The identifiers a bundle declares: its own, or, for a wrapped one without its own, those of
// the apps it wraps.
QStringList bundleIDs(const QString& bundle) {
    const QString own = bundle + QStringLiteral("/Contents/Info.plist");
    if (QFileInfo::exists(own)) {
        const std::optional<QString> id = identifierIn(own);
        return id ? QStringList{*id} : QStringList{};
    }
    QStringList plists{bundle + QStringLiteral("/WrappedBundle/Info.plist")};
    const QString wrapper = bundle + QStringLiteral("/Wrapper");
    for (const QString& name : FileOps::entryNames(wrapper))
        if (name.endsWith(QLatin1String(".app")) && isBundleFolder(wrapper + QLatin1Char('/') + name))
            plists << wrapper + QLatin1Char('/') + name + QStringLiteral("/Info.plist");
    QStringList ids;
    for (const QString& plist : plists)
        if (std::optional<QString> id = identifierIn(plist)) ids << *id;
    return ids;
}

} // namespace

OrphanedAppScanner::Environment OrphanedAppScanner::system() {
    return {scanRoots(), appDirs(), [](const QString& path) { FileOps::removeAll(path); }};
}

QStringList OrphanedAppScanner::scanRoots() {
    const QString home = QDir::homePath();
    return {
        home + QStringLiteral("/Library/Caches"),
        home + QStringLiteral("/Library/Application Support"),
        home + QStringLiteral("/Library/Saved Application State"),
        home + QStringLiteral("/Library/HTTPStorages"),
        home + QStringLiteral("/Library/WebKit"),
        home + QStringLiteral("/Library/Containers"),
    };
}

QStringList OrphanedAppScanner::appDirs() {
    return {QStringLiteral("/Applications"), QDir::homePath() + QStringLiteral("/Applications")};
}

QSet<QString> OrphanedAppScanner::installedBundleIDs(const QStringList& appDirs) {
    QSet<QString> ids;
    for (const QString& dir : appDirs) {
        // A folder that is itself a link (a user folder kept on another volume) is listed
        // through it.
        std::error_code error;
        const fs::path resolved = fs::canonical(nativePath(dir), error);
        if (error) continue;
        QStringList apps;
        findBundles(QFile::decodeName(QByteArray::fromStdString(resolved.string())), {".app"}, false, apps);
        for (const QString& app : apps) {
            for (const QString& id : bundleIDs(app))
                ids.insert(id);
            // Login items, extensions and XPC services live and keep data under their own ids.
            QStringList nested;
            findBundles(app + QStringLiteral("/Contents"), {".app", ".appex", ".xpc"}, true, nested);
            for (const QString& bundle : nested)
                for (const QString& id : bundleIDs(bundle))
                    ids.insert(id);
        }
    }
    return ids;
}

bool OrphanedAppScanner::isLeftover(const QString& entryName, const QSet<QString>& installed) {
    QString name = entryName;
    if (name.endsWith(QLatin1String(".savedState"))) name.chop(int(qstrlen(".savedState")));
    if (!name.contains(QLatin1Char('.')) || name.startsWith(QLatin1String("com.apple."))) return false;
    if (name == kBrand || name.startsWith(kBrand + QLatin1Char('.'))) return false;
    // Protected by an installed id equal to the name or to a prefix of it ending before a ".".
    for (qsizetype end = name.size(); end > 0; end = name.lastIndexOf(QLatin1Char('.'), end - 1))
        if (installed.contains(name.left(end))) return false;
    return true;
}

OrphanedAppScanner::Result OrphanedAppScanner::scan(const Environment& environment) {
    const QSet<QString> installed = installedBundleIDs(environment.appDirs);
    Result result;
    for (const QString& root : environment.roots) {
        for (const QString& name : FileOps::entryNames(root)) {
            if (!isLeftover(name, installed)) continue;
            const QString path = root + QLatin1Char('/') + name;
            result.paths << path;
            result.totalBytes += directorySize(path);
        }
    }
    return result;
}

qint64 OrphanedAppScanner::directorySize(const QString& path) {
    return FileOps::sizeBeneath(path);
}

void OrphanedAppScanner::deletePaths(const QStringList& paths, const Environment& environment) {
    for (const QString& path : paths)
        environment.remove(path);
}
