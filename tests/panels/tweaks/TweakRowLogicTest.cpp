/*
 * Checks the functions that turn a tweak's state, risk, flags and missing hardware into what a row
 * displays: badges, trailing control, opacity, the intent of a switch and the texts for labels,
 * alerts and accessibility. No engine or widget is involved; plain values go in and the result is
 * compared. A small builder supplies a tweak whose title and summary reappear in the expected
 * sentences, and tables hold the cases where several inputs combine. The symbols and labels of the
 * gain chips are checked at the end.
 */
#include "panels/tweaks/TweakRowLogic.h"
#include "support/Builders.h"

#include <gtest/gtest.h>

using namespace TweakRowLogic;

namespace {

// The defaults describe the plainest tweak: safe, not beta, free of SIP and run as the user. A
// case overrides just what it is about, so tweak(Risk::advanced) differs from the default in risk
// alone.
Tweak tweak(Risk risk = Risk::safe, bool beta = false, bool sip = false,
            Privilege privilege = Privilege::user) {
    return build::TweakOf(QStringLiteral("k"))
        .title(QStringLiteral("Title"))
        .summary(QStringLiteral("Summary"))
        .risk(risk)
        .beta(beta)
        .sip(sip)
        .privilege(privilege);
}

} // namespace

TEST(TweakRowLogic, BadgesByStateRiskAndFlags) {
    // Of the four states, applied alone sets the flag and a symbol. The others are compared with a
    // badge made from its text only, so their remaining fields must be at the defaults.
    EXPECT_EQ(stateBadge(TweakState::applied),
              (Badge{QStringLiteral("Applied"), true, QStringLiteral("checkmark")}));
    EXPECT_EQ(stateBadge(TweakState::notApplied), Badge{QStringLiteral("Stock")});
    EXPECT_EQ(stateBadge(TweakState::unknown), Badge{QStringLiteral("—")});
    EXPECT_EQ(stateBadge(TweakState::unavailable), Badge{QStringLiteral("Unavailable")});
    EXPECT_EQ(riskBadge(Risk::safe), Badge{QStringLiteral("Safe")});
    EXPECT_EQ(riskBadge(Risk::moderate), Badge{QStringLiteral("Moderate")});
    EXPECT_EQ(riskBadge(Risk::advanced), Badge{QStringLiteral("Advanced")});

    // The order is part of the contract: state, risk, beta, SIP. The last two appear only when
    // their flag is set, so a tweak has between two and four badges.
    EXPECT_EQ(
        badges(tweak(Risk::advanced, true, true), TweakState::applied),
        (QList<Badge>{{QStringLiteral("Applied"), true, QStringLiteral("checkmark")},
                      {QStringLiteral("Advanced")},
                      {QStringLiteral("Beta"), false, QStringLiteral("testtube.2")},
                      {QStringLiteral("Needs SIP off"), false, QStringLiteral("exclamationmark.shield")}}));
    // The plainest tweak: two pills, nothing else.
    EXPECT_EQ(badges(tweak(), TweakState::notApplied),
              (QList<Badge>{{QStringLiteral("Stock")}, {QStringLiteral("Safe")}}));
}

TEST(TweakRowLogic, AMissingKeyReadsUnknown) {
    const QHash<QString, TweakState> states{{QStringLiteral("a"), TweakState::applied}};
    EXPECT_EQ(state(states, QStringLiteral("a")), TweakState::applied);
    // A key without an entry must not pass for stock or applied, because nothing has been read
    // about it.
    EXPECT_EQ(state(states, QStringLiteral("missing")), TweakState::unknown);
}

// Being busy decides the control but not the opacity. An unavailable tweak that is busy shows the
// spinner and still gets 0.55, because opacity takes the state alone.
TEST(TweakRowLogic, TrailingControlAndOpacity) {
    struct Row {
        TweakState state;
        bool busy;
        Trailing trailing;
        qreal opacity;
    };
    // Unknown is treated like not applied, with the switch off and the row undimmed. Unavailable
    // is the one state that dims.
    const Row rows[] = {
        {TweakState::unavailable, true, Trailing::spinner, 0.55},
        {TweakState::applied, true, Trailing::spinner, 1.0},
        {TweakState::unavailable, false, Trailing::sipButton, 0.55},
        {TweakState::applied, false, Trailing::switchOn, 1.0},
        {TweakState::notApplied, false, Trailing::switchOff, 1.0},
        {TweakState::unknown, false, Trailing::switchOff, 1.0},
    };
    for (const Row& row : rows) {
        // Applied and unavailable each occur twice in the table, so the busy suffix is needed to
        // tell their cases apart.
        SCOPED_TRACE(caseName(row.state).toStdString() + (row.busy ? " busy" : ""));
        EXPECT_EQ(trailing(row.state, row.busy), row.trailing);
        EXPECT_EQ(opacity(row.state), row.opacity);
    }
    // Missing hardware: a sign in place of the SIP button, and the spinner still wins.
    EXPECT_EQ(trailing(TweakState::unavailable, false, Hardware::battery), Trailing::hardwareSign);
    EXPECT_EQ(trailing(TweakState::unavailable, true, Hardware::battery), Trailing::spinner);
}

// Questions are asked only on the way to on; switching off reverts whatever the flags say. Beta is
// considered before risk, so a tweak that is both leads to askBeta and not to two questions.
// Moderate risk applies without asking, which makes advanced the level where asking starts.
TEST(TweakRowLogic, SwitchIntent) {
    struct Row {
        const char* name;
        Tweak tweak;
        bool on;
        Intent intent;
    };
    const Row rows[] = {
        {"beta on", tweak(Risk::safe, true), true, Intent::askBeta},
        {"advanced on", tweak(Risk::advanced), true, Intent::askRisk},
        {"beta and advanced asks as beta", tweak(Risk::advanced, true), true, Intent::askBeta},
        {"safe on", tweak(Risk::safe), true, Intent::apply},
        {"moderate on", tweak(Risk::moderate), true, Intent::apply},
        {"beta off", tweak(Risk::safe, true), false, Intent::revert},
        {"advanced off", tweak(Risk::advanced), false, Intent::revert},
        {"safe off", tweak(Risk::safe), false, Intent::revert},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(switchIntent(row.tweak, row.on), row.intent);
    }
}

// The description joins its parts with a full stop and a space: title, summary, status, risk, then
// the beta and administrator notes if they apply. No stop follows the last part, so a plain tweak
// ends in “Risk: Safe”.
TEST(TweakRowLogic, AccessibilityTexts) {
    EXPECT_EQ(
        accessibilityDescription(tweak(Risk::advanced, true, false, Privilege::admin), TweakState::applied),
        QStringLiteral("Title. Summary. Status: Applied. Risk: Advanced. Beta — experimental and unverified. "
                       "Requires administrator"));
    // The same state is worded differently for the two outputs: “Off” here, “Stock” on the badge.
    EXPECT_EQ(accessibilityDescription(tweak(), TweakState::notApplied),
              QStringLiteral("Title. Summary. Status: Off. Risk: Safe"));
    // The SIP reason comes from the state, not from the tweak's flag: this tweak is built with sip
    // false and still gets it.
    EXPECT_EQ(accessibilityDescription(tweak(Risk::moderate), TweakState::unavailable),
              QStringLiteral("Title. Summary. Status: Unavailable — requires SIP disabled. Risk: Moderate"));
    // Named hardware replaces the SIP reason, since disabling SIP would not bring the missing
    // part.
    EXPECT_EQ(accessibilityDescription(tweak(), TweakState::unavailable, Hardware::touchBar),
              QStringLiteral("Title. Summary. Status: Unavailable — this Mac has no Touch Bar. Risk: Safe"));
    EXPECT_EQ(accessibilityDescription(tweak(), TweakState::unavailable, Hardware::battery),
              QStringLiteral("Title. Summary. Status: Unavailable — this Mac has no battery. Risk: Safe"));
    EXPECT_EQ(accessibilityDescription(tweak(), TweakState::unknown),
              QStringLiteral("Title. Summary. Status: Unknown. Risk: Safe"));

    // The label names what a click will do, not the present state, so a starred tweak reads
    // “Remove”.
    EXPECT_EQ(starLabel(QStringLiteral("Title"), true), QStringLiteral("Remove Title from favorites"));
    EXPECT_EQ(starLabel(QStringLiteral("Title"), false), QStringLiteral("Add Title to favorites"));
    EXPECT_EQ(sipButtonLabel(QStringLiteral("Title")), QStringLiteral("Title is unavailable"));
    EXPECT_EQ(sipButtonHint(), QStringLiteral("Requires System Integrity Protection to be disabled"));
    EXPECT_EQ(sipButtonTooltip(),
              QStringLiteral("Requires System Integrity Protection to be disabled — click for how."));
    EXPECT_EQ(sipSentence(QStringLiteral("Title")),
              QStringLiteral(
                  "Title needs SIP disabled. Reboot into Recovery, open Terminal, run “csrutil disable”, "
                  "then reboot."));
    EXPECT_EQ(riskAlertTitle(QStringLiteral("Title")), QStringLiteral("Enable “Title”?"));
    EXPECT_EQ(riskAlertMessage(),
              QStringLiteral(
                  "This is an advanced tweak. It can affect stability, battery, or need a reboot to fully "
                  "revert. Continue only if you understand the risk."));
}

// The hint says what flipping the switch does; for the tweak that keeps Low Power Mode off,
// switching it off is no return to the default.
TEST(TweakRowLogic, SwitchHint) {
    // Differs from the plain tweak in its key alone, so the special hint in the table shows that
    // switchHint looks at the key. It does so only in the applied state; when not applied, this
    // tweak gets the ordinary hint.
    Tweak lowPower = tweak();
    lowPower.key = QStringLiteral("lowpowermode-off");
    const struct {
        const char* name;
        Tweak tweak;
        TweakState state;
        const char* hint;
    } rows[] = {
        {"applied", tweak(), TweakState::applied, "Reverts this tweak to the macOS default"},
        {"off", tweak(), TweakState::notApplied, "Applies this tweak"},
        {"unknown", tweak(), TweakState::unknown, "Applies this tweak"},
        {"Low Power Mode kept off", lowPower, TweakState::applied, "Turns Low Power Mode on"},
        {"Low Power Mode allowed", lowPower, TweakState::notApplied, "Applies this tweak"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(switchHint(row.tweak, row.state), QString::fromUtf8(row.hint));
    }
}

// The loop covers just the gains listed here, so a gain added to the enum needs a row of its own
// to be checked.
TEST(GainChipLogic, NineChips) {
    const struct {
        Gain gain;
        const char* symbol;
        const char* label;
    } rows[] = {
        {Gain::faster, "bolt.fill", "Faster"},
        {Gain::snappier, "speedometer", "Snappier UI"},
        {Gain::privacy, "lock.shield.fill", "More private"},
        {Gain::battery, "leaf.fill", "Better battery"},
        {Gain::frees, "wind", "Frees resources"},
        {Gain::throughput, "arrow.up.arrow.down", "More throughput"},
        {Gain::disk, "internaldrive.fill", "Frees disk"},
        {Gain::secure, "checkerboard.shield", "Hardened"},
        {Gain::latency, "timer", "Lower latency"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(symbol(row.gain), QString::fromUtf8(row.symbol));
        EXPECT_EQ(label(row.gain), QString::fromUtf8(row.label));
    }
}
