#include "ui/DateTexts.h"

#include "ui/DateSkeleton.h"

namespace {
// The locale's long time format without its zone field ("t"), and without the blank that set it off.
QString withoutZone(const QString& format) {
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'\'') quoted = !quoted;
        if (!quoted && c == u't') {
            while (i + 1 < format.size() && format[i + 1] == u't')
                ++i;
            continue;
        }
        out += c;
    }
    return out.trimmed();
}
} // namespace

DateTexts::DateTexts(const QLocale& locale, const QTimeZone& zone) : m_locale(locale), m_zone(zone) {}

QString DateTexts::standardTime(const QDateTime& moment) const {
    const QTime time = moment.toTimeZone(m_zone).time();
    return m_locale.toString(time, withoutZone(m_locale.timeFormat(QLocale::LongFormat)));
}

// The locale decides order, names and the hour cycle: QLocale has no skeletons, and a fixed
// pattern would write a German date in English order.
QString DateTexts::nextDue(const QDateTime& moment) const {
    return formatSkeleton(moment, QStringLiteral("EEEjmm"), m_locale, m_zone);
}

QString DateTexts::historyRow(const QDateTime& moment) const {
    return formatSkeleton(moment, QStringLiteral("EEEMMMdjmm"), m_locale, m_zone);
}

QString DateTexts::axisMonthDay(const QDateTime& moment) const {
    return formatSkeleton(moment, QStringLiteral("MMMd"), m_locale, m_zone);
}
