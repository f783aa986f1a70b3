#pragma once

#include "app/onboarding/OnboardingLogic.h"
#include "app/onboarding/WizardAnswers.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

class AppModel;
class BusyButton;
class PageTransition;
class QAbstractButton;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class TextLabel;
class ToggleSwitch;

// The first-run wizard in its 620 x 560 sheet: welcome, usage questions, priority and the review
// of the tweaks the answers select, over a row of Skip, progress dots, Back and Next or "Apply
// Setup". The answers are the model's own and are written at once; the view keeps only the step.
class OnboardingView : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingView(AppModel& model, QWidget* parent = nullptr);

    static constexpr int lastStep = OnboardingLogic::lastStep;
    using Page = OnboardingLogic::Page;
    int step() const { return m_step; }

    // ---- the parts, for tests and the gallery ----
    QWidget* pageWidget(Page page) const { return m_pages[int(page)]; }
    QAbstractButton* skipButton() const { return m_skip; }
    QPushButton* backButton() const { return m_back; }
    BusyButton* forwardButton() const { return m_forward; }
    QList<QWidget*> dots() const { return m_dots; }
    QList<ToggleSwitch*> questionSwitches() const { return m_switches; }
    QWidget* posturePicker() const { return m_picker; }
    QList<QAbstractButton*> priorityCards() const { return m_cards; }
    TextLabel* reviewSubtitleLabel() const { return m_reviewSubtitle; }
    QList<QWidget*> reviewRows() const { return m_reviewRows; }
    TextLabel* noChangesLabel() const { return m_noChanges; }
    QScrollArea* reviewScroll() const { return m_reviewScroll; }
    bool transitionRunning() const;

    void setStep(int step);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeWelcome();
    QWidget* makeUsage();
    QWidget* makePriority();
    QWidget* makeReview();
    QWidget* makeControls();
    void refresh();
    void refreshControls();
    void refreshReview();
    void writeAnswers(const WizardAnswers& answers);

    AppModel& m_model;
    int m_step = 0;
    QWidget* m_pageArea;
    QList<QWidget*> m_pages;
    PageTransition* m_transition;

    QAbstractButton* m_skip;
    QPushButton* m_back;
    BusyButton* m_forward;
    QList<QWidget*> m_dots;
    QList<ToggleSwitch*> m_switches;
    QWidget* m_picker;
    QList<QAbstractButton*> m_cards;
    TextLabel* m_reviewSubtitle;
    QScrollArea* m_reviewScroll;
    QVBoxLayout* m_reviewColumn;
    QHash<QString, QWidget*> m_reviewRowsByKey;
    QList<QWidget*> m_reviewRows; // in the list's order
    QStringList m_reviewKeys;
    bool m_reviewBuilt = false;
    TextLabel* m_noChanges;
};
