#pragma once

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

// The date and time texts of the panels, in one locale and time zone (the user's by default).
class DateTexts {
public:
    explicit DateTexts(const QLocale& locale = QLocale(),
                       const QTimeZone& zone = QTimeZone::systemTimeZone());

    // The time of day with hours, minutes and seconds in the locale's form, no date, no zone.
    QString standardTime(const QDateTime& moment) const;
    // Short weekday and the time, with the locale's short day period where it has one ("Wed 9:00 AM").
    QString nextDue(const QDateTime& moment) const;
    // Short weekday, short month, day and the time ("Wed, Mar 5, 9:00 AM").
    QString historyRow(const QDateTime& moment) const;
    // Short month and day ("Mar 5").
    QString axisMonthDay(const QDateTime& moment) const;

    const QLocale& locale() const { return m_locale; }
    const QTimeZone& zone() const { return m_zone; }

private:
    QLocale m_locale;
    QTimeZone m_zone;
};
