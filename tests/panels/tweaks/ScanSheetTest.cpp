/*
 * Checks the sheet that follows a scan of the tweaks and then sums it up. Pure functions choose
 * between scanning and done and word the counts, chips and change rows, and are tested without
 * widgets. The widget tests drive the sheet through the engine, either with a real scan held
 * halfway by a pipe or with summaries set by hand. The engine's state is the shared source:
 * progress feeds the scanning view, and a summary switches the sheet to its done view. Updates
 * arrive through the event loop, so events are processed before the sheet is read again.
 */
#include "support/TweakEngineFixture.h"

#include "panels/tweaks/ScanSheet.h"
#include "ui/TextLabel.h"

#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVariantAnimation>

using namespace ScanSheetLogic;

namespace {

ScanSummary summary(qint64 checked, qint64 applied, qint64 unavailable, QList<ScanChange> changes = {}) {
    return {checked, applied, unavailable, std::move(changes)};
}

// Collects the labels below the widget, not the widget itself if it is one. The result follows the
// order of the child objects, so the expected lists also pin the order in which a row or chip lays
// out its texts.
QStringList texts(const QWidget* widget) {
    QStringList list;
    for (const TextLabel* label : widget->findChildren<TextLabel*>())
        list << label->fullText();
    return list;
}

} // namespace

TEST(ScanSheetLogic, ModeAndScanningValues) {
    const ScanProgress progress{12, 51, QStringLiteral("Dock Autohide")};
    EXPECT_EQ(mode(progress, summary(1, 0, 0)), Mode::done) << "the summary wins";
    EXPECT_EQ(mode(std::nullopt, summary(1, 0, 0)), Mode::done);
    EXPECT_EQ(mode(progress, std::nullopt), Mode::scanning);
    // With neither progress nor summary the sheet counts as scanning, which covers the time
    // between opening it and the first report.
    EXPECT_EQ(mode(std::nullopt, std::nullopt), Mode::scanning);

    // Before the first report: nothing done of the whole catalog.
    const ScanProgress early = scanning(std::nullopt, 51);
    EXPECT_EQ(early, (ScanProgress{0, 51, QString()}));
    EXPECT_EQ(currentLine(early.current), QStringLiteral("Starting…"));
    EXPECT_EQ(countLine(early), QStringLiteral("0 / 51"));
    EXPECT_EQ(fraction(early), 0.0);

    EXPECT_EQ(scanning(progress, 51), progress);
    EXPECT_DOUBLE_EQ(fraction(progress), 12.0 / 51.0);
    // A total of 0 gives 0.0 instead of a division by zero, even when the done count is 3 as in
    // the next case.
    EXPECT_EQ(fraction(ScanProgress{0, 0, QString()}), 0.0);
    EXPECT_EQ(fraction(ScanProgress{3, 0, QString()}), 0.0);
    EXPECT_EQ(currentLine(progress.current), QStringLiteral("Checking Dock Autohide…"));
    EXPECT_EQ(countLine(progress), QStringLiteral("12 / 51"));
}

TEST(ScanSheetLogic, SentencesChipsAndChangeRows) {
    struct Count {
        qint64 n;
        const char* sentence;
        const char* heading;
    };
    // The singular belongs to exactly 1; 0 takes the plural like 2 and 51.
    for (const Count& c :
         {Count{0, "0 tweaks checked against the live system", "0 changes since last scan"},
          Count{1, "1 tweak checked against the live system", "1 change since last scan"},
          Count{2, "2 tweaks checked against the live system", "2 changes since last scan"},
          Count{51, "51 tweaks checked against the live system", "51 changes since last scan"}}) {
        EXPECT_EQ(summarySentence(c.n), QString::fromUtf8(c.sentence));
        EXPECT_EQ(changesHeading(c.n), QString::fromUtf8(c.heading));
    }

    // The stock count isn't stored but is what remains: 51 checked - 20 applied - 2 unavailable =
    // 29. The flag is true for the applied chip alone.
    EXPECT_EQ(statChips(summary(51, 20, 2)),
              (QList<StatChip>{{QStringLiteral("20"), QStringLiteral("Applied"), true},
                               {QStringLiteral("29"), QStringLiteral("Stock"), false},
                               {QStringLiteral("2"), QStringLiteral("Unavailable"), false}}));

    EXPECT_EQ(stateWord(TweakState::applied), QStringLiteral("Applied"));
    EXPECT_EQ(stateWord(TweakState::notApplied), QStringLiteral("Stock"));
    EXPECT_EQ(stateWord(TweakState::unknown), QStringLiteral("Unknown"));
    EXPECT_EQ(stateWord(TweakState::unavailable), QStringLiteral("Unavailable"));
    // The last field accents the new state. It is true for a change to applied and false for the
    // changes to stock and to unavailable below.
    EXPECT_EQ(changeRow({QStringLiteral("a"), QStringLiteral("A"), TweakState::unknown, TweakState::applied}),
              (ChangeRow{QStringLiteral("A"), QStringLiteral("Unknown"), QStringLiteral("Applied"), true}));
    EXPECT_EQ(
        changeRow({QStringLiteral("b"), QStringLiteral("B"), TweakState::applied, TweakState::notApplied}),
        (ChangeRow{QStringLiteral("B"), QStringLiteral("Applied"), QStringLiteral("Stock"), false}));
    EXPECT_FALSE(
        changeRow({QStringLiteral("c"), QStringLiteral("C"), TweakState::applied, TweakState::unavailable})
            .toAccented);
}

class ScanSheetTest : public TweakEngineFixture {};

TEST_F(ScanSheetTest, FollowsAReportingScanFromItsFirstReadToItsSummary) {
    const QString fifo = makeFifo(QStringLiteral("hold"));
    Tweak held = stateTweak(QStringLiteral("held"), QStringLiteral("Held"));
    // Only this tweak's status command waits on the pipe, so a scan can finish the quick tweak and
    // then stand still at a known point.
    held.statusCommand = holdOn(fifo) + held.statusCommand;
    Tweak quick = stateTweak(QStringLiteral("quick"), QStringLiteral("Quick"));
    writeState(quick.key, "OFF");
    writeState(held.key, "OFF");
    auto e = engine({quick, held});
    // A scan without reporting records both tweaks as off, the baseline that the later scan
    // compares against. The held tweak waits here too, so the pipe must be released before the
    // scan is awaited.
    QFuture<void> first = e->refreshAll(false);
    release(fifo);
    ASSERT_TRUE(await(first));
    writeState(quick.key, "ON"); // the one change the reporting scan finds

    ScanSheet sheet(*e);
    sheet.show();
    // Nothing reported yet.
    EXPECT_EQ(sheet.mode(), Mode::scanning);
    EXPECT_EQ(sheet.currentLabel()->fullText(), QStringLiteral("Starting…"));
    EXPECT_EQ(sheet.countLabel()->fullText(), QStringLiteral("0 / 2"));
    EXPECT_EQ(sheet.progressBar()->value(), 0);
    EXPECT_EQ(sheet.spin()->state(), QAbstractAnimation::Running);

    QFuture<void> scan = e->refreshAll(true);
    // The quick tweak is done and the held one still blocks, so the count stays at 1 of 2 for the
    // checks below.
    ASSERT_TRUE(awaitCondition([&] { return sheet.countLabel()->fullText() == QStringLiteral("1 / 2"); }));
    EXPECT_EQ(sheet.currentLabel()->fullText(), QStringLiteral("Checking Quick…"));
    // Compared with half of the bar's own maximum, so the test doesn't depend on the scale the bar
    // uses.
    EXPECT_EQ(sheet.progressBar()->value(), sheet.progressBar()->maximum() / 2);
    EXPECT_TRUE(sheet.scanningView()->isVisible());
    EXPECT_FALSE(sheet.doneView()->isVisible());

    release(fifo);
    ASSERT_TRUE(await(scan));
    // The scan's future may finish before the sheet has handled the new summary.
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.mode(), Mode::done);
    EXPECT_FALSE(sheet.scanningView()->isVisible());
    EXPECT_TRUE(sheet.doneView()->isVisible());
    EXPECT_NE(sheet.spin()->state(), QAbstractAnimation::Running) << "the done view is still";
    EXPECT_EQ(sheet.summaryLabel()->fullText(), QStringLiteral("2 tweaks checked against the live system"));
    ASSERT_EQ(sheet.statChips().size(), 3);
    // Quick now reads on and counts as applied. Held is still off, so stock is 2 - 1 - 0 = 1.
    EXPECT_EQ(texts(sheet.statChips()[0]), (QStringList{QStringLiteral("1"), QStringLiteral("Applied")}));
    EXPECT_EQ(texts(sheet.statChips()[1]), (QStringList{QStringLiteral("1"), QStringLiteral("Stock")}));
    EXPECT_EQ(texts(sheet.statChips()[2]), (QStringList{QStringLiteral("0"), QStringLiteral("Unavailable")}));
    // The chips share the width evenly although their texts differ in length.
    EXPECT_EQ(sheet.statChips()[0]->width(), sheet.statChips()[2]->width());
    ASSERT_TRUE(sheet.changesScroll());
    EXPECT_EQ(sheet.changesHeading()->fullText(), QStringLiteral("1 change since last scan"));
    ASSERT_EQ(sheet.changeRows().size(), 1);
    // The row reads title, old state, new state: the file went from OFF to ON, hence Stock to
    // Applied.
    EXPECT_EQ(texts(sheet.changeRows()[0]),
              (QStringList{QStringLiteral("Quick"), QStringLiteral("Stock"), QStringLiteral("Applied")}));

    sheet.doneButton()->click();
    // Closing through Done clears the engine's summary, so a sheet opened later starts in scanning
    // mode again.
    EXPECT_FALSE(e->scanSummary().has_value());
    EXPECT_EQ(readState(quick.key), "ON") << "Done changes nothing else";
}

TEST_F(ScanSheetTest, ChangeRowsAreKeptByIdAndAnEmptySummarySaysSo) {
    auto e = engine({});
    // Each change starts from unknown and takes its title from the id in capitals, so two changes
    // with the same id differ only in their target state.
    const auto change = [](const char* id, TweakState to) {
        return ScanChange{QString::fromUtf8(id), QString::fromUtf8(id).toUpper(), TweakState::unknown, to};
    };
    // Set before the sheet exists, so the sheet must read the current summary when it opens and
    // not just react to later changes.
    e->setScanSummary(
        summary(3, 1, 0, {change("a", TweakState::applied), change("b", TweakState::notApplied)}));
    ScanSheet sheet(*e);
    sheet.show();
    // These pointers serve to recognise kept widgets. They are compared but not dereferenced after
    // the update, since a replaced row may already be deleted.
    const QList<QWidget*> before = sheet.changeRows();
    ASSERT_EQ(before.size(), 2);
    EXPECT_EQ(sheet.changesHeading()->fullText(), QStringLiteral("2 changes since last scan"));

    // b moves first and keeps its row; a reads otherwise and gets a new one; c is new.
    e->setScanSummary(summary(3, 0, 0,
                              {change("b", TweakState::notApplied), change("a", TweakState::notApplied),
                               change("c", TweakState::applied)}));
    QCoreApplication::processEvents();
    const QList<QWidget*> after = sheet.changeRows();
    ASSERT_EQ(after.size(), 3);
    // Row b was at index 1 and is now at index 0. Its id and texts are unchanged, so the same
    // widget must have moved.
    EXPECT_EQ(after[0], before[1]);
    EXPECT_EQ(texts(after[1]),
              (QStringList{QStringLiteral("A"), QStringLiteral("Unknown"), QStringLiteral("Stock")}));
    EXPECT_EQ(texts(after[2]).first(), QStringLiteral("C"));

    e->setScanSummary(summary(3, 0, 0));
    QCoreApplication::processEvents();
    // Without changes the scroll area is gone altogether, not merely empty, so callers must expect
    // a null pointer here.
    EXPECT_EQ(sheet.changesScroll(), nullptr);
    EXPECT_TRUE(sheet.noChangesLabel()->isVisible());
    EXPECT_TRUE(sheet.changeRows().isEmpty());
    // The sentence is looked up among the labels inside this widget, which may hold other texts as
    // well.
    EXPECT_TRUE(texts(sheet.noChangesLabel()).contains(QStringLiteral("No changes since the last scan")));
}
