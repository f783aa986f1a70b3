#include "ui/DateTexts.h"

#include "ui/DateSkeleton.h"

DateTexts::DateTexts(const QLocale& locale, const QTimeZone& zone) : m_locale(locale), m_zone(zone) {}

// The locale decides order, names and the hour cycle: QLocale has no skeletons, and a fixed
// pattern would write a German date in English order. The time of day is built from its fields
// too: the locale's long time format without its zone would keep the zone's brackets and
// commas, and QLocale writes some of its fields (the flexible day period) as the bare letter.
QString DateTexts::standardTime(const QDateTime& moment) const {
    return formatSkeleton(moment, QStringLiteral("jmmss"), m_locale, m_zone);
}

QString DateTexts::nextDue(const QDateTime& moment) const {
    return formatSkeleton(moment, QStringLiteral("EEEjmm"), m_locale, m_zone);
}

QString DateTexts::historyRow(const QDateTime& moment) const {
    return formatSkeleton(moment, QStringLiteral("EEEMMMdjmm"), m_locale, m_zone);
}

QString DateTexts::axisMonthDay(const QDateTime& moment) const {
    return formatSkeleton(moment, QStringLiteral("MMMd"), m_locale, m_zone);
}
