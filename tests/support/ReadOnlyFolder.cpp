/*
 * Binds a folder over itself and remounts that binding read-only, then detaches it on destruction.
 * Each failed step adds a test failure and leaves the object not ready, so callers can check
 * before relying on it.
 */
#include "support/ReadOnlyFolder.h"

#include "support/MacSim.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/mount.h>

namespace sim {

ReadOnlyFolder::ReadOnlyFolder(const QString& folder) : m_folder(folder) {
    if (!MacSim::inside()) {
        ADD_FAILURE() << "a folder is only ever made read-only inside the simulated Mac";
        return;
    }
    QDir().mkpath(folder);
    const QByteArray native = QFile::encodeName(folder);
    if (::mount(native.constData(), native.constData(), nullptr, MS_BIND, nullptr) != 0) {
        ADD_FAILURE() << "binding " << folder.toStdString() << ": " << std::strerror(errno);
        return;
    }
    // Set before the second mount, so that the destructor also undoes a binding whose read-only
    // step was refused.
    m_mounted = true;
    // A binding takes its flags only when it is mounted again.
    if (::mount(nullptr, native.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        ADD_FAILURE() << "read-only " << folder.toStdString() << ": " << std::strerror(errno);
        return;
    }
    m_ready = true;
}

ReadOnlyFolder::~ReadOnlyFolder() {
    // MNT_DETACH takes the mount out of the tree even while a file in it is still open.
    if (m_mounted) ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

} // namespace sim
