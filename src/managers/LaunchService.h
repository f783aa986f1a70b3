#pragma once
// One launchd job as the services manager lists it, and the enumerations that place it.

#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// The launchd domain a job lives in: the logged-in user's GUI domain or the system's.
enum class ServiceDomain { user, system };

// The class a job is sorted into; raw values are the case names.
enum class ServiceKind { developer, updater, vendor, security, own, other };

struct LaunchService {
    // How the job was found: read from a property list, or known only to launchd.
    enum class Origin { plist, registered };

    QString label;
    QString plistPath; // empty for a registered-only job
    ServiceDomain domain = ServiceDomain::user;
    Origin origin = Origin::plist;
    ServiceKind kind = ServiceKind::other;
    QString program; // empty when the property list names none
    std::optional<qint32> pid;
    std::optional<qint64> lastExit;
    bool disabled = false;
    bool loaded = false;
    double cpu = 0;      // percent of one core, summed over the process tree
    double memoryMB = 0; // resident, summed over the tree
    qint64 processCount = 0;
    QList<qint64> ports; // listening TCP ports, ascending, no repeats

    // "<domain>/<label>": identity in lists and the busy id.
    QString id() const;
    QString displayName() const;
    QString statusText() const;

    bool operator==(const LaunchService&) const = default;
};

size_t qHash(const LaunchService& service, size_t seed = 0) noexcept;

inline size_t qHash(ServiceKind kind, size_t seed = 0) noexcept {
    return ::qHash(static_cast<int>(kind), seed);
}
inline size_t qHash(ServiceDomain domain, size_t seed = 0) noexcept {
    return ::qHash(static_cast<int>(domain), seed);
}

// All kinds in their declared order.
const QList<ServiceKind>& allServiceKinds();

QString rawValue(ServiceDomain domain);
QString rawValue(LaunchService::Origin origin);
QString rawValue(ServiceKind kind);

// Exact comparison with the raw values; any other text yields nothing.
template <typename E> std::optional<E> fromRaw(const QString& raw);
template <> std::optional<ServiceDomain> fromRaw<ServiceDomain>(const QString& raw);
template <> std::optional<LaunchService::Origin> fromRaw<LaunchService::Origin>(const QString& raw);
template <> std::optional<ServiceKind> fromRaw<ServiceKind>(const QString& raw);

// The section header and the line shown above a kind's group.
QString title(ServiceKind kind);
QString blurb(ServiceKind kind);
