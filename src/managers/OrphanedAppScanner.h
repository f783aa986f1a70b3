#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>

// Entries in the user's Library named like a bundle identifier that no installed application
// owns. Blocking: run it in a background task.
class OrphanedAppScanner {
public:
    OrphanedAppScanner() = delete;

    struct Result {
        QStringList paths; // absolute, in the order found
        qint64 totalBytes = 0;
        // Applications whose data cannot be told apart: while any is installed nothing is found.
        int unreadableApps = 0;
        QList<qint64> sizes; // each path's share of totalBytes, in the order of `paths`
        bool operator==(const Result&) const = default;
    };

    // Where it looks and how it removes; system() gives the real ones.
    struct Environment {
        QStringList roots;                          // scanRoots()
        QStringList appDirs;                        // appDirs()
        std::function<void(const QString&)> remove; // FileOps::removeAll
    };
    static Environment system();

    // The six Library folders searched, "~" expanded from the home folder.
    static QStringList scanRoots();
    // "/Applications" and the user's own Applications folder.
    static QStringList appDirs();

    struct Installed {
        QSet<QString> ids; // as the bundles declare them
        // Applications with an Info.plist (theirs or a nested bundle's) that is there but cannot
        // be read: their identifiers are not known.
        int unreadableApps = 0;
    };
    // The identifiers of every application in the folders (sub-folders too) and of the
    // applications, extensions and XPC services nested inside them.
    static Installed installedBundleIDs(const QStringList& appDirs);
    // Whether a Library entry of that name is a leftover while `installed` is what is installed.
    // Letter case is ignored (ASCII only, whatever the locale), as the Mac's disk ignores it.
    static bool isLeftover(const QString& entryName, const QSet<QString>& installed);

    static Result scan(const Environment& environment = system());
    static qint64 directorySize(const QString& path);
    // Removes each path in order; one that cannot be removed is skipped.
    static void deletePaths(const QStringList& paths, const Environment& environment = system());
};
