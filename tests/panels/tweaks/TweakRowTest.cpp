// The tweak row over a real engine whose fixture commands keep their state in files.
#include "support/TweakEngineFixture.h"

#include "panels/tweaks/ActionsView.h"
#include "panels/tweaks/SymbolButton.h"
#include "panels/tweaks/TweakRow.h"
#include "ui/BetaWarningDialog.h"
#include "ui/ConfirmDialog.h"
#include "ui/Pill.h"
#include "ui/Spinner.h"
#include "ui/SymbolView.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/ToggleSwitch.h"

#include <QBoxLayout>
#include <QTest>
#include <QVariantAnimation>

// The usual sequence is to write the state file, build the engine, scan, and only then construct
// the row. The row mirrors what the engine has read, not the file, so a file written without a
// later scan would not show.
class TweakRowTest : public TweakEngineFixture {
protected:
    // A tweak whose apply waits on a FIFO until the test releases it.
    Tweak heldTweak(const QString& key, Risk risk, bool beta, const QString& fifo) const {
        Tweak t = stateTweak(key, key.toUpper());
        t.risk = risk;
        t.isBeta = beta;
        // With the wait in front, the state file changes only after the release. That leaves time
        // to look at a row whose tweak is running but not yet on.
        t.applyCommand = holdOn(fifo) + t.applyCommand;
        return t;
    }
    // Lets the row catch up with the engine; the second pass serves updates queued during the
    // first.
    static void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Compares with the spinner's parent because the holder around it, not the spinner, takes the
    // trailing place.
    static bool showsSpinner(const TweakRow& row) {
        return row.trailingControl() == row.spinner()->parentWidget();
    }
    // A simulated click takes the path a user's would, including any question the row asks, which
    // setting the switch from code might bypass.
    static void flip(TweakRow& row) { QTest::mouseClick(row.toggle(), Qt::LeftButton); }
};

// Covers four runs: beta or advanced, each cancelled and confirmed. In all of them the switch must
// stay off until the engine has applied the tweak and read its state again.
TEST_F(TweakRowTest, ConfirmedTweaksApplyOnceAndTheSwitchFollowsTheEngine) {
    enum class Ask { beta, risk };
    for (const Ask ask : {Ask::beta, Ask::risk}) {
        for (const bool confirm : {false, true}) {
            SCOPED_TRACE(testing::Message() << (ask == Ask::beta ? "beta" : "advanced")
                                            << (confirm ? " confirmed" : " cancelled"));
            // The key encodes the case, from t00 to t11, so no run sees the state file or FIFO of
            // another.
            const QString key = QStringLiteral("t%1%2").arg(int(ask)).arg(int(confirm));
            const QString fifo = makeFifo(key + QStringLiteral(".fifo"));
            // Beta and advanced are never set together here, so each question is tried on its own.
            const Tweak t =
                heldTweak(key, ask == Ask::risk ? Risk::advanced : Risk::safe, ask == Ask::beta, fifo);
            writeState(key, "OFF");
            auto e = engine({t});
            scan(*e);
            TweakRow row(*e, t);

            flip(row);
            EXPECT_EQ(row.showBetaAlert(), ask == Ask::beta);
            EXPECT_EQ(row.showRiskAlert(), ask == Ask::risk);
            // The click alone must not leave the switch on, because nothing has been decided while
            // the question is open.
            EXPECT_FALSE(row.toggle()->isOn());
            EXPECT_TRUE(e->busy().isEmpty()) << "asking runs nothing";
            QAbstractButton* confirmButton = nullptr;
            QAbstractButton* cancelButton = nullptr;
            if (ask == Ask::beta) {
                // The click has already returned while the dialog is open, so the dialog does not
                // block. That is what allows the test to find it as a child of the row and press
                // its buttons.
                auto* dialog = row.findChild<BetaWarningDialog*>();
                ASSERT_TRUE(dialog);
                EXPECT_FALSE(row.findChild<ConfirmDialog*>());
                confirmButton = dialog->confirmButton();
                cancelButton = dialog->cancelButton();
            } else {
                auto* dialog = row.findChild<ConfirmDialog*>();
                ASSERT_TRUE(dialog);
                EXPECT_EQ(dialog->text(), QStringLiteral("Enable “") + t.title + QStringLiteral("”?"));
                EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("Enable Anyway"));
                confirmButton = dialog->confirmButton();
                cancelButton = dialog->cancelButton();
            }
            (confirm ? confirmButton : cancelButton)->click();
            // The answer has to travel from the dialog to the row before the flags are read, and
            // both must be down whichever button was clicked.
            settle();
            EXPECT_FALSE(row.showBetaAlert());
            EXPECT_FALSE(row.showRiskAlert());
            // Cancelling leaves no trace: nothing runs, the switch stays off and the file keeps
            // the OFF written at the start.
            if (!confirm) {
                EXPECT_TRUE(e->busy().isEmpty());
                EXPECT_FALSE(row.toggle()->isOn());
                EXPECT_EQ(readState(key), "OFF");
                continue;
            }
            // The command is now stuck on the FIFO, so the spinner stays until the release and the
            // switch can be checked without a race.
            ASSERT_TRUE(awaitCondition([&] { return showsSpinner(row); }));
            EXPECT_FALSE(row.toggle()->isOn()) << "on only once the engine has re-read it";
            release(fifo);
            // An empty busy set means the engine is done; the settle after it lets the row take
            // over the result, so the order of the two matters.
            ASSERT_TRUE(awaitCondition([&] { return e->busy().isEmpty(); }));
            settle();
            EXPECT_EQ(readState(key), "ON");
            EXPECT_TRUE(row.toggle()->isOn());
            EXPECT_EQ(row.trailingControl(), row.toggle());
            EXPECT_EQ(row.pills().first()->text(), QStringLiteral("Applied"));
        }
    }
}

// Starts from ON, the direction in which neither beta nor advanced may ask. One click has to be
// enough.
TEST_F(TweakRowTest, TurningAnAskingTweakOffRevertsAtOnce) {
    for (const bool beta : {true, false}) {
        SCOPED_TRACE(beta ? "beta" : "advanced");
        Tweak t = stateTweak(beta ? QStringLiteral("b") : QStringLiteral("a"), QStringLiteral("T"));
        t.isBeta = beta;
        t.risk = beta ? Risk::safe : Risk::advanced;
        writeState(t.key, "ON");
        auto e = engine({t});
        scan(*e);
        TweakRow row(*e, t);
        ASSERT_TRUE(row.toggle()->isOn());
        flip(row);
        EXPECT_FALSE(row.findChild<QMessageBox*>());
        // Both parts are needed: the file shows that the revert command did its work, and the
        // empty busy set that the engine has finished with it.
        ASSERT_TRUE(awaitCondition([&] { return readState(t.key) == "OFF" && e->busy().isEmpty(); }));
        settle();
        EXPECT_FALSE(row.toggle()->isOn());
    }
}

// The literal key matters, as the special hint is bound to it and not to the title.
TEST_F(TweakRowTest, TheLowPowerModeSwitchHintSaysItsRevertTurnsLowPowerModeOn) {
    const Tweak t = stateTweak(QStringLiteral("lowpowermode-off"), QStringLiteral("Keep Low Power Mode Off"));
    writeState(t.key, "ON");
    auto e = engine({t});
    scan(*e);
    TweakRow row(*e, t);
    ASSERT_TRUE(row.toggle()->isOn());
    EXPECT_EQ(row.toggle()->accessibleDescription(), QStringLiteral("Turns Low Power Mode on"));
    flip(row);
    ASSERT_TRUE(awaitCondition([&] { return readState(t.key) == "OFF" && e->busy().isEmpty(); }));
    settle();
    // The hint must be worked out anew when the state changes; one set only at construction would
    // still speak of turning Low Power Mode on.
    EXPECT_EQ(row.toggle()->accessibleDescription(), QStringLiteral("Applies this tweak"));
}

// Takes an unavailable row through its star and its SIP button. Both must respond although the
// tweak itself can't be switched, and neither may run its commands.
TEST_F(TweakRowTest, StarSipButtonAndBusy) {
    Tweak t = stateTweak(QStringLiteral("s"), QStringLiteral("Stealth"));
    t.sipRequired = true;
    sip = true; // protection on: the SIP-bound tweak is unavailable
    auto e = engine({t});
    scan(*e);
    TweakRow row(*e, t);
    ASSERT_EQ(row.state(), TweakState::unavailable);
    EXPECT_EQ(row.trailingControl(), row.sipButton());
    EXPECT_EQ(row.targetOpacity(), 0.55);
    EXPECT_EQ(row.sipButton()->toolTip(),
              QStringLiteral("Requires System Integrity Protection to be disabled — click for how."));

    row.star()->click();
    settle();
    EXPECT_TRUE(e->favorites().contains(t.key));
    EXPECT_EQ(row.star()->systemName(), QStringLiteral("star.fill"));
    EXPECT_EQ(row.star()->accessibleName(), QStringLiteral("Remove Stealth from favorites"));
    // The second click undoes the first. Symbol and accessible name change together: the filled
    // star goes with “Remove”, the outline with “Add”.
    row.star()->click();
    settle();
    EXPECT_TRUE(e->favorites().isEmpty());
    EXPECT_EQ(row.star()->systemName(), QStringLiteral("star"));
    EXPECT_EQ(row.star()->accessibleName(), QStringLiteral("Add Stealth to favorites"));

    // Counted right before the click, so the later comparison sees only reads caused by the SIP
    // button. That button should leave a message in the engine and start nothing.
    const int readsBefore = reads(t.key);
    row.sipButton()->click();
    EXPECT_EQ(e->lastMessage(), std::optional<QString>(QStringLiteral(
                                    "Stealth needs SIP disabled. Reboot into Recovery, open Terminal, "
                                    "run “csrutil disable”, then reboot.")));
    settle();
    EXPECT_TRUE(e->busy().isEmpty());
    EXPECT_EQ(reads(t.key), readsBefore);
    // This test never writes a state file, so an empty result shows that neither apply nor revert
    // has run.
    EXPECT_EQ(readState(t.key), "");
}

// On a Mac without the hardware the row says why, and nothing in it acts.
TEST_F(TweakRowTest, MissingHardwareShowsASignThatSaysWhy) {
    Tweak t = stateTweak(QStringLiteral("bar"), QStringLiteral("Disable Touch Bar"));
    t.needs = Hardware::touchBar;
    // The file says ON, yet the row must read unavailable: missing hardware outranks the stored
    // state.
    writeState(t.key, "ON");
    TweakEngine::Environment env = environment({t});
    // The probe is replaced before the engine is built from the environment, and reports a Mac
    // without the Touch Bar that this tweak needs.
    env.hardware = [] { return MacHardware{false, true}; };
    TweakEngine e(env);
    scan(e);
    TweakRow row(e, t);
    ASSERT_EQ(row.state(), TweakState::unavailable);
    EXPECT_EQ(row.pills().first()->text(), QStringLiteral("Unavailable"));
    EXPECT_EQ(row.trailingControl(), row.hardwareSign()->parentWidget());
    EXPECT_EQ(row.hardwareSign()->systemName(), QStringLiteral("nosign"));
    EXPECT_EQ(row.hardwareSign()->toolTip(),
              QStringLiteral("Disable Touch Bar isn't available on this Mac (it has no Touch Bar)."));
    EXPECT_EQ(row.targetOpacity(), 0.55);
    // Looks for the status sentence only, so the check doesn't depend on the wording of the title,
    // summary or risk around it.
    EXPECT_TRUE(row.textColumn()
                    ->property("zenlarDescription")
                    .toString()
                    .contains(QStringLiteral("Status: Unavailable — this Mac has no Touch Bar.")));
    // The sign explains but is no control, so it takes no keyboard focus, and a click must leave
    // neither a message nor a busy key, unlike the SIP button.
    EXPECT_EQ(row.hardwareSign()->focusPolicy(), Qt::NoFocus);
    QTest::mouseClick(row.hardwareSign(), Qt::LeftButton);
    settle();
    EXPECT_EQ(e.lastMessage(), std::nullopt);
    EXPECT_TRUE(e.busy().isEmpty());
}

TEST_F(TweakRowTest, ABusyKeyShowsTheSpinnerWhateverItsState) {
    // An action sharing the tweak's key holds it busy while the tweak reads unavailable.
    const QString fifo = makeFifo(QStringLiteral("hold"));
    Tweak t = stateTweak(QStringLiteral("k"), QStringLiteral("K"));
    t.sipRequired = true;
    sip = true;
    // Sharing the key is enough to make the row busy, because busy is tracked by key and not by
    // the kind of job that holds it.
    SystemAction hold{QStringLiteral("k"),
                      QStringLiteral("Hold"),
                      QString(),
                      QStringLiteral("wind"),
                      Privilege::user,
                      holdOn(fifo) + QStringLiteral("true"),
                      false,
                      false};
    auto e = engine({t}, {hold});
    scan(*e);
    TweakRow row(*e, t);
    // Shown before the action starts, so that the change of control happens on screen and is
    // animated.
    row.show();
    QFuture<void> running = e->run(hold);
    settle();
    EXPECT_EQ(row.state(), TweakState::unavailable);
    EXPECT_TRUE(showsSpinner(row));
    // On screen the spinner fades in where the SIP button stood, and ends as faded as its row.
    ASSERT_TRUE(row.swapAnimation());
    // During the fade the opacity is still moving, so it is compared only once the animation has
    // stopped.
    ASSERT_TRUE(awaitCondition([&] { return row.swapAnimation()->state() == QAbstractAnimation::Stopped; }));
    EXPECT_EQ(Theme::opacity(row.trailingStack()), Theme::opacity(&row));
    release(fifo);
    ASSERT_TRUE(await(running));
    settle();
    EXPECT_EQ(row.trailingControl(), row.sipButton());
    // The way back to the SIP button is animated too and has to end at the row's opacity again,
    // not at a full 1.0 that would stand out from a dimmed row.
    ASSERT_TRUE(awaitCondition([&] { return row.swapAnimation()->state() == QAbstractAnimation::Stopped; }));
    EXPECT_EQ(Theme::opacity(row.trailingStack()), Theme::opacity(&row));
}

TEST_F(TweakRowTest, OutsideTextIsShownVerbatim) {
    // Tags and an ampersand are what Qt's automatic text format could take for rich text, dropping
    // the tags from view. The labels must therefore be set to plain text explicitly.
    Tweak t = stateTweak(QStringLiteral("r"), QStringLiteral("<b>R&D</b>"));
    t.summary = QStringLiteral("<i>x</i> & y");
    t.risk = Risk::advanced;
    writeState(t.key, "OFF");
    auto e = engine({t});
    scan(*e);
    TweakRow row(*e, t);
    EXPECT_EQ(row.titleLabel()->fullText(), t.title);
    EXPECT_EQ(row.titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(row.summaryLabel()->fullText(), t.summary);
    EXPECT_EQ(row.summaryLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(row.lock(), nullptr);
    flip(row);
    // The title also ends up inside the question, a second place where its markup has to stay
    // literal.
    auto* dialog = row.findChild<ConfirmDialog*>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->text(), QStringLiteral("Enable “<b>R&D</b>”?"));
    EXPECT_EQ(dialog->textFormat(), Qt::PlainText);
    // Answers the open question with no, so the test ends without the tweak being applied.
    dialog->cancelButton()->click();
    settle();
}

// The flexible space of at least 8 before the trailing control sits between two items of a
// row with spacing 13, so the two are at least 13 + 8 + 13 apart, on a tweak row as on an
// action card.
TEST_F(TweakRowTest, TheTrailingControlIsAsFarFromTheTextsAsOnAnActionCard) {
    const Tweak t = stateTweak(QStringLiteral("g"), QStringLiteral("Gap"));
    auto e = engine({t});
    SystemAction action;
    action.key = QStringLiteral("a");
    action.title = QStringLiteral("Action");
    action.summary = QStringLiteral("Does a thing.");
    TweakRow row(*e, t);
    ActionCard card(action);
    // Row and card go through the same measurement, so a change to the spacing of one alone is
    // noticed; the class name in the trace tells which.
    for (QWidget* w : {static_cast<QWidget*>(&row), static_cast<QWidget*>(&card)}) {
        SCOPED_TRACE(w->metaObject()->className());
        // The height depends on the width, so it is asked for at 640 first. Item geometry is
        // meaningful only after the widget is shown and its layouts have run.
        w->resize(640, w->heightForWidth(640));
        w->show();
        settle();
        int gaps = 0;
        for (QBoxLayout* layout : w->findChildren<QBoxLayout*>()) {
            if (layout->direction() != QBoxLayout::LeftToRight) continue;
            // Starts at 1 and stops before the last item, so that both neighbours of a spacer
            // exist.
            for (int i = 1; i + 1 < layout->count(); ++i) {
                QSpacerItem* space = layout->itemAt(i)->spacerItem();
                // A plain stretch is also a spacer item but has a width hint of 0, so it is passed
                // over and only the space with a minimum width is measured.
                if (!space || space->sizeHint().width() == 0) continue;
                ++gaps;
                // QRect::right() is the last pixel inside the rectangle, hence the extra 1. A
                // neighbour ending at 99 and the next item starting at 134 give 134 - 99 - 1 = 34,
                // which is 13 + 8 + 13.
                EXPECT_EQ(layout->itemAt(i + 1)->geometry().left() -
                              layout->itemAt(i - 1)->geometry().right() - 1,
                          13 + 8 + 13);
            }
        }
        // Without this count, a layout in which no such space is found would pass with nothing
        // measured.
        EXPECT_EQ(gaps, 1);
    }
}

// The badge line keeps one line, 5 apart, wherever it fits; in a narrow row the badges that do
// not fit move whole onto the next line, and the row, its star and its switch keep the width.
TEST_F(TweakRowTest, TheBadgesKeepOneLineWhereTheyFitAndWrapWholeWhereTheyDoNot) {
    Tweak t = stateTweak(QStringLiteral("tcp-buffers"), QStringLiteral("Enlarge TCP Buffers"));
    t.isBeta = true;
    t.sipRequired = true;
    auto e = engine({t});
    TweakRow row(*e, t);
    QList<QWidget*> badges;
    // Limited to direct children, so that widgets inside a pill or gain don't count as badges of
    // their own.
    for (QWidget* badge : row.badgeLine()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        badges << badge;
    ASSERT_EQ(badges.size(), 6); // four pills and two gains
    // One row is used for both widths, so the second pass also checks that a line already laid out
    // wraps when the row shrinks.
    for (const int width : {1000, 420}) {
        SCOPED_TRACE(width);
        row.resize(width, row.heightForWidth(width));
        row.show();
        settle();
        // A minimum width above the requested one would win over resize, so this stops the test if
        // the contents keep the row from narrowing to 420.
        ASSERT_EQ(row.width(), width);
        const QRect line = row.badgeLine()->rect();
        int lines = 1;
        for (qsizetype i = 0; i < badges.size(); ++i) {
            const QRect r = badges[i]->geometry();
            // Wrapping must not squeeze a badge: it keeps its preferred size and lies wholly
            // inside the badge line.
            EXPECT_EQ(r.size(), badges[i]->sizeHint());
            EXPECT_TRUE(line.contains(r)) << i;
            if (i == 0) continue;
            const QRect before = badges[i - 1]->geometry();
            // A badge whose top is below the previous one's bottom has started a new line. This
            // relies on the children being listed in the order in which they are laid out.
            if (r.top() > before.bottom()) {
                ++lines;
                EXPECT_EQ(r.left(), 0) << i;
                // bottom() is the last pixel inside, so + 1 is the first free one and + 5 the gap:
                // after a bottom of 19 the next line starts at 25 or lower. A taller badge earlier
                // in the line may push it further down, hence no exact match.
                EXPECT_GE(r.top(), before.bottom() + 1 + 5) << i;
            } else {
                EXPECT_EQ(r.left() - before.right() - 1, 5) << i;
                // One pixel of slack absorbs the integer rounding of centres when an odd and an
                // even height share a line.
                EXPECT_LE(std::abs(r.center().y() - before.center().y()), 1) << i; // centred alike
            }
        }
        if (width == 1000)
            EXPECT_EQ(lines, 1);
        else
            EXPECT_GT(lines, 1);
        // Maps each control's right edge into the row's coordinates, so that nesting doesn't
        // matter, and keeps it at least 21 from the row's edge. At width 420 it may reach 399 at
        // most.
        for (QWidget* control : {static_cast<QWidget*>(row.star()), static_cast<QWidget*>(row.toggle())})
            EXPECT_LE(control->mapTo(&row, QPoint(control->width(), 0)).x(), row.width() - 21);
    }
}
