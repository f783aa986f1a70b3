#pragma once
// What the first-run wizard shows, as plain values: the view only lays these out.

#include "app/onboarding/WizardAnswers.h"
#include "tweaks/Tweak.h"

#include <QList>
#include <QSet>
#include <QString>

namespace OnboardingLogic {

inline constexpr int lastStep = 3;

enum class Page { welcome, usage, priority, review };
Page page(int step);
bool showsBack(int step);
QString forwardTitle(int step); // "Next", or "Apply Setup" from the last step
bool dotFilled(int dot, int step);
// The tweaks of `tweaks` whose key is in `keys`, in the order of `tweaks`.
QList<Tweak> picks(const QList<Tweak>& tweaks, const QSet<QString>& keys);
QString reviewSubtitle(qsizetype picks);
QString noChangesText();
QString riskLabel(Risk risk);
QString postureLabel(SecurityPosture posture);
QString prioritySymbol(Priority priority);

// One switch of the usage page; the first four show and write the negated answer.
struct Question {
    QString symbol;
    QString title;
    QString subtitle;
    bool WizardAnswers::*answer;
    bool negated;
};
const QList<Question>& questions();

} // namespace OnboardingLogic
