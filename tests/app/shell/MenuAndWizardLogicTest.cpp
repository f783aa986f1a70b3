// What the menu window and the wizard show, as plain values, under the C locale and again under
// a German one (the texts must not follow the user's number format).
#include "app/menu/MenuLogic.h"
#include "app/menu/MenuMetrics.h"
#include "app/onboarding/OnboardingLogic.h"
#include "support/ScopedLocale.h"
#include "ui/MetricMeter.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

namespace {

// The key doubles as the title, and fields not named here keep Tweak's defaults, so a row in the
// tables depends on its key, its beta flag and its risk alone.
Tweak tweak(const QString& key, bool beta = false, Risk risk = Risk::safe) {
    Tweak t;
    t.key = key;
    t.title = key;
    t.isBeta = beta;
    t.risk = risk;
    return t;
}

// Keeps the order of the list, so comparing the result checks which tweaks were chosen and in what
// order, and a failure prints readable keys.
QStringList keysOf(const QList<Tweak>& tweaks) {
    QStringList keys;
    for (const Tweak& t : tweaks)
        keys << t.key;
    return keys;
}

// Uses EXPECT throughout, so one wrong row does not hide the rows after it. It holds no state,
// which lets both locale tests run it unchanged.
void checkMenuTables() {
    // Rounded as the dashboard's meters round, halves away from zero, so the two read alike.
    for (const auto& [value, text] : QList<std::pair<double, QString>>{{37.9, "38%"},
                                                                       {37.4, "37%"},
                                                                       {50.5, "51%"},
                                                                       {2.5, "3%"},
                                                                       {0.4, "0%"},
                                                                       {99.5, "100%"},
                                                                       {100, "100%"},
                                                                       {0, "0%"},
                                                                       {-3, "0%"},
                                                                       {qQNaN(), "0%"},
                                                                       {1e300, "100%"}}) {
        // Values outside 0 to 100 are clamped: -3 gives "0%" and 1e300 gives "100%". Since 1e300
        // fits no integer type, the clamp has to come before any conversion to one. NaN compares
        // false with everything, so it needs an outcome of its own, here "0%".
        EXPECT_EQ(MenuMetrics::percentText(value), text) << value;
        // Ties the text to the dashboard meter's own function, so a change of rounding in one
        // place alone fails here even if the table above is adjusted to it.
        EXPECT_EQ(MenuMetrics::percentText(value), QString::number(MetricMeter::percent(value)) + u'%');
    }
    EXPECT_EQ(MenuMetrics::headerText(37.9), QStringLiteral("38% used"));
    EXPECT_EQ(MenuMetrics::headerText(100), QStringLiteral("100% used"));
    EXPECT_EQ(MenuMetrics::headerText(0), QStringLiteral("0% used"));
    // 99.9 rounds up to "100%", and the half in 62.5 goes up to "63%". The third value is a count,
    // not a share: it is shown without a percent sign, and its tile is the one with the flag set.
    EXPECT_EQ(MenuMetrics::tiles(99.9, 62.5, 0),
              (QList<MenuMetrics::TileText>{{"cpu", "100%", "CPU", false},
                                            {"memorychip", "63%", "MEM", false},
                                            {"checkmark.seal", "0", "TWEAKS", true}}));

    const QDateTime now(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC);
    // Without samples there is nothing to follow, so the range ends at the clock and reaches back
    // 90 seconds, which still gives a chart a range of some width.
    const auto empty = MenuMetrics::xDomain({}, now);
    EXPECT_EQ(empty.second, now);
    EXPECT_EQ(empty.first, now.addSecs(-90));
    MetricPoint one;
    one.time = now.addSecs(-500); // long ago: the range follows the sample, not the clock
    const auto single = MenuMetrics::xDomain({one}, now);
    // With the clock at 10:00:00 the sample lies at 09:51:40, so the range runs from 09:50:10 to
    // 09:51:40. A range taken from the clock would begin at 09:58:30 and leave the sample outside.
    EXPECT_EQ(single.second, one.time) << "one sample sits at the right edge";
    EXPECT_EQ(single.first, one.time.addSecs(-90));

    QList<Tweak> eight;
    for (int i = 1; i <= 8; ++i)
        eight << tweak(QStringLiteral("f%1").arg(i));
    EXPECT_EQ(keysOf(MenuLogic::favoritesShown(eight)), QStringList({"f1", "f2", "f3", "f4", "f5", "f6"}));
    // Removing f3 lets f7 move up into the free place while f8 stays out: the menu shows the first
    // six of whatever is left, in the given order.
    eight.removeAt(2);
    EXPECT_EQ(keysOf(MenuLogic::favoritesShown(eight)), QStringList({"f1", "f2", "f4", "f5", "f6", "f7"}));
    EXPECT_TRUE(MenuLogic::favoritesShown({}).isEmpty());

    using T = MenuLogic::Trailing;
    struct TrailingCase {
        std::optional<TweakState> state;
        bool busy;
        T shown;
    };
    // Busy is decided first: an unavailable tweak still shows the spinner while a command runs.
    // Once idle, an unknown state and no state at all both read as a switch that is off.
    for (const TrailingCase& c : QList<TrailingCase>{{TweakState::unavailable, true, T::spinner},
                                                     {TweakState::applied, true, T::spinner},
                                                     {TweakState::unavailable, false, T::unavailable},
                                                     {TweakState::applied, false, T::switchOn},
                                                     {TweakState::notApplied, false, T::switchOff},
                                                     {TweakState::unknown, false, T::switchOff},
                                                     {std::nullopt, false, T::switchOff}}) {
        EXPECT_EQ(MenuLogic::trailing(c.state, c.busy), c.shown);
    }

    using I = MenuLogic::Intent;
    // The second argument is the position the switch is moved to. Turning a beta tweak on asks
    // first, turning it off reverts without a question, and a high risk alone does not bring up
    // the question.
    EXPECT_EQ(MenuLogic::switchIntent(tweak("b", true), true), I::askBeta);
    EXPECT_EQ(MenuLogic::switchIntent(tweak("b", true), false), I::revert);
    EXPECT_EQ(MenuLogic::switchIntent(tweak("a", false, Risk::advanced), true), I::apply);
    EXPECT_EQ(MenuLogic::switchIntent(tweak("a", false, Risk::advanced), false), I::revert);
    EXPECT_EQ(MenuLogic::switchIntent(tweak("s"), true), I::apply);

    EXPECT_EQ(MenuLogic::unavailableHelp(),
              QStringLiteral("Unavailable — needs SIP disabled. Open Zenlar for details."));
    // Compares the ids as a list, so an added, missing or reordered preset fails alike.
    QStringList presetIds;
    for (const Preset& p : MenuLogic::securityPresets())
        presetIds << p.id;
    EXPECT_EQ(presetIds, QStringList({"hardened", "lowlatency"}));
}

void checkWizardTables() {
    using P = OnboardingLogic::Page;
    // Steps 0 to 2 have pages of their own. Anything else, including 4 and -1 which lie outside
    // the wizard, falls through to the review page.
    for (const auto& [step, page] : QList<std::pair<int, P>>{{0, P::welcome},
                                                             {1, P::usage},
                                                             {2, P::priority},
                                                             {3, P::review},
                                                             {4, P::review},
                                                             {-1, P::review}}) {
        EXPECT_EQ(OnboardingLogic::page(step), page) << step;
    }
    EXPECT_FALSE(OnboardingLogic::showsBack(0));
    EXPECT_TRUE(OnboardingLogic::showsBack(1));
    EXPECT_TRUE(OnboardingLogic::showsBack(3));
    EXPECT_EQ(OnboardingLogic::forwardTitle(0), QStringLiteral("Next"));
    EXPECT_EQ(OnboardingLogic::forwardTitle(2), QStringLiteral("Next"));
    EXPECT_EQ(OnboardingLogic::forwardTitle(3), QStringLiteral("Apply Setup"));
    // Both loops include lastStep because it is the index of the last step, not the number of
    // steps. Just the current dot is filled: at step 2, dots 0 and 1 are empty again.
    for (int step = 0; step <= OnboardingLogic::lastStep; ++step)
        for (int dot = 0; dot <= OnboardingLogic::lastStep; ++dot)
            EXPECT_EQ(OnboardingLogic::dotFilled(dot, step), dot == step);

    const QList<Tweak> catalog{tweak("c"), tweak("a"), tweak("b")};
    // The result follows the catalogue's order c, a, b and not the order of the chosen keys, hence
    // c before b. The key "zz" has no tweak in the catalogue and is dropped.
    EXPECT_EQ(keysOf(OnboardingLogic::picks(catalog, {"b", "c", "zz"})), QStringList({"c", "b"}));
    EXPECT_EQ(OnboardingLogic::reviewSubtitle(0),
              QStringLiteral("0 tweaks selected. You can change any of these later."));
    EXPECT_EQ(OnboardingLogic::reviewSubtitle(1),
              QStringLiteral("1 tweaks selected. You can change any of these later."));
    EXPECT_EQ(OnboardingLogic::reviewSubtitle(20),
              QStringLiteral("20 tweaks selected. You can change any of these later."));
    EXPECT_EQ(OnboardingLogic::noChangesText(),
              QStringLiteral("No changes — you're keeping everything as-is. 👍"));

    EXPECT_EQ(OnboardingLogic::riskLabel(Risk::safe), QStringLiteral("Safe"));
    EXPECT_EQ(OnboardingLogic::riskLabel(Risk::moderate), QStringLiteral("Moderate"));
    EXPECT_EQ(OnboardingLogic::riskLabel(Risk::advanced), QStringLiteral("Advanced"));
    QStringList postures, priorities;
    for (SecurityPosture p : allSecurityPostures())
        postures << OnboardingLogic::postureLabel(p);
    EXPECT_EQ(postures, QStringList({"Security-Hardened", "Balanced", "Performance-First"}));
    // Joining the symbol and the raw value with a bar lets one list comparison check the order,
    // the symbol and the text together.
    for (Priority p : allPriorities())
        priorities << OnboardingLogic::prioritySymbol(p) + QLatin1Char('|') + rawValue(p);
    EXPECT_EQ(priorities, QStringList({"leaf.fill|Battery life", "circle.lefthalf.filled|Balanced",
                                       "flame.fill|Performance"}));

    QStringList rows;
    // The suffix folds the flag into the title. The four questions that begin with "Disable" are
    // negated and the other four are not, so rewording a question from one sense to the other must
    // change its flag too.
    for (const OnboardingLogic::Question& q : OnboardingLogic::questions())
        rows << q.title + (q.negated ? QStringLiteral(" (negated)") : QString());
    EXPECT_EQ(rows, QStringList({"Disable Apple Intelligence & Siri (negated)",
                                 "Disable Spotlight indexing (negated)", "Disable Photos analysis (negated)",
                                 "Disable AirDrop & AirPlay (negated)", "Prioritize privacy",
                                 "Snappy interface", "Run network services", "Need low latency"}));
}

TEST(MenuAndWizardLogic, Tables) {
    checkMenuTables();
    checkWizardTables();
}

TEST(MenuAndWizardLogic, TablesUnderAGermanLocale) {
    ZENLAR_UNDER_GERMAN_LOCALE(german);
    checkMenuTables();
    checkWizardTables();
}

// Values change while they are on screen. If a digit were wider than another, the text around it
// would shift with every new value, so the fonts must give all ten digits the width of the zero.
TEST(MenuAndWizardLogic, DigitsShareOneAdvanceInTheValueFonts) {
    for (const QFont& font : {Theme::font(15, QFont::DemiBold), Theme::font(11, QFont::Bold)}) {
        const QFontMetricsF metrics(font);
        const qreal zero = metrics.horizontalAdvance(QLatin1Char('0'));
        for (char digit = '1'; digit <= '9'; ++digit)
            EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QLatin1Char(digit)), zero) << digit;
    }
}

} // namespace
