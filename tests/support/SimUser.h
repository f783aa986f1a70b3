#pragma once
// The process's entry in the simulated Mac's user database, changed for a scope.

#include <QByteArray>
#include <QString>

namespace sim {

// For its life, the process's user id has another login name in the sandbox's /etc/passwd, or
// no entry at all; the file and the environment come back as they were.
class UserEntry {
public:
    UserEntry();
    ~UserEntry();
    UserEntry(const UserEntry&) = delete;
    UserEntry& operator=(const UserEntry&) = delete;

    // An entry with this name, placed before any other of the user id.
    void name(const QString& login);
    // No entry for the user id. The database would make one up for root (the sandbox's
    // user), so that is turned off too.
    void remove();

private:
    QByteArray m_passwd;
    QByteArray m_bypass;
    bool m_hadBypass = false;
};

} // namespace sim
