#include "managers/OrphanedAppScanner.h"

#include "core/FileOps.h"
#include "platform/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QVariantMap>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

const QString kBrand = QStringLiteral("app.zenlar");

std::optional<QString> bundleID(const QString& bundle) {
    const std::optional<QVariant> tree =
        PropertyList::fromFile(bundle + QStringLiteral("/Contents/Info.plist"));
    if (!tree || tree->typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariant id = tree->toMap().value(QStringLiteral("CFBundleIdentifier"));
    if (id.typeId() != QMetaType::QString) return std::nullopt;
    return id.toString();
}

bool isFolder(const QString& path) {
    std::error_code error;
    return fs::is_directory(fs::symlink_status(fs::path(QFile::encodeName(path).toStdString()), error));
}

bool endsWithAny(const QString& name, std::initializer_list<const char*> suffixes) {
    for (const char* suffix : suffixes)
        if (name.endsWith(QLatin1String(suffix))) return true;
    return false;
}

// Every folder below `root` whose name has one of the suffixes, following no links. When
// `intoBundles` is false a found bundle is not entered.
void findBundles(const QString& root, std::initializer_list<const char*> suffixes, bool intoBundles,
                 QStringList& found) {
    std::vector<QString> pending{root};
    while (!pending.empty()) {
        const QString dir = pending.back();
        pending.pop_back();
        for (const QString& name : FileOps::entryNames(dir)) {
            const QString path = dir + QLatin1Char('/') + name;
            if (!isFolder(path)) continue;
            const bool bundle = endsWithAny(name, suffixes);
            if (bundle) found << path;
            if (!bundle || intoBundles) pending.push_back(path);
        }
    }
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
        QStringList apps;
        findBundles(dir, {".app"}, false, apps);
        for (const QString& app : apps) {
            if (std::optional<QString> id = bundleID(app)) ids.insert(*id);
            // Login items, extensions and XPC services live and keep data under their own ids.
            QStringList nested;
            findBundles(app + QStringLiteral("/Contents"), {".app", ".appex", ".xpc"}, true, nested);
            for (const QString& bundle : nested)
                if (std::optional<QString> id = bundleID(bundle)) ids.insert(*id);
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
