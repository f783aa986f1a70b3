// The sidebar's rows, badges and texts as plain values.
#include "app/sidebar/SidebarLogic.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

TEST(SidebarRules, RowsBadgesAndSelection) {
    SidebarLogic::Counts counts;
    counts.favorites = 1;
    counts.runningServices = 3;
    // Security is the one category given a count, so the other category rows must come out without
    // a badge.
    counts.applied.insert(TweakCategory::security, 2);
    const QList<SidebarLogic::Row> rows = SidebarLogic::rows(counts, Panel::services(), false);
    // An assertion that stops the test, because the fixed indexes below, up to rows[12], need all
    // 14 rows.
    ASSERT_EQ(rows.size(), 14);
    QStringList titles;
    QStringList badges;
    for (const SidebarLogic::Row& row : rows) {
        titles << row.title;
        // A dash marks a row whose badge has no value, which keeps both lists aligned by index.
        badges << row.badge.value_or(QStringLiteral("-"));
    }
    EXPECT_EQ(titles,
              (QStringList{"Dashboard", "Favorites", "Benchmark", "Quick Actions", "Process Priority",
                           "Disk Cleanup", "Services", "Performance", "Power", "Snappiness", "Privacy",
                           "Background Services", "Security & Network", "AI & Intelligence"}));
    // Favorites' 1 lands at index 1, the running services' 3 at index 6 and security's 2 at index
    // 12.
    EXPECT_EQ(badges, (QStringList{"-", "1", "-", "-", "-", "-", "3", "-", "-", "-", "-", "-", "2", "-"}));
    EXPECT_EQ(rows[12].icon, QStringLiteral("lock.shield.fill"));
    EXPECT_EQ(rows[12].panel, Panel::category(TweakCategory::security));
    // Index 6 is Services, the panel passed to rows(), and no other row may be selected.
    for (qsizetype i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].selected, i == 6) << i;
    // With the last argument true no row is selected, though the panel is still Services.
    for (const SidebarLogic::Row& row : SidebarLogic::rows(counts, Panel::services(), true))
        EXPECT_FALSE(row.selected) << row.title.toStdString();

    EXPECT_EQ(SidebarLogic::accessibleName(rows[6].title, rows[6].badge), QStringLiteral("Services, 3"));
    EXPECT_EQ(SidebarLogic::accessibleName(rows[0].title, rows[0].badge), QStringLiteral("Dashboard"));
    EXPECT_EQ(SidebarLogic::accessibleHint(QStringLiteral("Services")),
              QStringLiteral("Opens the Services page"));
    EXPECT_EQ(SidebarLogic::rescanTitle(false), QStringLiteral("Re-scan"));
    EXPECT_EQ(SidebarLogic::rescanTitle(true), QStringLiteral("Refreshing…"));
    EXPECT_EQ(SidebarLogic::appVersion(QStringLiteral("2.3.1")), QStringLiteral("2.3.1"));
    // A null version string yields the fallback 0.1.0.
    EXPECT_EQ(SidebarLogic::appVersion(QString()), QStringLiteral("0.1.0"));
}

} // namespace
