#pragma once

#include "monitoring/BenchmarkRecord.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>
#include <optional>

// The benchmark history file, ~/Library/Application Support/zenlar/benchmark-history.json: one
// JSON array of records, oldest first. No state; nothing here reports a failure to its caller
// (a save that could not write logs an ERROR line).
class BenchmarkHistoryStore {
public:
    BenchmarkHistoryStore() = delete;

    static constexpr qsizetype kMaxRecords = 400;

    static QString url();

    // The stored records sorted by date, earliest first (stable); empty for a missing file and
    // for any file that does not read as a whole.
    static QList<BenchmarkRecord> load(const QString& path = url());
    // Writes the last 400 records atomically, creating the folder; a failed write keeps the old
    // file whole. A file in place that the load would not read is first moved aside, never
    // overwritten; when that move fails nothing is written.
    static void save(const QList<BenchmarkRecord>& records, const QString& path = url());
    // Removes the file; the folder stays.
    static void deleteFile(const QString& path = url());

    // save and deleteFile on the store's one serial worker, so they land in the order asked.
    // The path is taken on the caller's thread.
    static QFuture<void> saveInBackground(const QList<BenchmarkRecord>& records, const QString& path = url());
    static QFuture<void> deleteInBackground(const QString& path = url());

    // ---- pure pieces, public so they can be checked ----
    // The records of a file's bytes, or nothing when any part of it is malformed.
    static std::optional<QList<BenchmarkRecord>> parse(const QByteArray& bytes);
    // The file's bytes for these records (all of them), or nothing when a score is not finite
    // or a date would not read back.
    static std::optional<QByteArray> encode(const QList<BenchmarkRecord>& records);
    // "2025-03-05T09:04:12Z" or "2025-03-05T10:04:12+01:00"; nothing for any other form.
    static std::optional<QDateTime> parseDate(const QString& text);
};
