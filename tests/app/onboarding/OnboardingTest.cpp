// The wizard in the main window's sheet over a fake Mac, and the end of onboarding.
#include "app/FakeParts.h"
#include "support/TestSupport.h"

#include "app/onboarding/OnboardingView.h"
#include "app/shell/MainWindow.h"
#include "app/shell/SheetPresenter.h"
#include "tweaks/TweakCatalog.h"
#include "ui/BusyButton.h"
#include "ui/Divider.h"
#include "ui/Spinner.h"
#include "ui/TextLabel.h"
#include "ui/ToggleSwitch.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kAlwaysPicked = QStringLiteral("lowpowermode-off"); // every set of answers selects it

// Member order matters here: members are destroyed from the last to the first, so the window goes
// before the model it refers to, and the model goes before the counter its runners write to
// through `this`.
class Onboarding : public ::testing::Test {
protected:
    TemporaryHome home;
    FakeMac mac;
    // Commands sent to either runner, status reads left out. Being atomic, it may be raised from
    // another thread than the one that reads it.
    std::atomic<int> applies{0};
    std::unique_ptr<AppModel> model;
    std::unique_ptr<MainWindow> window;

    // The model over `catalog` and the main window with the wizard open, as at a first launch.
    void make(const QList<Tweak>& catalog) {
        AppModel::Parts parts = mac.parts(catalog);
        // Both runners are wrapped, so a command counts whether it goes through the plain shell or
        // the admin one. The capture copies the old runner before the assignment replaces it;
        // capturing the pointer instead would make the wrapper call itself without end.
        for (TweakEngine::Runner* runner : {&parts.engine.shell, &parts.engine.admin}) {
            *runner = [this, inner = *runner](const QString& command) {
                if (!command.startsWith(QLatin1String("status "))) ++applies;
                return inner(command);
            };
        }
        model = std::make_unique<AppModel>(std::move(parts));
        // Booting has to finish first, so that the tweaks' states are read before the window is
        // built and a test starts from a settled engine. A failed ASSERT leaves this helper alone,
        // not the test that called it.
        ASSERT_TRUE(await(model->bootChain()));
        window = std::make_unique<MainWindow>(*model);
        window->show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(model->showOnboarding());
        ASSERT_TRUE(wizard());
    }
    QDialog* sheet() const { return window->view()->onboardingSheet()->sheet(); }
    // Null when the sheet holds something other than the wizard, as qobject_cast checks the type.
    // The window has to exist by then, so call this after make().
    OnboardingView* wizard() const {
        return qobject_cast<OnboardingView*>(window->view()->onboardingSheet()->content());
    }
    // The second round gives work queued by the first round's handlers a chance to run, such as
    // the follow-ups to a change in the model.
    static void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Derives the dot from the view's step through the same rule that the tables check, over as
    // many dots as the view has. It gives -1 when no dot matches.
    int filledDot() const {
        for (int i = 0; i < wizard()->dots().size(); ++i)
            if (OnboardingLogic::dotFilled(i, wizard()->step())) return i;
        return -1;
    }
    // Each review row carries its tweak's key as its object name, which lets a test identify the
    // rows without reading their texts.
    QStringList reviewKeys() const {
        QStringList keys;
        for (QWidget* row : wizard()->reviewRows())
            keys << row->objectName();
        return keys;
    }
};

TEST_F(Onboarding, OnTheRealCatalogTheAnswersDriveTheReviewAndSkipChangesNothing) {
    make(TweakCatalog::all());
    OnboardingView& view = *wizard();
    EXPECT_EQ(sheet()->size(), QSize(620, 560));
    EXPECT_EQ(view.step(), 0);
    EXPECT_FALSE(view.backButton()->isVisible());
    EXPECT_EQ(view.forwardButton()->text(), QStringLiteral("Next"));
    EXPECT_EQ(view.dots().size(), 4);

    // The defaults: the four "Disable" switches off, "Snappy interface" alone on.
    QList<bool> positions;
    // The switches stand in the order of the questions: index 1 is Spotlight, 2 is Photos and 5 is
    // the snappy interface.
    for (ToggleSwitch* toggle : view.questionSwitches())
        positions << toggle->isOn();
    EXPECT_EQ(positions, QList<bool>({false, false, false, false, false, true, false, false}));
    QList<bool> cards;
    for (QAbstractButton* card : view.priorityCards())
        cards << card->isChecked();
    EXPECT_EQ(cards, QList<bool>({false, true, false}));
    EXPECT_EQ(model->wizard().securityPosture, SecurityPosture::balanced);

    // The rows are already filled at step 0 and follow each answer at once, so the counts below
    // need no visit to the review page.
    EXPECT_EQ(view.reviewRows().size(), 20);
    EXPECT_EQ(view.reviewSubtitleLabel()->fullText(), OnboardingLogic::reviewSubtitle(20));
    // The review page is not on show at step 0, so isVisible() would be false whatever the label's
    // own state. isVisibleTo() asks whether it would show once its page does.
    EXPECT_FALSE(view.noChangesLabel()->isVisibleTo(view.pageWidget(OnboardingView::Page::review)));
    ToggleSwitch* photos = view.questionSwitches()[2];
    QTest::mouseClick(photos, Qt::LeftButton);
    EXPECT_FALSE(model->wizard().usesPhotos);
    // The question is negated: the click turns the switch on and the answer to false. That lifts
    // one exclusion, and the count goes from 20 to 21.
    EXPECT_TRUE(photos->isOn());
    EXPECT_EQ(view.reviewRows().size(), 21);
    EXPECT_TRUE(reviewKeys().contains(QStringLiteral("disable-photoanalysisd")));
    // The second click takes Photos back to its default. Otherwise its extra row would hide the
    // fact that giving up Spotlight adds none and leaves 20.
    QTest::mouseClick(photos, Qt::LeftButton);
    QTest::mouseClick(view.questionSwitches()[1], Qt::LeftButton); // Spotlight alone
    EXPECT_FALSE(model->wizard().usesSpotlight);
    EXPECT_EQ(view.reviewRows().size(), 20);
    // A list of 20 rows has to scroll within a bounded height instead of growing with its content.
    EXPECT_LE(view.reviewScroll()->height(), 267);
    QTest::mouseClick(view.priorityCards()[2], Qt::LeftButton);
    EXPECT_EQ(model->wizard().priority, Priority::performance);
    EXPECT_TRUE(view.priorityCards()[2]->isChecked());
    EXPECT_FALSE(view.priorityCards()[1]->isChecked());

    // Three steps forward and back; the row follows at once while the page slides.
    for (int step = 1; step <= 3; ++step) {
        // Nothing waits for the slide between the clicks, so a press during a running transition
        // must still move one step.
        QTest::mouseClick(view.forwardButton(), Qt::LeftButton);
        EXPECT_EQ(view.step(), step);
        EXPECT_EQ(filledDot(), step);
        EXPECT_TRUE(view.backButton()->isVisible());
        EXPECT_TRUE(view.transitionRunning());
    }
    EXPECT_EQ(view.forwardButton()->text(), QStringLiteral("Apply Setup"));
    QTest::keyClick(sheet(), Qt::Key_Return); // no default button: Return presses nothing
    settle();
    EXPECT_EQ(applies, 0);
    EXPECT_TRUE(model->showOnboarding());
    for (int step = 2; step >= 0; --step) {
        QTest::mouseClick(view.backButton(), Qt::LeftButton);
        EXPECT_EQ(view.step(), step);
        EXPECT_EQ(filledDot(), step);
    }
    EXPECT_FALSE(view.backButton()->isVisible());
    EXPECT_EQ(view.forwardButton()->text(), QStringLiteral("Next"));
    // A QPushButton inside a QDialog is autoDefault unless told otherwise, and Return would then
    // press it. The search covers the buttons of all pages, including the hidden ones.
    for (QAbstractButton* button : view.findChildren<QAbstractButton*>()) {
        EXPECT_TRUE(button->shortcut().isEmpty());
        if (auto* push = qobject_cast<QPushButton*>(button)) {
            EXPECT_FALSE(push->autoDefault() || push->isDefault());
        }
    }

    QTest::mouseClick(view.skipButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(model->didOnboard());
    EXPECT_FALSE(model->showOnboarding());
    EXPECT_EQ(sheet(), nullptr);
    // Answers were changed on the way here, yet Skip runs no command and leaves no message, unlike
    // finishing with Apply Setup.
    EXPECT_EQ(applies, 0);
    EXPECT_FALSE(model->engine().lastMessage().has_value());
}

TEST_F(Onboarding, ACatalogThatSelectsNothingStillFinishes) {
    make({FakeMac::tweak(QStringLiteral("unpicked"))});
    OnboardingView& view = *wizard();
    // Jumps straight to the review, where the forward button applies instead of moving on.
    view.setStep(3);
    settle();
    EXPECT_EQ(view.reviewSubtitleLabel()->fullText(),
              QStringLiteral("0 tweaks selected. You can change any of these later."));
    EXPECT_TRUE(view.reviewRows().isEmpty());
    EXPECT_TRUE(view.noChangesLabel()->isVisibleTo(view.pageWidget(OnboardingView::Page::review)));
    QTest::mouseClick(view.forwardButton(), Qt::LeftButton);
    // Finishing is asynchronous even with an empty selection, so the test waits for the wizard to
    // close instead of checking right after the click.
    ASSERT_TRUE(awaitCondition([&] { return !model->showOnboarding(); }));
    settle();
    EXPECT_EQ(model->engine().lastMessage(),
              std::optional<QString>(QStringLiteral("Your tailored setup is ready.")));
    EXPECT_TRUE(model->didOnboard());
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_EQ(applies, 0);
}

TEST_F(Onboarding, FinishingWaitsForTheBatchAndRunsItOnce) {
    make({FakeMac::tweak(kAlwaysPicked)});
    OnboardingView& view = *wizard();
    view.setStep(3);
    settle();
    ASSERT_EQ(view.reviewRows().size(), 1);
    // Set before the click, so that the batch is caught in flight and the state during it can be
    // checked without racing its end.
    mac.hold = true;
    QTest::mouseClick(view.forwardButton(), Qt::LeftButton);
    ASSERT_TRUE(awaitCondition([&] { return model->engine().batchRunning(); }));
    // Busy as the batch buttons are: disabled, its spinner turning.
    BusyButton* apply = view.forwardButton();
    EXPECT_TRUE(apply->busy());
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_TRUE(apply->spinner()->isVisible());
    EXPECT_EQ(apply->text(), QStringLiteral("Apply Setup"));
    // A disabled button ignores the mouse; the direct call to finishOnboarding below covers
    // callers that do not go through the button.
    QTest::mouseClick(view.forwardButton(), Qt::LeftButton); // pressed again during the batch
    EXPECT_TRUE(model->finishOnboarding(true).isFinished()) << "a second call returns at once";
    settle();
    EXPECT_FALSE(model->didOnboard()) << "nothing is written before the batch ends";
    EXPECT_TRUE(model->showOnboarding());
    EXPECT_TRUE(sheet());

    mac.hold = false;
    ASSERT_TRUE(awaitCondition([&] { return !model->showOnboarding(); }));
    settle();
    EXPECT_TRUE(model->didOnboard());
    EXPECT_EQ(sheet(), nullptr);
    // One counted command for one tweak shows that neither the second click nor the second call
    // started another batch.
    EXPECT_EQ(applies, 1);
    EXPECT_EQ(model->engine().stateOf(kAlwaysPicked), TweakState::applied);
}

TEST_F(Onboarding, ApplySetupWaitsForABatchStartedElsewhere) {
    make({FakeMac::tweak(kAlwaysPicked), FakeMac::tweak(QStringLiteral("other"))});
    OnboardingView& view = *wizard();
    view.setStep(3);
    settle();
    BusyButton* apply = view.forwardButton();
    ASSERT_TRUE(apply->isEnabled());
    mac.hold = true;
    // This batch comes from outside the wizard and leaves out the picked tweak, so whatever
    // happens to that tweak would have to come from Apply Setup.
    QFuture<void> elsewhere = model->engine().apply(QSet<QString>{QStringLiteral("other")});
    // The engine reports the batch as running as soon as apply() returns, and the button follows
    // without an event round.
    ASSERT_TRUE(model->engine().batchRunning());
    EXPECT_TRUE(apply->busy());
    EXPECT_FALSE(apply->isEnabled());
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_FALSE(model->finishingOnboarding()) << "a disabled Apply Setup starts nothing";

    mac.hold = false;
    ASSERT_TRUE(await(elsewhere));
    settle();
    EXPECT_TRUE(apply->isEnabled());
    EXPECT_FALSE(apply->busy());
    // The single command belongs to "other". The click made while the button was disabled is not
    // remembered and replayed once it is enabled again.
    EXPECT_EQ(applies, 1);
    EXPECT_EQ(model->engine().stateOf(kAlwaysPicked), TweakState::notApplied);
    EXPECT_FALSE(model->didOnboard());
}

TEST_F(Onboarding, WithoutApplyingOrWithEverythingAppliedItOnlyWritesAndCloses) {
    // Has to precede make(), because the state is read during boot; this output makes the tweak
    // count as applied.
    mac.outputs.insert(kAlwaysPicked, QStringLiteral("ON"));
    make({FakeMac::tweak(kAlwaysPicked)});
    ASSERT_EQ(model->engine().stateOf(kAlwaysPicked), TweakState::applied);
    ASSERT_TRUE(await(model->finishOnboarding(true)));
    EXPECT_EQ(model->engine().lastMessage(),
              std::optional<QString>(QStringLiteral("Your tailored setup is ready.")));
    EXPECT_TRUE(model->didOnboard());
    EXPECT_FALSE(model->showOnboarding());

    // Clears what the first half left behind. With the old message and the default still set, the
    // checks after finishOnboarding(false) would say nothing about that call.
    model->engine().setLastMessage(std::nullopt);
    Defaults::standard().setBool(QStringLiteral("didOnboard"), false);
    model->setShowOnboarding(true);
    ASSERT_TRUE(await(model->finishOnboarding(false)));
    EXPECT_TRUE(model->didOnboard());
    EXPECT_FALSE(model->showOnboarding());
    EXPECT_FALSE(model->engine().lastMessage().has_value());
    EXPECT_EQ(applies, 0);
}

TEST_F(Onboarding, ABatchEndingLeavesAWizardOpenedSinceAlone) {
    make({FakeMac::tweak(kAlwaysPicked)});
    wizard()->setStep(3);
    // Holds the first wizard's batch open across Skip and the reopening, so that its end arrives
    // while a second wizard is on screen.
    mac.hold = true;
    QTest::mouseClick(wizard()->forwardButton(), Qt::LeftButton);
    ASSERT_TRUE(awaitCondition([&] { return model->engine().batchRunning(); }));
    QTest::mouseClick(wizard()->skipButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(sheet(), nullptr) << "Skip closes at once while the batch goes on";
    EXPECT_TRUE(model->didOnboard());
    model->setWizard(WizardAnswers()); // "Guided Setup"
    model->setShowOnboarding(true);
    ASSERT_TRUE(sheet());
    // The guarded pointer turns null if the view is destroyed. Together with the comparison at the
    // end it tells a wizard left alone from one closed and replaced by a new one.
    QPointer<OnboardingView> reopened = wizard();
    EXPECT_EQ(reopened->step(), 0);

    mac.hold = false;
    ASSERT_TRUE(awaitCondition([&] { return !model->engine().batchRunning(); }));
    settle();
    EXPECT_TRUE(model->showOnboarding());
    EXPECT_TRUE(reopened);
    EXPECT_EQ(wizard(), reopened.data());
}

} // namespace

TEST_F(Onboarding, TheUsageDividersHoldOnlyTheirPadding) {
    make(TweakCatalog::all());
    OnboardingView& view = *wizard();
    view.setStep(1);
    QWidget* page = view.pageWidget(OnboardingView::Page::usage);
    // A page that is not shown yet has no reliable geometry, so the measuring waits until the
    // slide has brought it in.
    ASSERT_TRUE(awaitCondition([&] { return page->isVisible(); }));
    settle();
    const QList<Divider*> dividers = page->findChildren<Divider*>();
    ASSERT_EQ(dividers.size(), 2);
    for (Divider* divider : dividers) {
        // The line, 2 above and below it, and the list's spacing of 13 on either side.
        QWidget* holder = divider->parentWidget();
        EXPECT_EQ(holder->height(), 1 + 2 + 2);
        QLayout* list = holder->parentWidget()->layout();
        const int at = list->indexOf(holder);
        // QRect::bottom() is the last row inside the rectangle, hence the extra 1: neighbours with
        // bottom 99 and top 131 have 131 - 99 - 1 = 31 pixels between them, which is 13 + 5 + 13.
        EXPECT_EQ(list->itemAt(at + 1)->geometry().top() - list->itemAt(at - 1)->geometry().bottom() - 1,
                  13 + 5 + 13);
    }
}

// What lies under a scroll area shows through it: the window's canvas under the panels, the
// sheet's under the wizard's lists.
TEST_F(Onboarding, NoScrollAreaPaintsABackgroundOfItsOwn) {
    make(TweakCatalog::all());
    for (const Panel& panel :
         {Panel::dashboard(), Panel::favorites(), Panel::category(TweakCategory::power), Panel::actions()}) {
        // The wizard stays open while the panel behind it changes, so its lists are checked again
        // with each panel.
        model->setPanel(panel);
        settle();
        QList<QScrollArea*> areas = window->findChildren<QScrollArea*>();
        areas << sheet()->findChildren<QScrollArea*>();
        ASSERT_GE(areas.size(), 4); // the sidebar's, the panel's and the wizard's two
        for (QScrollArea* area : areas) {
            SCOPED_TRACE(area->parentWidget()->metaObject()->className());
            // Area, viewport and content can each paint a background. QScrollArea::setWidget()
            // switches autoFillBackground on for the content, so it has to be turned off after
            // that call.
            EXPECT_FALSE(area->autoFillBackground());
            EXPECT_FALSE(area->viewport()->autoFillBackground());
            EXPECT_FALSE(area->widget()->autoFillBackground());
        }
    }
}
