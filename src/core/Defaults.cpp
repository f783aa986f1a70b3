#include "core/Defaults.h"

#include "core/FileOps.h"
#include "core/Log.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSettings>
#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <optional>
#include <sys/stat.h>

namespace {

// One QSettings per call: separate instances are safe on separate threads, and each one sees
// the file as the home folder names it now.
QSettings open(const QString& path) {
    return QSettings(path, QSettings::IniFormat);
}

// What a reader gets for every key, lists and single values alike (QSettings reads a
// one-element list back as a plain string).
QMap<QString, QString> contents(const QSettings& settings) {
    QMap<QString, QString> values;
    for (const QString& key : settings.allKeys()) {
        const QVariant value = settings.value(key);
        values.insert(key, value.typeId() == QMetaType::QStringList
                               ? value.toStringList().join(QChar(u'\x1f'))
                               : value.toString());
    }
    return values;
}

qint64 modifiedMs(const struct stat& info) {
    return qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
}

// QSettings keeps what it read of a file for as long as its size and its time of change (in
// milliseconds) stay the same; a new content written within the same millisecond as the old
// one gets a time one millisecond later, so that no reader keeps the old one.
void stampAfter(const QByteArray& native, const std::optional<struct stat>& before) {
    struct stat after {};
    if (!before || ::stat(native.constData(), &after) != 0 || modifiedMs(after) > modifiedMs(*before)) return;
    const qint64 ms = modifiedMs(*before) + 1;
    const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(ms / 1000), long(ms % 1000) * 1000000}};
    ::utimensat(AT_FDCWD, native.constData(), times, 0);
}

// QSettings saves through QSaveFile::commit(), which reports success when the flush of its
// buffer fails on a full disk and then puts the short file in place of the old one. So the
// change is made by QSettings in a scratch copy, read back by a fresh reader, and only then put
// in place by the atomic writer. One change at a time, so none undoes another.
bool change(const QString& path, const std::function<void(QSettings&)>& edit) {
    static std::mutex mutex;
    const std::lock_guard guard(mutex);
    const QByteArray native = QFile::encodeName(path);
    std::optional<struct stat> before;
    if (struct stat info{}; ::stat(native.constData(), &info) == 0) before = info;
    const std::optional<QByteArray> old = before ? RegularFile::read(path) : QByteArray();
    const QTemporaryDir scratch;
    if (!old || !scratch.isValid()) return false;
    const QString made = scratch.filePath(QStringLiteral("made.ini"));
    const QString check = scratch.filePath(QStringLiteral("check.ini"));
    // A scratch file need not reach the disk: a plain write, every byte checked.
    QFile copy(made);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(*old) != old->size() || !copy.flush()) return false;
    copy.close();
    QMap<QString, QString> wanted;
    {
        QSettings settings(made, QSettings::IniFormat);
        edit(settings);
        settings.sync();
        if (settings.status() != QSettings::NoError) return false;
        wanted = contents(settings);
    }
    // Under a name it has not seen, QSettings reads the file itself, not what it kept of it.
    if (!QFile::rename(made, check)) return false;
    {
        const QSettings settings(check, QSettings::IniFormat);
        if (settings.status() != QSettings::NoError || contents(settings) != wanted) return false;
    }
    const std::optional<QByteArray> bytes = RegularFile::read(check);
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!bytes || !FileOps::writeBytes(path, *bytes)) return false;
    stampAfter(native, before);
    return true;
}

// The run's failed saves: told once, through the notice of whoever shows them.
struct Failures {
    std::mutex mutex;
    std::function<void()> notice;
    bool pending = false; // failed before any notice was installed
    bool told = false;
};

Failures& failures() {
    static Failures f;
    return f;
}

void noteFailure() {
    Failures& f = failures();
    std::function<void()> tell;
    {
        const std::lock_guard guard(f.mutex);
        if (f.told) return;
        if (!f.notice) {
            f.pending = true;
            return;
        }
        f.told = true;
        tell = f.notice;
    }
    tell();
}

void changeOrLog(const QString& path, const std::function<void(QSettings&)>& edit) {
    if (change(path, edit)) return;
    Log::error(QStringLiteral("Preferences not saved: ") + path);
    noteFailure();
}

} // namespace

Defaults Defaults::standard() {
    return Defaults(standardDomainName());
}

Defaults Defaults::domain(const QString& name) {
    return Defaults(name);
}

QString Defaults::standardDomainName() {
    return QStringLiteral("app.zenlar");
}

QString Defaults::filePath() const {
    return QDir::homePath() + QStringLiteral("/Library/Preferences/") + m_name + QStringLiteral(".ini");
}

bool Defaults::exists() const {
    return QFileInfo::exists(filePath());
}

namespace {

// The file a save would write when `path` is a link: QSaveFile follows the chain of links, as
// far as it goes, and writes the last one's target.
QString linkEnd(const QString& path) {
    QFileInfo at(path);
    for (int depth = 0; depth < 128 && at.isSymLink(); ++depth)
        at.setFile(at.symLinkTarget());
    return at.filePath();
}

// Whether a save can put a file where the link leads: its target's folder is there.
bool linkLeadsWhereASaveCanWrite(const QString& path) {
    struct stat folder {};
    return ::stat(QFile::encodeName(QFileInfo(linkEnd(path)).absolutePath()).constData(), &folder) == 0 &&
           S_ISDIR(folder.st_mode);
}

// Whether QSettings reads `path` without a format error.
bool reads(const QString& path) {
    QSettings settings = open(path);
    // QSettings reads a section's keys only when they are asked for, and only then finds
    // what a save would trip over.
    settings.allKeys();
    return settings.status() != QSettings::FormatError;
}

// Whether `bytes` read as settings, judged in a scratch file.
bool reads(const QByteArray& bytes) {
    const QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("check.ini"));
    QFile file(path);
    if (!scratch.isValid() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
        !file.flush())
        return false;
    file.close();
    return reads(path);
}

} // namespace

std::optional<Defaults::StartNote> Defaults::repairAtStart() const {
    const QString path = filePath();
    const QByteArray native = QFile::encodeName(path);
    struct stat own {};
    // Nothing there: a save puts a file in its place.
    if (::lstat(native.constData(), &own) != 0) return std::nullopt;
    struct stat info {};
    const bool there = ::stat(native.constData(), &info) == 0;
    const int why = there ? 0 : errno;
    // A link to nothing stays when a save can make its target.
    if (!there && S_ISLNK(own.st_mode) && why == ENOENT && linkLeadsWhereASaveCanWrite(path))
        return std::nullopt;
    // Checked before QSettings opens it: a FIFO would hold the start. A file past the read
    // limit reads, but no save can take it in.
    if (there && S_ISREG(info.st_mode) && info.st_size <= RegularFile::kLimit) {
        static const QByteArray mark("\xEF\xBB\xBF");
        const std::optional<QByteArray> bytes = RegularFile::read(path);
        if (bytes && bytes->startsWith(mark)) {
            // QSettings takes the mark for a format error; the settings after it are kept.
            const QByteArray unmarked = bytes->mid(mark.size());
            if (reads(unmarked) && FileOps::writeBytes(path, unmarked))
                return StartNote{
                    false,
                    QStringLiteral("Preferences began with a byte-order mark; rewritten without it: ") +
                        path};
        } else if (bytes && reads(path)) {
            return std::nullopt;
        }
    }
    if (const std::optional<QString> aside = FileOps::moveAside(path))
        return StartNote{true, QStringLiteral("Preferences did not read; moved aside to ") + *aside};
    noteFailure();
    return StartNote{true, QStringLiteral("Preferences did not read and could not be moved aside: ") + path};
}

void Defaults::setFailureNotice(std::function<void()> notice) {
    Failures& f = failures();
    std::function<void()> tell;
    {
        const std::lock_guard guard(f.mutex);
        if (!notice) {
            f.notice = {};
            f.pending = false;
            f.told = false;
            return;
        }
        f.notice = std::move(notice);
        if (f.pending && !f.told) {
            f.told = true;
            tell = f.notice;
        }
        f.pending = false;
    }
    if (tell) tell();
}

QStringList Defaults::keys() const {
    return open(filePath()).allKeys();
}

bool Defaults::contains(const QString& key) const {
    return open(filePath()).contains(key);
}

QVariant Defaults::value(const QString& key, const QVariant& fallback) const {
    return open(filePath()).value(key, fallback);
}

void Defaults::setValue(const QString& key, const QVariant& value) {
    changeOrLog(filePath(), [&](QSettings& settings) { settings.setValue(key, value); });
}

void Defaults::remove(const QString& key) {
    changeOrLog(filePath(), [&](QSettings& settings) { settings.remove(key); });
}

bool Defaults::boolValue(const QString& key, bool fallback) const {
    const QVariant stored = value(key);
    if (stored.typeId() == QMetaType::Bool) return stored.toBool();
    // QVariant would take any other text as on ("maybe" included).
    const QString text = stored.typeId() == QMetaType::QStringList ? QString() : stored.toString();
    if (text == u"true" || text == u"1") return true;
    if (text == u"false" || text == u"0") return false;
    return fallback;
}

void Defaults::setBool(const QString& key, bool value) {
    setValue(key, value);
}

int Defaults::intValue(const QString& key, int fallback) const {
    bool ok = false;
    const int n = value(key, fallback).toInt(&ok);
    return ok ? n : fallback;
}

void Defaults::setInt(const QString& key, int value) {
    setValue(key, value);
}

QString Defaults::stringValue(const QString& key, const QString& fallback) const {
    return value(key, fallback).toString();
}

void Defaults::setString(const QString& key, const QString& value) {
    setValue(key, value);
}

QStringList Defaults::stringList(const QString& key) const {
    const QVariant v = value(key);
    if (!v.isValid()) return {};
    return v.toStringList();
}

void Defaults::setStringList(const QString& key, const QStringList& value) {
    setValue(key, value);
}
