#pragma once
// A read-only folder inside the simulated Mac: the folder bound over itself and the binding made
// read-only, in the sandbox's own mount namespace. The sandbox runs as root, so taking the
// write bits away would not stop a write. Never used outside the sandbox.

#include <QString>

namespace sim {

class ReadOnlyFolder {
public:
    // Makes `folder` (made when missing) read-only with what it holds; fails the test when the
    // mount is refused or when it is asked for outside the simulated Mac.
    explicit ReadOnlyFolder(const QString& folder);
    // Writable again.
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool ready() const { return m_ready; }

private:
    QString m_folder;
    bool m_mounted = false;
    bool m_ready = false;
};

} // namespace sim
