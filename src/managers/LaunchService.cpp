/*
 * Turns a launch service and its enums into the text shown for them and into raw names, and reads
 * those names back. One table holds each kind's raw name and title and also sets the order of the
 * kinds, so conversions in both directions agree. The hash at the centre combines a service's
 * identity with its live state, so it changes as the service runs.
 */
#include "managers/LaunchService.h"

#include "core/Brand.h"

#include <QHashFunctions>

namespace {

// `name` is the raw form that fromRaw() reads back, so it must be unique; `title` may be null only
// where title() answers without the table.
struct KindInfo {
    ServiceKind kind;
    const char* name;
    const char* title;
};

// The row order is the order of allServiceKinds(). `other` must stay at index 5, where infoOf()
// falls back to it; a new kind also needs its case in blurb().
const KindInfo kKinds[] = {
    {ServiceKind::developer, "developer", "Developer services"},
    {ServiceKind::updater, "updater", "Auto-updaters"},
    {ServiceKind::vendor, "vendor", "App helpers"},
    {ServiceKind::security, "security", "Security & management"},
    {ServiceKind::own, "own", nullptr}, // the product's own name
    {ServiceKind::other, "other", "Other"},
};

const KindInfo& infoOf(ServiceKind kind) {
    for (const KindInfo& info : kKinds)
        if (info.kind == kind) return info;
    return kKinds[5];
}

} // namespace

// The domain is part of the id, so the same label in both domains gives two ids, such as
// "user/com.example.agent" and "system/com.example.agent".
QString LaunchService::id() const {
    return rawValue(domain) + QLatin1Char('/') + label;
}

// Strips one prefix at most, the first that matches: "homebrew.mxcl.redis" becomes "redis" and
// "com.example.tool" becomes "example.tool". Other labels stay whole.
QString LaunchService::displayName() const {
    static const char* const prefixes[] = {"homebrew.mxcl.", "com.", "org.", "io.", "ai.", "co."};
    for (const char* prefix : prefixes) {
        const QLatin1String p(prefix);
        if (label.startsWith(p)) return label.mid(p.size());
    }
    return label;
}

// The order decides: disabled wins even over a running pid, and a registered service without a pid
// never shows its exit status. A last exit of 1 is shown whether or not the service is loaded.
QString LaunchService::statusText() const {
    if (disabled) return QStringLiteral("Disabled — won't start at login");
    if (!pid) {
        if (origin == Origin::registered) return QStringLiteral("Registered by an app");
        if (!lastExit || *lastExit == 0)
            return loaded ? QStringLiteral("Loaded, idle") : QStringLiteral("Not loaded");
        return QStringLiteral("Not running — last exit ") + QString::number(*lastExit);
    }
    return QStringLiteral("Running · pid ") + QString::number(*pid);
}

// Each optional adds whether it has a value, so no exit status and an exit status of 0 feed the
// hash differently. Equal services must hash alike, so a field may be added here only if equality
// compares it too.
size_t qHash(const LaunchService& s, size_t seed) noexcept {
    seed = qHashMulti(seed, s.label, s.plistPath, static_cast<int>(s.domain), static_cast<int>(s.origin),
                      static_cast<int>(s.kind), s.program, s.pid.has_value(), s.pid.value_or(0),
                      s.lastExit.has_value(), s.lastExit.value_or(0), s.disabled, s.loaded);
    seed = qHashMulti(seed, s.cpu, s.memoryMB, s.processCount, s.ports.size());
    return qHashRange(s.ports.begin(), s.ports.end(), seed);
}

// Built once, on the first call, and shared by later callers.
const QList<ServiceKind>& allServiceKinds() {
    static const QList<ServiceKind> kinds = [] {
        QList<ServiceKind> list;
        for (const KindInfo& info : kKinds)
            list.append(info.kind);
        return list;
    }();
    return kinds;
}

QString rawValue(ServiceDomain domain) {
    return domain == ServiceDomain::system ? QStringLiteral("system") : QStringLiteral("user");
}

QString rawValue(LaunchService::Origin origin) {
    return origin == LaunchService::Origin::registered ? QStringLiteral("registered")
                                                       : QStringLiteral("plist");
}

QString rawValue(ServiceKind kind) {
    return QLatin1String(infoOf(kind).name);
}

// The match is exact, including case; unknown or empty text gives nothing, and the caller chooses
// what to do then. The words must stay those of rawValue().
template <> std::optional<ServiceDomain> fromRaw<ServiceDomain>(const QString& raw) {
    if (raw == QLatin1String("user")) return ServiceDomain::user;
    if (raw == QLatin1String("system")) return ServiceDomain::system;
    return std::nullopt;
}

template <> std::optional<LaunchService::Origin> fromRaw<LaunchService::Origin>(const QString& raw) {
    if (raw == QLatin1String("plist")) return LaunchService::Origin::plist;
    if (raw == QLatin1String("registered")) return LaunchService::Origin::registered;
    return std::nullopt;
}

template <> std::optional<ServiceKind> fromRaw<ServiceKind>(const QString& raw) {
    for (const KindInfo& info : kKinds)
        if (raw == QLatin1String(info.name)) return info.kind;
    return std::nullopt;
}

// Answered before the table is used, because the row for `own` has a null title.
QString title(ServiceKind kind) {
    if (kind == ServiceKind::own) return Brand::productName();
    return QString::fromUtf8(infoOf(kind).title);
}

// Without a default case, compilers can warn about a kind that has no text; the final return only
// serves a value outside the enum.
QString blurb(ServiceKind kind) {
    switch (kind) {
    case ServiceKind::developer:
        return QStringLiteral("Databases, web servers and model runners you installed. Safe to stop when "
                              "you're not developing — nothing else depends on them.");
    case ServiceKind::updater:
        return QStringLiteral("Vendor update checkers. Disabling one means you update that app manually; "
                              "it breaks nothing else.");
    case ServiceKind::vendor:
        return QStringLiteral("Helper daemons installed by apps. Stopping one usually just means the app "
                              "starts it again, or loses a background feature.");
    case ServiceKind::security:
        return QStringLiteral("Endpoint protection and device management. Shown for transparency — ") +
               Brand::productName() + QStringLiteral(" won't switch these off.");
    case ServiceKind::own:
        return QStringLiteral("Agents ") + Brand::productName() + QStringLiteral(" installed itself.");
    case ServiceKind::other:
        return QStringLiteral("Everything else that isn't Apple's.");
    }
    return {};
}
