#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

// On macOS the system's own property-list reader parses these (the XML and binary formats of
// Info.plist files and launchd jobs); here libplist reads both.
class PropertyList {
public:
    PropertyList() = delete;

    // The tree of an XML or binary property list: dictionaries as QVariantMap, arrays as
    // QVariantList, strings as QString, integers as qint64, reals as double, booleans as bool,
    // dates as QDateTime (UTC), data as QByteArray. XML may be UTF-8 (with or without a
    // byte-order mark) or UTF-16 of either byte order after its mark. Nothing for bytes that are
    // not a complete, well-formed list, or that nest deeper or build more than any real list does.
    static std::optional<QVariant> fromData(const QByteArray& bytes);

    // The same for a file's bytes; nothing when it cannot be read (see RegularFile).
    static std::optional<QVariant> fromFile(const QString& path);
};
