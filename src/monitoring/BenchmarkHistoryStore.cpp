/*
 * Turns benchmark records into an indented JSON array and back, strictly both ways: one bad
 * element rejects the whole array, and one record that would not read back stops the encoding.
 * Loading reads the bytes, parses them and sorts by date. Saving trims and encodes first, then
 * tests the file in place with the same parser, and only then writes, so a refused list leaves the
 * old file untouched. The background variants share one serial worker; the direct calls run on the
 * calling thread and are not ordered against it.
 */
#include "monitoring/BenchmarkHistoryStore.h"

#include "core/Brand.h"
#include "core/FileOps.h"
#include "core/Log.h"
#include "core/SerialQueue.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

namespace {

// Both parseRecord and encode use these keys. Changing one makes existing files unreadable as a
// whole, and the next save would then move them aside.
const QString kDate = QStringLiteral("date");
const QString kDisk = QStringLiteral("disk");
const QString kId = QStringLiteral("id");
const QString kMemoryBandwidth = QStringLiteral("memoryBandwidth");
const QString kMultiCore = QStringLiteral("multiCore");
const QString kSingleCore = QStringLiteral("singleCore");
const QString kTrigger = QStringLiteral("trigger");

// Created on first use and shared by all paths, so a save and a delete asked for one after the
// other cannot overlap.
SerialQueue& worker() {
    static SerialQueue queue(QStringLiteral("app.zenlar.benchmark.history"));
    return queue;
}

// A missing key gives an undefined value, which is not a double, so absence and a wrong type both
// end as nothing rather than as a score of 0. The range is not checked.
std::optional<double> score(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (!value.isDouble()) return std::nullopt;
    const double d = value.toDouble();
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

// Whether `text` has exactly the shape of `form`: "9" stands for an ASCII digit, "x" for a hex
// digit, any other character for itself. The history is read while the application starts, and a
// regular expression would be compiled for these two fixed forms first.
bool hasForm(QStringView text, QStringView form) {
    // Equal lengths let the loop below index both views with the same i.
    if (text.size() != form.size()) return false;
    for (qsizetype i = 0; i < form.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool digit = c >= u'0' && c <= u'9';
        switch (form[i].unicode()) {
        case u'9':
            if (!digit) return false;
            break;
        case u'x':
            if (!digit && !(c >= u'a' && c <= u'f') && !(c >= u'A' && c <= u'F')) return false;
            break;
        default:
            if (c != form[i].unicode()) return false;
        }
    }
    return true;
}

// The form is checked first because QUuid also takes text in braces, and answers text it cannot
// read with a null id instead of an error.
std::optional<QUuid> parseId(const QJsonValue& value) {
    if (!value.isString()) return std::nullopt;
    const QString text = value.toString();
    if (!hasForm(text, u"xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx")) return std::nullopt;
    return QUuid::fromString(text);
}

// All seven fields must be present and well formed; other keys in the object are ignored.
std::optional<BenchmarkRecord> parseRecord(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto id = parseId(object.value(kId));
    const auto date = object.value(kDate).isString()
                          ? BenchmarkHistoryStore::parseDate(object.value(kDate).toString())
                          : std::nullopt;
    const auto trigger = object.value(kTrigger).isString()
                             ? fromRaw<BenchmarkRecord::Trigger>(object.value(kTrigger).toString())
                             : std::nullopt;
    const auto singleCore = score(object, kSingleCore);
    const auto multiCore = score(object, kMultiCore);
    const auto memoryBandwidth = score(object, kMemoryBandwidth);
    const auto disk = score(object, kDisk);
    if (!id || !date || !trigger || !singleCore || !multiCore || !memoryBandwidth || !disk)
        return std::nullopt;
    // The values follow the order of the struct's fields. The four scores are all doubles, so a
    // swapped pair would still compile.
    return BenchmarkRecord{*id, *date, *trigger, *singleCore, *multiCore, *memoryBandwidth, *disk};
}

// Sets an unreadable file aside. False when it could not be moved.
bool moveAside(const QString& path) {
    if (const std::optional<QString> aside = FileOps::moveAside(path)) {
        Log::error(QStringLiteral("Benchmark history did not read; moved aside to ") + *aside);
        return true;
    }
    Log::error(QStringLiteral("Benchmark history did not read and could not be moved aside; not saved: ") +
               path);
    return false;
}

} // namespace

QString BenchmarkHistoryStore::url() {
    return Brand::supportDir() + QStringLiteral("/benchmark-history.json");
}

std::optional<QDateTime> BenchmarkHistoryStore::parseDate(const QString& text) {
    // The one form that is written, with a zone offset allowed; Qt's ISO reading alone would
    // also take fractions, missing seconds, a blank for the "T" and no zone (as local time).
    const QStringView t(text);
    const bool utc = hasForm(t, u"9999-99-99T99:99:99Z");
    if (!utc && !hasForm(t, u"9999-99-99T99:99:99+99:99") && !hasForm(t, u"9999-99-99T99:99:99-99:99"))
        return std::nullopt;
    // The form check has already put digits at these positions, so the conversion cannot fail.
    auto number = [&](qsizetype at, qsizetype length) { return t.mid(at, length).toInt(); };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2));
    // The form only asks for digits; month 13, 30 February or hour 25 get this far and are turned
    // away here.
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    int offset = 0;
    if (!utc) {
        const int hours = number(20, 2);
        const int minutes = number(23, 2);
        if (hours > 23 || minutes > 59) return std::nullopt;
        // Character 19 is the sign. For 10:04:12+01:00 the offset is (1 * 60 + 0) * 60 = 3600
        // seconds, and the result is 09:04:12 UTC; -05:30 gives -19800.
        offset = (hours * 60 + minutes) * 60 * (t[19] == u'-' ? -1 : 1);
    }
    const QDateTime dateTime(date, time, Qt::OffsetFromUTC, offset);
    if (!dateTime.isValid()) return std::nullopt;
    return dateTime.toUTC();
}

// An empty array is a valid history without records. Empty bytes are a JSON error and give
// nothing, which is why save tests for an empty file separately.
std::optional<QList<BenchmarkRecord>> BenchmarkHistoryStore::parse(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) return std::nullopt;
    QList<BenchmarkRecord> records;
    const QJsonArray array = document.array();
    records.reserve(array.size());
    for (const auto& value : array) {
        auto record = parseRecord(value);
        if (!record) return std::nullopt;
        records.append(std::move(*record));
    }
    // Records with equal dates keep their order from the file.
    std::stable_sort(records.begin(), records.end(),
                     [](const BenchmarkRecord& a, const BenchmarkRecord& b) { return a.date < b.date; });
    return records;
}

// Writes the records in the order given, without sorting. Dates are cut to whole seconds, so a
// record with milliseconds does not compare equal after a round trip.
std::optional<QByteArray> BenchmarkHistoryStore::encode(const QList<BenchmarkRecord>& records) {
    QJsonArray array;
    for (const BenchmarkRecord& r : records) {
        // JSON has no infinity or NaN; Qt would write null, which score() refuses, and the whole
        // file would be lost to the next load.
        for (const double d : {r.singleCore, r.multiCore, r.memoryBandwidth, r.disk})
            if (!std::isfinite(d)) return std::nullopt;
        // A date that does not read back (invalid, or past the year 9999) would make the whole
        // file unreadable.
        if (!r.date.isValid()) return std::nullopt;
        // The Z is quoted text in the format, not a conversion, so the date has to be in UTC
        // before it is formatted.
        const QString date = r.date.toUTC().toString(u"yyyy-MM-dd'T'HH:mm:ss'Z'");
        if (!BenchmarkHistoryStore::parseDate(date)) return std::nullopt;
        QJsonObject object; // keeps its keys sorted, which is the order written
        object.insert(kDate, date);
        object.insert(kDisk, r.disk);
        object.insert(kId, r.id.toString(QUuid::WithoutBraces).toUpper());
        object.insert(kMemoryBandwidth, r.memoryBandwidth);
        object.insert(kMultiCore, r.multiCore);
        object.insert(kSingleCore, r.singleCore);
        object.insert(kTrigger, rawValue(r.trigger));
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

// Leaves a file it cannot parse where it is; only a later save moves it aside.
QList<BenchmarkRecord> BenchmarkHistoryStore::load(const QString& path) {
    const std::optional<QByteArray> bytes = RegularFile::read(path);
    if (!bytes) return {};
    return parse(*bytes).value_or(QList<BenchmarkRecord>{});
}

void BenchmarkHistoryStore::save(const QList<BenchmarkRecord>& records, const QString& path) {
    // Keeps the tail of the list: of 405 records, mid(5) drops the first five. The caller must
    // therefore pass the newest records last, as load returns them.
    const auto bytes =
        encode(records.size() > kMaxRecords ? records.mid(records.size() - kMaxRecords) : records);
    if (!bytes) return;

    // Keep a file that does not read rather than replace it with this process's runs alone. It
    // is read as the load reads it: what the load cannot take is no history to replace.
    const QFileInfo info(path);
    if (info.exists()) {
        const std::optional<QByteArray> old = RegularFile::read(path);
        // An empty file holds nothing worth keeping, so it counts as readable although parse
        // rejects it, and is simply replaced.
        const bool readable = old && (old->isEmpty() || parse(*old).has_value());
        if (!readable && !moveAside(path)) return;
    }

    QDir().mkpath(info.absolutePath());
    if (!FileOps::writeBytes(path, *bytes))
        Log::error(QStringLiteral("Benchmark history not saved: ") + path);
}

// The result of the removal is ignored, so deleting a file that is not there does nothing.
void BenchmarkHistoryStore::deleteFile(const QString& path) {
    QFile::remove(path);
}

QFuture<void> BenchmarkHistoryStore::saveInBackground(const QList<BenchmarkRecord>& records,
                                                      const QString& path) {
    // The lambda holds its own copies, so later changes to the caller's list do not reach a save
    // still waiting in the queue.
    return worker().run([records, path] { save(records, path); });
}

QFuture<void> BenchmarkHistoryStore::deleteInBackground(const QString& path) {
    return worker().run([path] { deleteFile(path); });
}
