#include "app/InstanceLock.h"

#include "platform/AppActivator.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The socket's path as sockaddr_un, or false when it does not fit.
bool socketAddress(const QString& path, sockaddr_un& address) {
    const QByteArray native = QFile::encodeName(path);
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (size_t(native.size()) >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    return true;
}

int unixSocket() {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    // Not inherited by the commands the application starts, and never a blocking call.
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

bool sameUser(int fd) {
#ifdef SO_PEERCRED
    struct ucred peer {};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
#else
    uid_t uid = 0;
    gid_t gid = 0;
    return ::getpeereid(fd, &uid, &gid) == 0 && uid == ::getuid();
#endif
}

// The user's own folder: made when missing, refused unless it is a real folder of this user
// that nobody else may enter (a link or another user's folder could hand the lock to anyone).
bool ownFolder(const QString& folder) {
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    return ::lstat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

} // namespace

InstanceLock::InstanceLock(const QString& home, const QString& temporaryFolder)
    : m_folder(temporaryFolder + QStringLiteral("/zenlar-") + QString::number(::getuid())),
      m_name(QString::fromLatin1(
          QCryptographicHash::hash(QDir::cleanPath(home).toUtf8(), QCryptographicHash::Sha256)
              .toHex()
              .left(16))) {}

InstanceLock::~InstanceLock() {
    delete m_notifier;
    if (m_listenFd >= 0) ::close(m_listenFd);
    if (m_lockFd >= 0) ::close(m_lockFd);
}

InstanceLock::Claim InstanceLock::claim() {
    if (m_lockFd >= 0) return Claim::held;
    if (!ownFolder(m_folder)) return Claim::unavailable;
    const QByteArray path = QFile::encodeName(m_folder + QLatin1Char('/') + m_name + QStringLiteral(".lock"));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return Claim::unavailable;
    // A record lock, not flock: it belongs to this process alone, so a command the application
    // has just started, caught between its fork and its exec, cannot keep it past our death.
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (::fcntl(fd, F_SETLK, &whole) == 0) {
        m_lockFd = fd;
        return Claim::held;
    }
    const int error = errno;
    ::close(fd);
    return error == EACCES || error == EAGAIN ? Claim::another : Claim::unavailable;
}

void InstanceLock::listen(std::function<void()> onRequest) {
    if (m_lockFd < 0 || m_listenFd >= 0) return;
    sockaddr_un address{};
    if (!socketAddress(m_folder + QLatin1Char('/') + m_name + QStringLiteral(".sock"), address)) return;
    const int fd = unixSocket();
    if (fd < 0) return;
    // A socket left by a killed holder: only the lock's holder gets here, so it is stale.
    ::unlink(address.sun_path);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 8) != 0) {
        ::close(fd);
        return;
    }
    m_listenFd = fd;
    m_onRequest = std::move(onRequest);
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    QObject::connect(m_notifier, &QSocketNotifier::activated, [this] { accept(); });
}

void InstanceLock::accept() {
    for (;;) {
        const int client = ::accept(m_listenFd, nullptr, nullptr);
        if (client < 0) {
            if (errno == EINTR) continue;
            return; // nothing more waiting
        }
        const bool ours = sameUser(client);
        ::close(client);
        if (ours && m_onRequest) m_onRequest();
    }
}

bool InstanceLock::askToFront() const {
    sockaddr_un address{};
    if (!socketAddress(m_folder + QLatin1Char('/') + m_name + QStringLiteral(".sock"), address)) return false;
    const int fd = unixSocket();
    if (fd < 0) return false;
    // Connecting is the whole request; a holder too busy to take it is not waited for.
    const bool taken = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return taken;
}

namespace {
InstanceLock* g_processLock = nullptr; // kept for the life of the process: the kernel drops it
} // namespace

bool InstanceLock::claimForThisStart() {
    if (g_processLock) return true;
    auto* lock = new InstanceLock(QDir::homePath(), QDir::tempPath());
    if (lock->claim() == Claim::another) {
        lock->askToFront();
        delete lock;
        return false;
    }
    g_processLock = lock;
    return true;
}

void InstanceLock::answerRequests() {
    if (!g_processLock) return;
    g_processLock->listen([] {
        // From the event loop's notifier, on the main thread, as the Dock icon's click.
        AppActivator::current().activate();
    });
}
