#pragma once

#include <QString>
#include <functional>

class QSocketNotifier;

// One instance per user and home folder: two instances on one home would each load and save
// the same files and lose each other's changes. The lock is a record lock on a file, which the
// kernel drops when its holder dies, so a killed instance never blocks the next start. It is
// the process's own: a second InstanceLock for the same home in one process takes it too, and
// closing either gives it up, so a process keeps one (claimForThisStart's). Beside
// it the holder listens on a socket, where a later start asks it to come to the front. Both sit
// in a folder of the user's own (mode 0700, "zenlar-<uid>" in the temporary folder; one of the
// user's own with another mode is set to 0700) and are named by a hash of the home path, so
// starts with another HOME never meet.
class InstanceLock {
public:
    enum class Claim {
        held,       // this is the one instance
        another,    // a live instance holds the lock
        unavailable // no safe folder or no lock to be had: the start goes on without one
    };

    InstanceLock(const QString& home, const QString& temporaryFolder);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    Claim claim();
    // Why the last claim was unavailable: the path and what is wrong with it; empty otherwise.
    const QString& unavailableReason() const { return m_unavailableReason; }
    // The holder: every request of a later start of the same user calls `onRequest` on this
    // thread, from its event loop.
    void listen(std::function<void()> onRequest);
    // A later start: asks the holder to come to the front and returns at once, answered or not.
    // False when nobody took the request.
    bool askToFront() const;

    // The application's start, for $HOME, before anything is written. False when another
    // instance holds the lock: it has been asked to bring "main" to the front, and the caller
    // ends without writing anything.
    static bool claimForThisStart();
    // Once the application exists: requests bring "main" to the front (reopening it if closed),
    // through the current AppActivator. A start without a lock logs why instead.
    static void answerRequests();

private:
    void accept();
    Claim refuse(const QString& reason);

    const QString m_folder;
    const QString m_name; // hash of the home path
    QString m_unavailableReason;
    int m_lockFd = -1;
    int m_listenFd = -1;
    QSocketNotifier* m_notifier = nullptr;
    std::function<void()> m_onRequest;
};
