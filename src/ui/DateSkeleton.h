#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

// A moment written in the locale's own order and names for a date-field skeleton ("EEEjmm":
// short weekday, the locale's hour with its day period where it has one, minutes), as the
// platform's date formatting builds it from a template. Main thread.
QString formatSkeleton(const QDateTime& moment, const QString& skeleton, const QLocale& locale,
                       const QTimeZone& zone);
