/*
 * Turns counts, the shown panel and the search state into a list of row values, and forms the
 * texts beside them, without touching a widget. rows walks a fixed table first and the tweak
 * categories after it, passing counts through badge. The result has the same length and order
 * whatever the arguments, so a caller may match rows by index.
 */
#include "app/sidebar/SidebarLogic.h"

namespace SidebarLogic {

namespace {

struct Entry {
    const char* title;
    const char* icon;
    Panel panel;
    // The member of Counts behind the badge; null for a row that has none.
    qint64 Counts::*count;
};

} // namespace

QList<Row> rows(const Counts& counts, const Panel& shown, bool searching) {
    // The number of entries has to stay equal to fixedRowCount, by which the view places its
    // section heading.
    static const Entry fixed[] = {
        {"Dashboard", "gauge.with.dots.needle.67percent", Panel::dashboard(), nullptr},
        {"Favorites", "star", Panel::favorites(), &Counts::favorites},
        {"Benchmark", "chart.bar", Panel::benchmark(), nullptr},
        {"Quick Actions", "bolt", Panel::actions(), nullptr},
        {"Process Priority", "cpu", Panel::processPriority(), &Counts::managedPriorities},
        {"Disk Cleanup", "internaldrive", Panel::diskCleanup(), nullptr},
        {"Services", "square.stack.3d.up", Panel::services(), &Counts::runningServices},
    };
    QList<Row> list;
    for (const Entry& e : fixed)
        list << Row{QString::fromUtf8(e.title), QString::fromUtf8(e.icon), e.panel,
                    e.count ? badge(counts.*e.count) : std::nullopt, !searching && shown == e.panel};
    // A category missing from the hash reads as 0 and so gets no badge. While searching, no row is
    // selected, even the one of the shown panel.
    for (TweakCategory category : allTweakCategories()) {
        const Panel panel = Panel::category(category);
        list << Row{rawValue(category), defaultSymbol(category), panel, badge(counts.applied.value(category)),
                    !searching && shown == panel};
    }
    return list;
}

std::optional<QString> badge(qint64 count) {
    if (count == 0) return std::nullopt;
    return QString::number(count);
}

QString accessibleName(const QString& title, const std::optional<QString>& badge) {
    // "Favorites" with the badge "3" is read as "Favorites, 3".
    return badge ? title + QStringLiteral(", ") + *badge : title;
}

QString accessibleHint(const QString& title) {
    return QStringLiteral("Opens the ") + title + QStringLiteral(" page");
}

QString rescanTitle(bool refreshing) {
    return refreshing ? QStringLiteral("Refreshing…") : QStringLiteral("Re-scan");
}

QString appVersion(const QString& applicationVersion) {
    return applicationVersion.isEmpty() ? QStringLiteral("0.1.0") : applicationVersion;
}

} // namespace SidebarLogic
