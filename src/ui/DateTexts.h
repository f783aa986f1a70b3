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

private:
    QLocale m_locale;
    QTimeZone m_zone;
};
