/*
 * Mounts a size-limited tmpfs over a folder and uses up its space with one filler file, which can
 * be deleted to make room again. Filling and freeing do nothing when the mount failed, and the
 * destructor detaches only what was mounted.
 */
#include "support/SmallDisk.h"

#include "support/MacSim.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

namespace sim {

namespace {

QByteArray fillerPath(const QString& folder) {
    return QFile::encodeName(folder + QStringLiteral("/.zenlar-test-filler"));
}

} // namespace

SmallDisk::SmallDisk(const QString& folder, qint64 bytes) : m_folder(folder) {
    if (!MacSim::inside()) {
        ADD_FAILURE() << "a small disk is only ever mounted inside the simulated Mac";
        return;
    }
    QDir().mkpath(folder);
    // The limit goes to tmpfs as text: the default 256 * 1024 gives "size=262144".
    const QByteArray options = "size=" + QByteArray::number(bytes);
    if (::mount("zenlar-small", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) !=
        0) {
        ADD_FAILURE() << "tmpfs over " << folder.toStdString() << ": " << std::strerror(errno);
        return;
    }
    m_mounted = true;
}

SmallDisk::~SmallDisk() {
    if (m_mounted) ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

void SmallDisk::fill() {
    if (!m_mounted) return;
    // O_APPEND lets a second fill go on at the end of an existing filler rather than overwrite it.
    const int fd = ::open(fillerPath(m_folder).constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    // Page-sized writes first, then single bytes for whatever a page would not fit.
    static const char zeros[4096] = {};
    // Each size is written until write returns an error or nothing; a short write still counts as
    // progress.
    for (size_t chunk : {sizeof zeros, size_t{1}})
        while (::write(fd, zeros, chunk) > 0) {
        }
    ::close(fd);
}

void SmallDisk::freeSpace() {
    // The filler's descriptor is closed by now, so removing its name gives the space back at once.
    if (m_mounted) ::unlink(fillerPath(m_folder).constData());
}

} // namespace sim
