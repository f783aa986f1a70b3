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

// An entry of that name, a link too, whether or not it leads anywhere.
bool isThere(const QString& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(nativePath(path), error));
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

// Adds the identifier an Info.plist declares, if any, to `ids`. False when the file is there
// but cannot be read or is refused.
bool addIdentifier(const QString& infoPlist, QSet<QString>& ids) {
    const std::optional<QVariant> tree = PropertyList::fromFile(infoPlist);
    if (!tree) return !isThere(infoPlist);
    if (tree->typeId() != QMetaType::QVariantMap) return true;
    const QVariant id = tree->toMap().value(QStringLiteral("CFBundleIdentifier"));
    if (id.typeId() == QMetaType::QString) ids.insert(id.toString());
    return true;
}

// Adds the identifiers a bundle declares: its own, or, for a wrapped one without its own, those
// of the apps it wraps. False when an Info.plist among them cannot be read.
bool addBundleIDs(const QString& bundle, QSet<QString>& ids) {
    const QString own = bundle + QStringLiteral("/Contents/Info.plist");
    if (isThere(own)) return addIdentifier(own, ids);
    QStringList plists{bundle + QStringLiteral("/WrappedBundle/Info.plist")};
    const QString wrapper = bundle + QStringLiteral("/Wrapper");
    for (const QString& name : FileOps::entryNames(wrapper))
        if (name.endsWith(QLatin1String(".app")) && isBundleFolder(wrapper + QLatin1Char('/') + name))
            plists << wrapper + QLatin1Char('/') + name + QStringLiteral("/Info.plist");
    bool readable = true;
    for (const QString& plist : plists)
        readable = addIdentifier(plist, ids) && readable;
    return readable;
}

// ASCII letters in lower case, whatever the locale; every other character as it is.
QString asciiFolded(const QString& text) {
    QString folded = text;
    for (QChar& c : folded)
        if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
    return folded;
}

QSet<QString> asciiFolded(const QSet<QString>& texts) {
    QSet<QString> folded;
    folded.reserve(texts.size());
    for (const QString& text : texts)
        folded.insert(asciiFolded(text));
    return folded;
}

// The rule, for a name and installed ids already folded.
bool isFoldedLeftover(QString name, const QSet<QString>& installed) {
    if (name.endsWith(QLatin1String(".savedstate"))) name.chop(int(qstrlen(".savedstate")));
    if (!name.contains(QLatin1Char('.')) || name.startsWith(QLatin1String("com.apple."))) return false;
    if (name == kBrand || name.startsWith(kBrand + QLatin1Char('.'))) return false;
    // Protected by an installed id equal to the name or to a prefix of it ending before a ".".
    for (qsizetype end = name.size(); end > 0; end = name.lastIndexOf(QLatin1Char('.'), end - 1))
        if (installed.contains(name.left(end))) return false;
    return true;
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

OrphanedAppScanner::Installed OrphanedAppScanner::installedBundleIDs(const QStringList& appDirs) {
    Installed installed;
    for (const QString& dir : appDirs) {
        // A folder that is itself a link (a user folder kept on another volume) is listed
        // through it.
        std::error_code error;
        const fs::path resolved = fs::canonical(nativePath(dir), error);
        if (error) continue;
        QStringList apps;
        findBundles(QFile::decodeName(QByteArray::fromStdString(resolved.string())), {".app"}, false, apps);
        for (const QString& app : apps) {
            bool readable = addBundleIDs(app, installed.ids);
            // Login items, extensions and XPC services live and keep data under their own ids.
            QStringList nested;
            findBundles(app + QStringLiteral("/Contents"), {".app", ".appex", ".xpc"}, true, nested);
            for (const QString& bundle : nested)
                readable = addBundleIDs(bundle, installed.ids) && readable;
            if (!readable) ++installed.unreadableApps;
        }
    }
    return installed;
}

bool OrphanedAppScanner::isLeftover(const QString& entryName, const QSet<QString>& installed) {
    return isFoldedLeftover(asciiFolded(entryName), asciiFolded(installed));
}

OrphanedAppScanner::Result OrphanedAppScanner::scan(const Environment& environment) {
    const Installed installed = installedBundleIDs(environment.appDirs);
    Result result;
    // An app whose id is not known may own any entry: none is offered while one is installed.
    result.unreadableApps = installed.unreadableApps;
    if (installed.unreadableApps > 0) return result;
    const QSet<QString> ids = asciiFolded(installed.ids);
    for (const QString& root : environment.roots) {
        for (const QString& name : FileOps::entryNames(root)) {
            if (!isFoldedLeftover(asciiFolded(name), ids)) continue;
            const QString path = root + QLatin1Char('/') + name;
            result.paths << path;
            result.sizes << directorySize(path);
            result.totalBytes += result.sizes.last();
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
