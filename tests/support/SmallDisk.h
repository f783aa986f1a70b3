#pragma once
// A full disk inside the simulated Mac: a small tmpfs of the sandbox's own mount namespace over
// one folder, which a test fills and frees at will. Never used outside the sandbox.

#include <QString>
#include <QtGlobal>

namespace sim {

class SmallDisk {
public:
    // Mounts a tmpfs of `bytes` over `folder` (made when missing); what the folder held is
    // hidden until the disk goes. Fails the test when the mount is refused or when it is
    // asked for outside the simulated Mac.
    explicit SmallDisk(const QString& folder, qint64 bytes = qint64{256} * 1024);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool ready() const { return m_mounted; }
    const QString& folder() const { return m_folder; }

    // Takes every free byte with a filler file, so that the next write fails midway.
    void fill();
    // Removes the filler: writes fit again.
    void freeSpace();

private:
    QString m_folder;
    bool m_mounted = false;
};

} // namespace sim
