#include "app/InstanceLock.h"

#include "core/Log.h"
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

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QString octal(mode_t mode) {
    return QStringLiteral("0") + QString::number(uint(mode & 07777), 8);
}

// The user's own folder: made when missing, refused unless it is a real folder of this user
// (a link or another user's folder could hand the lock to anyone); one of the user's own that
// others may enter is closed to them first. Why it cannot be used, or nothing.
QString makeOwnFolder(const QString& folder) {
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return QStringLiteral("couldn't be made (") + systemError(errno) + QLatin1Char(')');
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        struct stat st {};
        if (::lstat(native.constData(), &st) == 0 && S_ISLNK(st.st_mode)) return QStringLiteral("is a link");
        if (error == ENOTDIR) return QStringLiteral("is not a folder");
        return QStringLiteral("couldn't be opened (") + systemError(error) + QLatin1Char(')');
    }
    QString why;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        why = QStringLiteral("couldn't be read (") + systemError(errno) + QLatin1Char(')');
    } else if (st.st_uid != ::getuid()) {
        why = QStringLiteral("belongs to another user (uid ") + QString::number(st.st_uid) + QLatin1Char(')');
    } else if ((st.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0) {
        why = QStringLiteral("has mode ") + octal(st.st_mode) +
              QStringLiteral(" and couldn't be set to 0700 (") + systemError(errno) + QLatin1Char(')');
    }
    ::close(fd);
    return why;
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
    m_unavailableReason.clear();
    const QString folderProblem = makeOwnFolder(m_folder);
    if (!folderProblem.isEmpty()) return refuse(m_folder + QLatin1Char(' ') + folderProblem);
    const QString lockPath = m_folder + QLatin1Char('/') + m_name + QStringLiteral(".lock");
    const QByteArray path = QFile::encodeName(lockPath);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return refuse(lockPath + QStringLiteral(" couldn't be opened (") + systemError(errno) +
                      QLatin1Char(')'));
    // A folder that was open to others may hold their file under the lock's name, which would
    // let them hold the lock in our place.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
        ::close(fd);
        return refuse(lockPath + QStringLiteral(" is not a file of this user"));
    }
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
    if (error == EACCES || error == EAGAIN) return Claim::another;
    return refuse(lockPath + QStringLiteral(" couldn't be locked (") + systemError(error) + QLatin1Char(')'));
}

InstanceLock::Claim InstanceLock::refuse(const QString& reason) {
    m_unavailableReason = reason;
    return Claim::unavailable;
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
    // Said only now: the claim comes before the migration, which must find no log file open.
    if (!g_processLock->unavailableReason().isEmpty()) {
        Log::error(QStringLiteral("instance lock unavailable, starting without one: ") +
                   g_processLock->unavailableReason());
        return;
    }
    g_processLock->listen([] {
        // From the event loop's notifier, on the main thread, as the Dock icon's click.
        AppActivator::current().activate();
    });
}
