// What the menu window and the wizard show, as plain values, under the C locale and again under
// a German one (the texts must not follow the user's number format).
#include "menu/MenuLogicTables.h"
#include "onboarding/OnboardingLogicTables.h"
#include "support/ScopedLocale.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

namespace {

TEST(MenuAndWizardLogic, Tables) {
    checkMenuTables();
    checkWizardTables();
}

TEST(MenuAndWizardLogic, TablesUnderAGermanLocale) {
    ZENLAR_UNDER_GERMAN_LOCALE(german);
    checkMenuTables();
    checkWizardTables();
}

TEST(MenuAndWizardLogic, DigitsShareOneAdvanceInTheValueFonts) {
    for (const QFont& font : {Theme::font(15, QFont::DemiBold), Theme::font(11, QFont::Bold)}) {
        const QFontMetricsF metrics(font);
        const qreal zero = metrics.horizontalAdvance(QLatin1Char('0'));
        for (char digit = '1'; digit <= '9'; ++digit)
            EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QLatin1Char(digit)), zero) << digit;
    }
}

} // namespace
