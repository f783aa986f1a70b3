#pragma once
// What the services panel shows and asks, as plain values over a snapshot of the manager: the
// widgets only draw these.

#include "managers/LaunchService.h"
#include "managers/ServicesManager.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The manager's published state at one moment.
struct ServicesSnapshot {
    QList<LaunchService> services;
    QList<ServicesManager::ServiceGroup> groups;
    bool scanning = false;
    bool scanned = false;
    QSet<QString> busy;
    qint64 runningCount = 0;
    double totalMemoryMB = 0;
    QStringList duplicatedLabels;
    std::optional<QString> lastMessage;

    static ServicesSnapshot of(const ServicesManager& manager);
    bool operator==(const ServicesSnapshot&) const = default;
};

namespace ServicesLogic {

// A pill's contents.
struct Badge {
    QString text;
    bool prominent = false;
    QString symbol = {};
    friend bool operator==(const Badge&, const Badge&) = default;
};

// Which blocks show below the header; the sections follow them.
struct Cards {
    bool firstScan = false;
    bool empty = false;
    bool duplicates = false;
    bool message = false;
    friend bool operator==(const Cards&, const Cards&) = default;
};
Cards cards(const ServicesSnapshot& snapshot);

// None before a scan has published.
QList<Badge> headerPills(const ServicesSnapshot& snapshot);
QString rescanLabel(bool scanning);
QString duplicateText(const QStringList& labels);

// A section's header.
QString countPill(const ServicesManager::ServiceGroup& group);
bool showsDisableAll(const ServicesManager::ServiceGroup& group);
QString disableAllHint(ServiceKind kind);

// A row.
QList<Badge> rowPills(const LaunchService& job);
QString subtitle(const LaunchService& job);
struct Cost {
    QString text;
    bool accent = false;
    friend bool operator==(const Cost&, const Cost&) = default;
};
// Only while the job runs.
std::optional<Cost> cost(const LaunchService& job);
qreal rowOpacity(const LaunchService& job);
QString accessibilityLabel(const LaunchService& job);
QString protectedTooltip();

// The first that applies: busy, security, disabled, then Stop and Disable or Disable alone.
enum class Trailing { spinner, protectedPill, enable, stopAndDisable, disableOnly };
Trailing trailing(const LaunchService& job, const QSet<QString>& busy);

// The pending confirmation: a job's disabling or a kind's disable-all.
struct Pending {
    std::optional<LaunchService> confirming;
    std::optional<ServiceKind> confirmingGroup;
    friend bool operator==(const Pending&, const Pending&) = default;
};
QString confirmTitle(const Pending& pending);
QString confirmMessage(const Pending& pending, const QList<LaunchService>& services);
// "Disable" for a job, "Disable all" for a kind.
QString confirmButton(const Pending& pending);
// The dialog shows while either is set (the job wins when both are). Setting it to false, which
// every dismissal does, clears both; asking to present it changes nothing.
bool confirmBinding(const Pending& pending);
void setConfirmBinding(Pending& pending, bool presented);

} // namespace ServicesLogic
