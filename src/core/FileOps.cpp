#include "core/FileOps.h"

#include <QFile>
#include <QSaveFile>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path toPath(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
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
    std::error_code error;
    const fs::path root = toPath(path);
    if (!fs::is_directory(fs::symlink_status(root, error))) return 0;
    // One folder open at a time, each read to its end before the next: no depth can run out of
    // descriptors, and a folder that cannot be read skips only itself.
    qint64 total = 0;
    std::vector<fs::path> pending{root};
    while (!pending.empty()) {
        const fs::path dir = std::move(pending.back());
        pending.pop_back();
        fs::directory_iterator it(dir, error);
        for (const fs::directory_iterator end; !error && it != end; it.increment(error)) {
            struct stat info {};
            if (::lstat(it->path().c_str(), &info) != 0) continue;
            total += static_cast<qint64>(info.st_size);
            if (S_ISDIR(info.st_mode)) pending.push_back(it->path());
        }
        error.clear();
    }
    return total;
}

bool FileOps::removeAll(const QString& path) {
    std::error_code error;
    const fs::path target = toPath(path);
    fs::remove_all(target, error);
    return !fs::exists(fs::symlink_status(target, error));
}

bool FileOps::writeUtf8(const QString& path, const QString& text) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool FileOps::moveNoReplace(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    return ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0;
}
