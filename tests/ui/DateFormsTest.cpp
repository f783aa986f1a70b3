#include "ui/DateTexts.h"

#include <QStringList>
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

// In every locale the time of day reads whole: hours, minutes and seconds, and nothing of the
// zone field left behind (no brackets, parentheses or commas, no stray letter against a digit,
// no blank at either end).
TEST(DateFormsTest, StandardTimeLeavesNothingOfTheZoneInAnyLocale) {
    const QDateTime moment(QDate(2026, 3, 4), QTime(21, 48, 59), QTimeZone::utc());
    const QString zoneMarks = QStringLiteral("()[],\uFF08\uFF09\uFF3B\uFF3D\uFF0C");
    QStringList wrong;
    for (const QLocale& locale :
         QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
        const QString text = DateTexts(locale, QTimeZone::utc()).standardTime(moment);
        const QList<uint> points = text.toUcs4();
        bool bad = points.isEmpty() || QChar::isSpace(points.first()) || QChar::isSpace(points.last());
        int digitRuns = 0;
        for (qsizetype i = 0; i < points.size(); ++i) {
            const char32_t c = points[i];
            if (c <= 0xFFFF && zoneMarks.contains(QChar(char16_t(c)))) bad = true;
            if (QChar::isDigit(c) && (i == 0 || !QChar::isDigit(points[i - 1]))) ++digitRuns;
            const bool latin = QChar::script(c) == QChar::Script_Latin && QChar::isLetter(c);
            const bool touchesDigit = (i > 0 && QChar::isDigit(points[i - 1])) ||
                                      (i + 1 < points.size() && QChar::isDigit(points[i + 1]));
            if (latin && touchesDigit) bad = true;
        }
        if (bad || digitRuns != 3) wrong << locale.bcp47Name() + QStringLiteral(" \"") + text + u'"';
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << ": " << wrong.join(QStringLiteral(", ")).toStdString();
}

} // namespace
