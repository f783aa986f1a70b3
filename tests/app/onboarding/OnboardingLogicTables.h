/*
 * Compares the wizard's pure functions with literal expectations: step to page and buttons, picks
 * in catalog order, and the wording of labels and questions. The one function holds no state and
 * uses EXPECT alone, so a mismatch is reported and the remaining tables still run. Being inline,
 * it can be included by several test sources and called again after a change of locale.
 */
#pragma once
// The wizard's pages, texts and picks as plain values, checked under whichever locale is set.
#include "app/onboarding/OnboardingLogic.h"
#include "support/Builders.h"

#include <gtest/gtest.h>

inline void checkWizardTables() {
    using P = OnboardingLogic::Page;
    // The steps 4 and -1 lie outside the wizard's four pages and still have to land on review.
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
    // Over each pair of dot and step one dot is filled, the current one; steps already passed do
    // not stay filled.
    for (int step = 0; step <= OnboardingLogic::lastStep; ++step)
        for (int dot = 0; dot <= OnboardingLogic::lastStep; ++dot)
            EXPECT_EQ(OnboardingLogic::dotFilled(dot, step), dot == step);

    // The catalog is deliberately unsorted: asking for b and c returns c before b, which is
    // catalog order, and the unknown "zz" drops out silently.
    const QList<Tweak> catalog{build::TweakOf("c"), build::TweakOf("a"), build::TweakOf("b")};
    EXPECT_EQ(build::keysOf(OnboardingLogic::picks(catalog, {"b", "c", "zz"})), QStringList({"c", "b"}));
    EXPECT_EQ(OnboardingLogic::reviewSubtitle(0),
              QStringLiteral("0 tweaks selected. You can change any of these later."));
    // The count goes into a fixed sentence, so one tweak still reads "1 tweaks".
    EXPECT_EQ(OnboardingLogic::reviewSubtitle(1),
              QStringLiteral("1 tweaks selected. You can change any of these later."));
    EXPECT_EQ(OnboardingLogic::reviewSubtitle(20),
              QStringLiteral("20 tweaks selected. You can change any of these later."));
    EXPECT_EQ(OnboardingLogic::noChangesText(),
              QStringLiteral("No changes — you're keeping everything as-is. 👍"));

    EXPECT_EQ(OnboardingLogic::riskLabel(Risk::safe), QStringLiteral("Safe"));
    EXPECT_EQ(OnboardingLogic::riskLabel(Risk::moderate), QStringLiteral("Moderate"));
    EXPECT_EQ(OnboardingLogic::riskLabel(Risk::advanced), QStringLiteral("Advanced"));
    // Joining the labels into lists also pins the order in which the enumerations are walked.
    QStringList postures, priorities;
    for (SecurityPosture p : allSecurityPostures())
        postures << OnboardingLogic::postureLabel(p);
    EXPECT_EQ(postures, QStringList({"Security-Hardened", "Balanced", "Performance-First"}));
    for (Priority p : allPriorities())
        priorities << OnboardingLogic::prioritySymbol(p) + QLatin1Char('|') + rawValue(p);
    EXPECT_EQ(priorities, QStringList({"leaf.fill|Battery life", "circle.lefthalf.filled|Balanced",
                                       "flame.fill|Performance"}));

    // A negated question shows the opposite of its stored answer, so its switch is on when the
    // answer is false.
    QStringList rows;
    for (const OnboardingLogic::Question& q : OnboardingLogic::questions())
        rows << q.title + (q.negated ? QStringLiteral(" (negated)") : QString());
    EXPECT_EQ(rows, QStringList({"Disable Apple Intelligence & Siri (negated)",
                                 "Disable Spotlight indexing (negated)", "Disable Photos analysis (negated)",
                                 "Disable AirDrop & AirPlay (negated)", "Prioritize privacy",
                                 "Snappy interface", "Run network services", "Need low latency"}));
}
