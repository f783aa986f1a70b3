#include "ui/BetaWarningDialog.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

TEST(BetaWarningDialog, textsAreExact) {
    EXPECT_EQ(BetaWarningDialog::title(QStringLiteral("Low Power Mode")),
              QStringLiteral("Enable “Low Power Mode”?"));
    EXPECT_EQ(BetaWarningDialog::message(),
              QStringLiteral(
                  "This tweak is experimental and hasn't been fully verified. It may not work correctly — or "
                  "at all — on this Mac. Enable it only if you're comfortable troubleshooting it yourself."));
    BetaWarningDialog dialog(QStringLiteral("Low Power Mode"), [] {});
    EXPECT_EQ(dialog.text(), BetaWarningDialog::title(QStringLiteral("Low Power Mode")));
    EXPECT_EQ(dialog.informativeText(), BetaWarningDialog::message());
    EXPECT_EQ(dialog.cancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(dialog.confirmButton()->text(), QStringLiteral("Enable Beta Tweak"));
}

TEST(BetaWarningDialog, onlyConfirmRunsTheActionOnceAndEitherWayDismisses) {
    enum class Answer { cancel, escape, confirm };
    for (Answer answer : {Answer::cancel, Answer::escape, Answer::confirm}) {
        QWidget owner;
        int confirmed = 0, dismissed = 0;
        BetaWarningDialog* dialog = BetaWarningDialog::present(
            &owner, QStringLiteral("Low Power Mode"), [&] { ++confirmed; }, [&] { ++dismissed; });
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
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(confirmed, answer == Answer::confirm ? 1 : 0) << int(answer);
        EXPECT_EQ(dismissed, 1) << int(answer);
        EXPECT_TRUE(alive.isNull()) << int(answer);
    }
}
