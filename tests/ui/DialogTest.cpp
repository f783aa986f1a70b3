/*
 * Checks the wording, button roles, button order, detail list and outcome callbacks of two dialogs
 * built on QMessageBox. Tests of looks build a dialog on the stack and hand it to a shared helper
 * that shows it, compares button positions and hides it again. Tests of outcomes get a dialog from
 * present, end it by click, key, close or an installed answerer, and count the callbacks. They
 * deliver the pending deletions before reading the counters, so one pass also proves that the
 * dialog is gone.
 */
#include "ui/BetaWarningDialog.h"
#include "ui/ConfirmDialog.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// As a Mac alert: every other button (the details one) leading, then "Cancel", then the
// confirming button at the trailing edge.
void expectAlertOrder(QMessageBox& dialog, QAbstractButton* cancel, QAbstractButton* confirm) {
    // Child widgets report isVisible() only once the dialog is shown, and the layout places them
    // then. Without this step the loop below would skip every other button.
    dialog.show();
    QCoreApplication::processEvents();
    for (QAbstractButton* button : dialog.buttons()) {
        if (button == cancel || button == confirm || !button->isVisible()) continue;
        // x() is relative to the parent widget, so these comparisons rely on the buttons sharing
        // one parent.
        EXPECT_LT(button->x(), cancel->x()) << button->text().toStdString();
    }
    EXPECT_LT(cancel->x(), confirm->x());
    dialog.hide();
}

} // namespace

TEST(BetaWarningDialog, textsAreExact) {
    EXPECT_EQ(BetaWarningDialog::title(QStringLiteral("Low Power Mode")),
              QStringLiteral("Enable “Low Power Mode”?"));
    EXPECT_EQ(BetaWarningDialog::message(),
              QStringLiteral(
                  "This tweak is experimental and hasn't been fully verified. It may not work correctly — or "
                  "at all — on this Mac. Enable it only if you're comfortable troubleshooting it yourself."));
    BetaWarningDialog dialog(QStringLiteral("Low Power Mode"), [] {});
    // The literals above pin the wording. From here the dialog is only compared with those static
    // functions, which ties what it shows to the same strings.
    EXPECT_EQ(dialog.text(), BetaWarningDialog::title(QStringLiteral("Low Power Mode")));
    EXPECT_EQ(dialog.informativeText(), BetaWarningDialog::message());
    EXPECT_EQ(dialog.cancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(dialog.confirmButton()->text(), QStringLiteral("Enable Beta Tweak"));
    EXPECT_EQ(dialog.defaultButton(), dialog.confirmButton());
    expectAlertOrder(dialog, dialog.cancelButton(), dialog.confirmButton());
}

TEST(BetaWarningDialog, onlyConfirmRunsTheActionOnceAndEitherWayDismisses) {
    enum class Answer { cancel, escape, confirm };
    // Each answer gets a new owner, dialog and pair of counters, so a count of 1 can only come
    // from that answer.
    for (Answer answer : {Answer::cancel, Answer::escape, Answer::confirm}) {
        QWidget owner;
        int confirmed = 0, dismissed = 0;
        BetaWarningDialog* dialog = BetaWarningDialog::present(
            &owner, QStringLiteral("Low Power Mode"), [&] { ++confirmed; }, [&] { ++dismissed; });
        // Turns null when the dialog is destroyed, whereas the raw pointer would dangle and could
        // not be tested.
        QPointer<BetaWarningDialog> alive(dialog);
        switch (answer) {
        case Answer::cancel:
            dialog->cancelButton()->click();
            break;
        case Answer::escape:
            QTest::keyClick(dialog, Qt::Key_Escape);
            break;
        case Answer::confirm:
            dialog->confirmButton()->click();
            break;
        }
        // An object released with deleteLater goes only when its DeferredDelete event is
        // delivered. No event loop runs here and processEvents does not handle that event type at
        // this level, so it is sent by name.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(confirmed, answer == Answer::confirm ? 1 : 0) << int(answer);
        EXPECT_EQ(dismissed, 1) << int(answer);
        EXPECT_TRUE(alive.isNull()) << int(answer);
    }
}

TEST(ConfirmDialog, showsItsRequestPlainlyWithTheConfirmingRole) {
    for (const bool destructive : {true, false}) {
        SCOPED_TRACE(destructive);
        // The markup and ampersands are bait: tags must stay literal characters, and a lone & in a
        // button label would be taken as a shortcut marker.
        const ConfirmDialog::Request request{QStringLiteral("Run <b>A & B</b>?"),
                                             QStringLiteral("<i>x</i> & y"), QStringLiteral("Run A & B"),
                                             destructive};
        ConfirmDialog dialog(request, [] {});
        EXPECT_EQ(dialog.text(), request.title);
        // text() returns the source string in any format, so the comparison above would pass even
        // if the tags were rendered. Only the format shows that they are not.
        EXPECT_EQ(dialog.textFormat(), Qt::PlainText);
        EXPECT_EQ(dialog.informativeText(), request.message);
        // Qt draws && as a single ampersand, so the label "Run A & B" has to be stored as "Run A
        // && B".
        EXPECT_EQ(dialog.confirmButton()->text(), QStringLiteral("Run A && B"));
        EXPECT_EQ(dialog.cancelButton()->text(), QStringLiteral("Cancel"));
        EXPECT_EQ(dialog.buttonRole(dialog.confirmButton()),
                  destructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
        EXPECT_EQ(dialog.defaultButton(), dialog.confirmButton());
        EXPECT_EQ(dialog.escapeButton(), dialog.cancelButton());
        // isHidden rather than !isVisible: the dialog has not been shown yet, so isVisible() would
        // be false for any child, hidden on purpose or not.
        EXPECT_TRUE(dialog.detailList()->isHidden());
        expectAlertOrder(dialog, dialog.cancelButton(), dialog.confirmButton());

        // Replaced while open: every text and the role follow.
        dialog.setRequest({QStringLiteral("Delete 3 items?"), QStringLiteral("Gone for good."),
                           QStringLiteral("Delete"), !destructive, QStringLiteral("a\nb\nc")});
        EXPECT_EQ(dialog.text(), QStringLiteral("Delete 3 items?"));
        EXPECT_EQ(dialog.informativeText(), QStringLiteral("Gone for good."));
        EXPECT_EQ(dialog.detailList()->toPlainText(), QStringLiteral("a\nb\nc"));
        EXPECT_EQ(dialog.confirmButton()->text(), QStringLiteral("Delete"));
        // The replacement inverts the flag, so the two passes cover a change from destructive to
        // accept and one from accept to destructive.
        EXPECT_EQ(dialog.buttonRole(dialog.confirmButton()),
                  !destructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
        EXPECT_EQ(dialog.defaultButton(), dialog.confirmButton());
        expectAlertOrder(dialog, dialog.cancelButton(), dialog.confirmButton());
    }
}

// The paths a removal takes stand inside the dialog, between its message and its two buttons,
// read-only, scrolling past a few lines; the box grows no button of its own for them.
TEST(ConfirmDialog, listsItsDetailInsideAndScrollsWhenLong) {
    // Three long paths take more lines than three short ones yet must not scroll; only the 40
    // entries do.
    const struct {
        int count;
        bool wraps; // each path longer than the widest list
        bool scrolls;
    } cases[] = {{1, false, false}, {3, false, false}, {3, true, false}, {40, false, true}};
    for (const auto& c : cases) {
        const int count = c.count;
        SCOPED_TRACE(testing::Message() << count << (c.wraps ? " long" : ""));
        QStringList paths;
        for (int i = 0; i < count; ++i)
            paths << (c.wraps
                          ? QStringLiteral("/Users/tester/Library/Application Support/com.example.a-rather-"
                                           "long-application-name.helper%1/Caches/fsCachedData/Blobs")
                          : QStringLiteral("/Users/tester/Library/Caches/com.gone.app%1"))
                         .arg(i);
        ConfirmDialog dialog({QStringLiteral("Remove leftovers?"), QStringLiteral("Gone for good."),
                              QStringLiteral("Remove"), true, paths.join(QLatin1Char('\n'))},
                             [] {});
        dialog.show();
        QCoreApplication::processEvents();
        QPlainTextEdit* list = dialog.detailList();
        ASSERT_TRUE(list->isVisible());
        EXPECT_TRUE(list->isReadOnly());
        // The paths are joined with newlines for the request, so splitting the shown text must
        // give back the same list, in order and with nothing shortened.
        EXPECT_EQ(list->toPlainText().split(QLatin1Char('\n')), paths);
        EXPECT_EQ(dialog.buttons().size(), 2);
        // This is the object name Qt gives the label of the informative text. The lookup returns
        // null if no such label exists, hence the assertion before it is used.
        const auto* message = dialog.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        ASSERT_TRUE(message);
        EXPECT_TRUE(dialog.rect().contains(list->geometry()));
        EXPECT_GE(list->y(), message->geometry().bottom());
        // The button's own position is relative to its parent, so it is mapped to the dialog's
        // coordinates, the ones the list's geometry is compared in.
        EXPECT_LE(list->geometry().bottom(), dialog.confirmButton()->mapTo(&dialog, QPoint(0, 0)).y());
        // Every line in view while they are few, wrapped ones included; past that it scrolls.
        EXPECT_EQ(list->verticalScrollBar()->maximum() > 0, c.scrolls);
        if (c.scrolls) {
            // Caps the height at one line more than detailLines plus 12 pixels. With 6 lines of 16
            // pixels, say, the limit would be 7 * 16 + 12 = 124.
            EXPECT_LT(list->height(),
                      (ConfirmDialog::detailLines + 1) * QFontMetricsF(list->font()).lineSpacing() + 12);
        }
        expectAlertOrder(dialog, dialog.cancelButton(), dialog.confirmButton());
    }
}

TEST(ConfirmDialog, onlyTheConfirmingButtonConfirmsAndEveryEndDismisses) {
    enum class End { confirm, cancel, escape, enter, close };
    for (const bool destructive : {true, false}) {
        for (End end : {End::confirm, End::cancel, End::escape, End::enter, End::close}) {
            SCOPED_TRACE(testing::Message() << destructive << " " << int(end));
            QWidget owner;
            int confirmed = 0, dismissed = 0;
            ConfirmDialog* dialog = ConfirmDialog::present(
                &owner, {QStringLiteral("Run X?"), QStringLiteral("m"), QStringLiteral("Run X"), destructive},
                [&] { ++confirmed; }, [&] { ++dismissed; });
            QPointer<ConfirmDialog> alive(dialog);
            switch (end) {
            case End::confirm:
                dialog->confirmButton()->click();
                break;
            case End::cancel:
                dialog->cancelButton()->click();
                break;
            case End::escape:
                QTest::keyClick(dialog, Qt::Key_Escape);
                break;
            case End::enter:
                // Return goes to the dialog itself and must reach the default button, which
                // confirms for destructive requests too.
                QTest::keyClick(dialog, Qt::Key_Return);
                break;
            case End::close:
                dialog->close();
                break;
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // The conditional binds more loosely than ||, so this reads as (confirm or enter) ? 1
            // : 0.
            EXPECT_EQ(confirmed, end == End::confirm || end == End::enter ? 1 : 0);
            // Dismissal reports that the dialog ended, not that it was refused, so it is expected
            // once after a confirmation as well.
            EXPECT_EQ(dismissed, 1);
            EXPECT_TRUE(alive.isNull());
        }
    }
}

TEST(ConfirmDialog, anInstalledAnswererAnswersWithoutAWindow) {
    for (const ConfirmDialog::Answer answer :
         {ConfirmDialog::Answer::confirm, ConfirmDialog::Answer::cancel, ConfirmDialog::Answer::dismiss}) {
        SCOPED_TRACE(int(answer));
        QStringList asked;
        // The answerer is set on the class, not on one dialog, and captures this pass's locals by
        // reference. It must therefore be removed before they go out of scope.
        ConfirmDialog::setAnswerer([&](const ConfirmDialog::Request& request) {
            asked << request.title;
            return answer;
        });
        int confirmed = 0, dismissed = 0;
        ConfirmDialog* dialog = ConfirmDialog::present(
            nullptr, {QStringLiteral("First?"), QString(), QStringLiteral("Go")}, [&] { ++confirmed; },
            [&] { ++dismissed; });
        QPointer<ConfirmDialog> alive(dialog);
        EXPECT_FALSE(dialog->isVisible());
        // Swapped before the answerer has run. Since only "Second?" is recorded below, the
        // answerer is asked once and sees the request current at that moment, not the one given to
        // present.
        dialog->setRequest({QStringLiteral("Second?"), QString(), QStringLiteral("Go")});
        EXPECT_EQ(dismissed, 0) << "answered on the next turn, not inside present";
        // This turn of the event loop delivers the answer; the deletion that follows from it is
        // flushed afterwards, so the two calls must stay in this order.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Cleared before the expectations, so that later dialogs no longer go to this lambda.
        ConfirmDialog::setAnswerer({});
        EXPECT_EQ(asked, QStringList{QStringLiteral("Second?")});
        EXPECT_EQ(confirmed, answer == ConfirmDialog::Answer::confirm ? 1 : 0);
        EXPECT_EQ(dismissed, 1);
        EXPECT_TRUE(alive.isNull());
    }
}
