#include "core/FileOps.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path toPath(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

// The entries of an open folder with their own (lstat) attributes, read to the end before
// anything else is opened. Entries that cannot be read are left out.
std::vector<std::pair<std::string, struct stat>> readEntries(int dir) {
    std::vector<std::pair<std::string, struct stat>> entries;
    const int listing = ::dup(dir);
    if (listing < 0) return entries;
    DIR* stream = ::fdopendir(listing);
    if (!stream) {
        ::close(listing);
        return entries;
    }
    while (const dirent* entry = ::readdir(stream)) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..") continue;
        struct stat info {};
        if (::fstatat(dir, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) entries.emplace_back(name, info);
    }
    ::closedir(stream);
    return entries;
}

// Held by every write and by the removal of leftovers, so that a removal never takes the
// temporary file of a write still under way in this process.
std::mutex& writeMutex() {
    static std::mutex mutex;
    return mutex;
}

// Makes the rename that put a file into `dir` durable; a folder that cannot be synced (not
// every file system allows it) changes nothing about the write.
void syncFolder(const QString& dir) {
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool isLeftoverName(const QString& entry, const QString& name) {
    constexpr qsizetype kRandom = 6;
    if (entry.size() != name.size() + 1 + kRandom || !entry.startsWith(name + QLatin1Char('.'))) return false;
    for (qsizetype i = entry.size() - kRandom; i < entry.size(); ++i) {
        const char16_t c = entry[i].unicode();
        if (!(c >= u'a' && c <= u'z') && !(c >= u'A' && c <= u'Z') && !(c >= u'0' && c <= u'9')) return false;
    }
    return true;
}

} // namespace

QStringList FileOps::entryNames(const QString& dir) {
    QStringList names;
    std::error_code error;
    const fs::path root = toPath(dir);
    // directory_iterator follows a link given as the folder itself; a link is no folder here.
    if (fs::is_symlink(fs::symlink_status(root, error))) return names;
    fs::directory_iterator it(root, error);
    for (const fs::directory_iterator end; !error && it != end; it.increment(error))
        names << QFile::decodeName(QByteArray::fromStdString(it->path().filename().string()));
    return names;
}

qint64 FileOps::sizeBeneath(const QString& path) {
    int dir = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) return 0;
    // Depth first from descriptors: each folder is opened from its parent's and left through
    // "..", checked to be the folder the walk came from. No path is built, so no depth runs past
    // PATH_MAX, and no more than three descriptors are open at once, however deep the tree.
    struct Level {
        dev_t device;
        ino_t inode;
        std::vector<std::string> folders; // still to enter
    };
    std::vector<Level> levels;
    qint64 total = 0;
    // Counts what `dir` holds; true when it has subfolders, which makes it a level of the walk.
    auto enter = [&] {
        struct stat self {};
        if (::fstat(dir, &self) != 0) return false;
        Level level{self.st_dev, self.st_ino, {}};
        for (const auto& [name, info] : readEntries(dir)) {
            total += static_cast<qint64>(info.st_size);
            if (S_ISDIR(info.st_mode)) level.folders.push_back(name);
        }
        if (level.folders.empty()) return false;
        levels.push_back(std::move(level));
        return true;
    };
    enter();
    while (!levels.empty()) {
        Level& level = levels.back();
        if (!level.folders.empty()) {
            const std::string name = std::move(level.folders.back());
            level.folders.pop_back();
            const int child = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0) continue; // its own entry is counted, what it holds cannot be read
            const int parent = dir;
            dir = child;
            if (enter()) {
                ::close(parent);
                continue;
            }
            // A folder without subfolders is left without "..", which one that may be read but
            // not searched would refuse.
            ::close(dir);
            dir = parent;
            continue;
        }
        levels.pop_back();
        if (levels.empty()) break;
        const int parent = ::openat(dir, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(dir);
        dir = parent;
        struct stat info {};
        // Moved meanwhile: ".." is no longer the folder the walk came from, so the walk ends.
        if (dir < 0 || ::fstat(dir, &info) != 0 || info.st_dev != levels.back().device ||
            info.st_ino != levels.back().inode)
            break;
    }
    if (dir >= 0) ::close(dir);
    return total;
}

bool FileOps::removeAll(const QString& path) {
    std::error_code error;
    const fs::path target = toPath(path);
    fs::remove_all(target, error);
    return !fs::exists(fs::symlink_status(target, error));
}

bool FileOps::writeBytes(const QString& path, const QByteArray& bytes) {
    const std::lock_guard guard(writeMutex());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // commit() does not report a failed flush of its buffer (a full disk) and would rename the
    // short file over the old one: every step is checked before it.
    if (file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) return false;
    syncFolder(QFileInfo(path).absolutePath());
    return true;
}

bool FileOps::writeUtf8(const QString& path, const QString& text) {
    return writeBytes(path, text.toUtf8());
}

void FileOps::removeWriteLeftovers(const QString& path) {
    const QFileInfo target(path);
    const QString dir = target.absolutePath();
    const QString name = target.fileName();
    const std::lock_guard guard(writeMutex());
    for (const QString& entry : entryNames(dir)) {
        if (!isLeftoverName(entry, name)) continue;
        const QByteArray native = QFile::encodeName(dir + QLatin1Char('/') + entry);
        struct stat info {};
        if (::lstat(native.constData(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(native.constData());
    }
}

bool FileOps::moveNoReplace(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    return ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0;
}

std::optional<QString> FileOps::moveAside(const QString& path) {
    const QString stem = path + QStringLiteral(".unreadable-") + QDate::currentDate().toString(u"yyyy-MM-dd");
    for (int n = 1; n < 100000; ++n) {
        const QString aside = n == 1 ? stem : stem + QLatin1Char('-') + QString::number(n);
        if (moveNoReplace(path, aside)) return aside;
        // Taken: try the next name. Anything else: give up.
        struct stat info {};
        if (::lstat(QFile::encodeName(aside).constData(), &info) != 0) break;
    }
    return std::nullopt;
}
