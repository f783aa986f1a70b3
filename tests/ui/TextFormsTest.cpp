/*
 * Checks the text and measurements that small interface helpers give: byte counts, times, a
 * divider line, button labels and the monospaced font. One shared table of byte counts runs both
 * as the process starts and under a German locale, so a locale-dependent decimal sign would fail
 * the second run. The other tests stand alone and compare rendered pixels or font metrics with
 * values worked out from Theme, so they need no stored images.
 */
#include "Render.h"
#include "support/ScopedLocale.h"
#include "ui/DateTexts.h"
#include "ui/Divider.h"
#include "ui/GradientButtonStyle.h"
#include "ui/MemoryBytes.h"
#include "ui/Theme.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {
void expectMemoryBytes() {
    constexpr quint64 GiB = 1024ull * 1024 * 1024;
    // The last two cases sit either side of a rounding edge. 1048525 / 1024 is 1023.9502, which
    // one decimal would turn into 1024.0 KB, so the next unit is expected; 1048524 / 1024 is
    // 1023.9492 and stays at 1023.9 KB.
    const struct {
        quint64 bytes;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},         {1023, "1023 bytes"}, {1024, "1 KB"},
        {1536, "1.5 KB"},       {1048575, "1 MB"},    {16 * GiB, "16 GB"},
        {1536 * GiB, "1.5 TB"}, {1048525, "1 MB"},    {1048524, "1023.9 KB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(memoryBytes(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
}
} // namespace

TEST(MemoryBytes, powersOf1024WithOneDecimal) {
    expectMemoryBytes();
}

TEST(MemoryBytes, sameTextUnderAGermanLocale) {
    ZENLAR_UNDER_GERMAN_LOCALE(locale);
    expectMemoryBytes();
}

TEST(DateTexts, standardTimeHasSecondsAndNoZone) {
    // 13:05:09 UTC read in a zone one hour east.
    const QDateTime moment(QDate(2026, 3, 4), QTime(13, 5, 9), QTimeZone::utc());
    const QTimeZone zone(3600);
    const QString us = DateTexts(QLocale(QLocale::English, QLocale::UnitedStates), zone).standardTime(moment);
    // The locale's own blank before the day period, whichever it is.
    EXPECT_TRUE(us == QStringLiteral("2:05:09 PM") || us == QStringLiteral("2:05:09\u202fPM"))
        << us.toStdString();
    EXPECT_EQ(DateTexts(QLocale(QLocale::German, QLocale::Germany), zone).standardTime(moment),
              QStringLiteral("14:05:09"));
}

TEST(Divider, hairlineOnePointHighAndFaded) {
    // The expected alpha below is resolved for light, so painting has to happen in light too.
    PinnedAppearance light(Appearance::Mode::light);
    Divider full;
    Divider faded;
    faded.setLineOpacity(0.5);
    const QImage a = renderWidget(full, QSize(40, 1));
    const QImage b = renderWidget(faded, QSize(40, 1));
    EXPECT_EQ(full.height(), 1);
    const int alpha = Theme::hairline().resolve(Appearance::Mode::light).alpha();
    // Integer division drops a half when alpha is odd; the tolerance of 1 in the checks covers
    // that and the rounding done while blending.
    const int half = alpha / 2;
    EXPECT_NEAR(qAlpha(a.pixel(20, 0)), alpha, 1);
    EXPECT_NEAR(qAlpha(b.pixel(20, 0)), half, 1);
}

TEST(GradientButtonStyle, labelFontOfTheButtonsOwnKeepsThePadding) {
    QPushButton own(QStringLiteral("Go live"));
    QPushButton plain(QStringLiteral("Go live"));
    for (QPushButton* b : {&own, &plain}) {
        GradientButtonStyle::apply(b, false);
        setControlSize(b, ControlSize::small);
        GradientButtonStyle::setSymbol(b, QStringLiteral("dot.radiowaves.left.and.right"));
    }
    // Only one of two otherwise equal buttons gets its own font, after size and symbol are set, so
    // the other shows the default weight.
    GradientButtonStyle::setLabelFont(&own, 11, QFont::Medium);
    const QFont font = GradientButtonStyle::labelFont(&own);
    EXPECT_NEAR(Theme::fontSize(font), 11, 1e-6);
    EXPECT_EQ(font.weight(), QFont::Medium);
    EXPECT_EQ(GradientButtonStyle::labelFont(&plain).weight(), QFont::DemiBold);

    const auto m = GradientButtonStyle::metrics(ControlSize::small);
    const QFontMetricsF fm(font);
    const QSizeF glyph = Theme::symbolSize(QStringLiteral("dot.radiowaves.left.and.right"), 11);
    // Text, symbol, a gap of 5 and the padding of the small size on both sides. The sum is
    // fractional, hence the rounding up in the comparison.
    const qreal width = fm.horizontalAdvance(QStringLiteral("Go live")) + glyph.width() + 5 + 2 * m.paddingH;
    EXPECT_EQ(own.sizeHint().width(), qCeil(width));
    EXPECT_NE(own.sizeHint(), plain.sizeHint());
}

// What the monospaced design is for: every digit and letter as wide as any other, so numbers
// line up and keep their place as they change. (Whether the font calls itself fixed pitch
// depends on the fonts installed.)
TEST(Theme, monospacedFontHasEqualAdvancesAtItsSize) {
    const QFont font = Theme::monospacedFont(12, QFont::DemiBold);
    EXPECT_NEAR(Theme::fontSize(font), 12, 1e-6);
    EXPECT_EQ(font.weight(), QFont::DemiBold);
    const QFontMetricsF fm(font);
    const qreal advance = fm.horizontalAdvance(QLatin1Char('0'));
    EXPECT_GT(advance, 0);
    for (const QChar c : QStringLiteral("0123456789.%MiBbkx ")) {
        SCOPED_TRACE(QString(c).toStdString());
        EXPECT_EQ(fm.horizontalAdvance(c), advance);
    }
    // Whole strings are measured too, since kerning could change a run even where the single
    // characters agree.
    EXPECT_EQ(fm.horizontalAdvance(QStringLiteral("1111")), fm.horizontalAdvance(QStringLiteral("MMMM")));
}
