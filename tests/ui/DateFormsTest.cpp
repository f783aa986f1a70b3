#include "ui/DateTexts.h"

#include <gtest/gtest.h>

namespace {

// 2025-03-05 15:00 in Berlin; the locale picks order, names and the hour cycle.
TEST(DateFormsTest, ShortFormsFollowTheLocale) {
    const QTimeZone berlin("Europe/Berlin");
    const QDateTime moment(QDate(2025, 3, 5), QTime(15, 0), berlin);
    struct Row {
        const char* locale;
        QString nextDue;
        QString historyRow;
        QString axisMonthDay;
    };
    const Row rows[] = {
        {"en_US", QStringLiteral("Wed 3:00\u202FPM"), QStringLiteral("Wed, Mar 5, 3:00\u202FPM"),
         QStringLiteral("Mar 5")},
        {"de_DE", QStringLiteral("Mi., 15:00"), QStringLiteral("Mi., 5. März, 15:00"),
         QStringLiteral("5. März")},
    };
    for (const Row& row : rows) {
        const DateTexts texts(QLocale(QString::fromLatin1(row.locale)), berlin);
        EXPECT_EQ(texts.nextDue(moment), row.nextDue) << row.locale;
        EXPECT_EQ(texts.historyRow(moment), row.historyRow) << row.locale;
        EXPECT_EQ(texts.axisMonthDay(moment), row.axisMonthDay) << row.locale;
    }
    // The zone is the texts' own: the same moment in UTC is two in the afternoon.
    EXPECT_EQ(DateTexts(QLocale(QStringLiteral("de_DE")), QTimeZone::utc()).nextDue(moment),
              QStringLiteral("Mi., 14:00"));
}

} // namespace
