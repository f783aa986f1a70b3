/*
 * Writes a moment through ICU: the skeleton becomes the locale's best pattern, and the formatter
 * built from it is kept for later calls with the same locale, zone and skeleton. The cache is
 * shared and has no lock, so calls must stay on one thread.
 */
#include "ui/DateSkeleton.h"

#include <QHash>
#include <memory>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace {

icu::UnicodeString unicode(const QString& text) {
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

// The zone's identifier as the library knows it: fixed offsets read "GMT+01:00".
icu::UnicodeString zoneID(const QTimeZone& zone) {
    QString id = QString::fromUtf8(zone.id());
    // "UTC+01:00" becomes "GMT+01:00"; a plain "UTC" has no sign and passes unchanged.
    if (id.startsWith(QLatin1String("UTC+")) || id.startsWith(QLatin1String("UTC-")))
        id.replace(0, 3, QStringLiteral("GMT"));
    return unicode(id);
}

// One formatter per locale, zone and skeleton: building one reads the locale's data.
icu::SimpleDateFormat* formatter(const QString& skeleton, const QLocale& locale, const QTimeZone& zone) {
    static QHash<QString, std::shared_ptr<icu::SimpleDateFormat>> made;
    const QString key =
        locale.name() + QLatin1Char('|') + QString::fromUtf8(zone.id()) + QLatin1Char('|') + skeleton;
    if (auto found = made.constFind(key); found != made.constEnd()) return found->get();
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale where(locale.name().toLatin1().constData());
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(where, status));
    // A failure is not cached, so the next call with this key tries again.
    if (U_FAILURE(status)) return nullptr;
    const icu::UnicodeString pattern = generator->getBestPattern(unicode(skeleton), status);
    if (U_FAILURE(status)) return nullptr;
    auto format = std::make_shared<icu::SimpleDateFormat>(pattern, where, status);
    if (U_FAILURE(status)) return nullptr;
    // The formatter takes ownership of the zone, so it must not be deleted here.
    format->adoptTimeZone(icu::TimeZone::createTimeZone(zoneID(zone)));
    made.insert(key, format);
    return format.get();
}

} // namespace

QString formatSkeleton(const QDateTime& moment, const QString& skeleton, const QLocale& locale,
                       const QTimeZone& zone) {
    if (!moment.isValid()) return {};
    icu::SimpleDateFormat* format = formatter(skeleton, locale, zone);
    // Without a formatter the text falls back to ISO form, still in the requested zone.
    if (!format) return moment.toTimeZone(zone).toString(Qt::ISODate);
    icu::UnicodeString out;
    format->format(UDate(moment.toMSecsSinceEpoch()), out);
    return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
}
