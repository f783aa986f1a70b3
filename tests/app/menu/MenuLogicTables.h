/*
 * Compares the menu's pure functions with tables of inputs and expected results, without building
 * a window or an engine. The checks sit in one inline function and not in a test of their own, so
 * a caller can set a locale and run the same tables again under it. The expected texts are fixed,
 * which means that number formatting must not vary with the locale. Failed expectations do not
 * stop the run, so one pass reports every row that differs.
 */
#pragma once
// The menu window's texts and picks as plain values, checked under whichever locale is set.
#include "app/menu/MenuLogic.h"
#include "app/menu/MenuMetrics.h"
#include "support/Builders.h"
#include "ui/MetricMeter.h"

#include <gtest/gtest.h>

inline void checkMenuTables() {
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
        // The table's end covers input that has to be bounded before it becomes an integer: -3 and
        // NaN give 0, and 1e300, far beyond an int, gives 100.
        EXPECT_EQ(MenuMetrics::percentText(value), text) << value;
        // Ties the text to the meter's own rounding, so a change to just one of them fails here.
        EXPECT_EQ(MenuMetrics::percentText(value), QString::number(MetricMeter::percent(value)) + u'%');
    }
    EXPECT_EQ(MenuMetrics::headerText(37.9), QStringLiteral("38% used"));
    EXPECT_EQ(MenuMetrics::headerText(100), QStringLiteral("100% used"));
    EXPECT_EQ(MenuMetrics::headerText(0), QStringLiteral("0% used"));
    // 99.9 rounds to 100 and 62.5 goes up to 63, while the third value is a plain count without a
    // percent sign and the only tile with its flag set.
    EXPECT_EQ(MenuMetrics::tiles(99.9, 62.5, 0),
              (QList<MenuMetrics::TileText>{{"cpu", "100%", "CPU", false},
                                            {"memorychip", "63%", "MEM", false},
                                            {"checkmark.seal", "0", "TWEAKS", true}}));

    const QDateTime now(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC);
    // Without samples the range is the 90 seconds that end at the clock's time.
    const auto empty = MenuMetrics::xDomain({}, now);
    EXPECT_EQ(empty.second, now);
    EXPECT_EQ(empty.first, now.addSecs(-90));
    MetricPoint one;
    one.time = now.addSecs(-500); // long ago: the range follows the sample, not the clock
    const auto single = MenuMetrics::xDomain({one}, now);
    EXPECT_EQ(single.second, one.time) << "one sample sits at the right edge";
    EXPECT_EQ(single.first, one.time.addSecs(-90));

    QList<Tweak> eight;
    for (int i = 1; i <= 8; ++i)
        eight << build::TweakOf(QStringLiteral("f%1").arg(i));
    // At most six are shown, taken from the front in the order given.
    EXPECT_EQ(build::keysOf(MenuLogic::favoritesShown(eight)),
              QStringList({"f1", "f2", "f3", "f4", "f5", "f6"}));
    // Index 2 is f3. Without it f7 moves up into the sixth place and f8 is still cut off.
    eight.removeAt(2);
    EXPECT_EQ(build::keysOf(MenuLogic::favoritesShown(eight)),
              QStringList({"f1", "f2", "f4", "f5", "f6", "f7"}));
    EXPECT_TRUE(MenuLogic::favoritesShown({}).isEmpty());

    using T = MenuLogic::Trailing;
    struct TrailingCase {
        std::optional<TweakState> state;
        bool busy;
        T shown;
    };
    // The rows fix the precedence: busy wins over any state, then unavailable, and of the rest
    // only applied shows a switch that is on. An unknown or absent state counts as off.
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
    // Only switching a beta tweak on asks first. Advanced risk does not ask here, and switching
    // off goes straight to revert.
    EXPECT_EQ(MenuLogic::switchIntent(build::TweakOf("b").beta(), true), I::askBeta);
    EXPECT_EQ(MenuLogic::switchIntent(build::TweakOf("b").beta(), false), I::revert);
    EXPECT_EQ(MenuLogic::switchIntent(build::TweakOf("a").risk(Risk::advanced), true), I::apply);
    EXPECT_EQ(MenuLogic::switchIntent(build::TweakOf("a").risk(Risk::advanced), false), I::revert);
    EXPECT_EQ(MenuLogic::switchIntent(build::TweakOf("s"), true), I::apply);

    EXPECT_EQ(MenuLogic::unavailableHelp(),
              QStringLiteral("Unavailable — needs SIP disabled. Open Zenlar for details."));
    QStringList presetIds;
    for (const Preset& p : MenuLogic::securityPresets())
        presetIds << p.id;
    // The order is checked as well as the choice, since the list is compared as a whole.
    EXPECT_EQ(presetIds, QStringList({"hardened", "lowlatency"}));
}
