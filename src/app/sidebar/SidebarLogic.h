#pragma once
// What the sidebar shows, as plain values: the rows, their badges and selection, the texts.

#include "app/Panel.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace SidebarLogic {

// The counts behind the badges.
struct Counts {
    qint64 favorites = 0;
    qint64 managedPriorities = 0;
    qint64 runningServices = 0;
    QHash<TweakCategory, qint64> applied;
};

struct Row {
    QString title;
    QString icon;
    Panel panel;
    std::optional<QString> badge;
    bool selected = false;
};

// The seven fixed rows, then one row per category in declaration order.
QList<Row> rows(const Counts& counts, const Panel& shown, bool searching);
// How many rows come before the "Tweaks" section.
constexpr qsizetype fixedRowCount = 7;

// The decimal count, absent at 0.
std::optional<QString> badge(qint64 count);
QString accessibleName(const QString& title, const std::optional<QString>& badge);
QString accessibleHint(const QString& title);
QString rescanTitle(bool refreshing);
// The short version the application was given, "0.1.0" when it has none.
QString appVersion(const QString& applicationVersion);

} // namespace SidebarLogic
