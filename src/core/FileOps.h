#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

// Listing, measuring, removing, writing and moving files the one careful way: walks never
// follow links and never see "." or "..", writes are atomic, moves never replace.
class FileOps {
public:
    FileOps() = delete;

    // The names in a folder, hidden ones included, never "." or "..", in the order the file
    // system lists them. A folder that cannot be listed (or a link to one) gives nothing.
    static QStringList entryNames(const QString& dir);

    // The sum of the own (lstat) sizes of everything beneath `path`: folders and links count
    // their own size, links are never followed, and the path's own entry is not counted, so a
    // plain file, an empty folder or a link measures 0. Entries that cannot be read add nothing.
    static qint64 sizeBeneath(const QString& path);

    // Removes `path` and, when it is a folder, everything inside. A link goes, never its target.
    // True when nothing is left at `path`.
    static bool removeAll(const QString& path);

    // Writes `bytes` to `path` in one step: readers see the old content or the new one, never a
    // part, and the new content is on the disk before it replaces the old. False when nothing
    // was written (a full disk included); the old content then stays as it was.
    static bool writeBytes(const QString& path, const QByteArray& bytes);
    static bool writeUtf8(const QString& path, const QString& text);

    // Removes what a write of `path` that was killed midway left beside it: regular files named
    // "<name>.XXXXXX" (six ASCII letters or digits). Nothing else of the folder is touched.
    static void removeWriteLeftovers(const QString& path);

    // Renames `from` to `to` unless something already stands at `to`; the rename itself decides
    // (no check before it). False when the move was refused or failed; `from` then stays.
    static bool moveNoReplace(const QString& from, const QString& to);

    // Sets aside a stored file that does not read, so that it is never overwritten or deleted:
    // moves `path` (a folder with its contents) to "<path>.unreadable-<yyyy-MM-dd>", then "-2",
    // "-3", ... while a name is taken. The new path, or none when the move failed otherwise.
    static std::optional<QString> moveAside(const QString& path);
};
