/*
 * Turns the wizard's step number and answer values into the texts, symbols and choices its view
 * lays out. The functions change no state; the one shared thing is the question table, built on
 * the first call and returned by reference. The view pairs its switches with that table by index.
 */
#include "app/onboarding/OnboardingLogic.h"

namespace OnboardingLogic {

// Everything outside 0 to 2 is the review page, so page(3) and page(7) agree, and so does
// page(-1).
Page page(int step) {
    switch (step) {
    case 0:
        return Page::welcome;
    case 1:
        return Page::usage;
    case 2:
        return Page::priority;
    default:
        return Page::review;
    }
}

bool showsBack(int step) {
    return step >= 1;
}

QString forwardTitle(int step) {
    // The limit is the one the view's forward button tests, so title and action change at the same
    // step, 3.
    return step >= lastStep ? QStringLiteral("Apply Setup") : QStringLiteral("Next");
}

bool dotFilled(int dot, int step) {
    return dot == step;
}

QList<Tweak> picks(const QList<Tweak>& tweaks, const QSet<QString>& keys) {
    // Walking the list rather than the set gives a stable order, since a QSet has none, and drops
    // keys that no tweak has.
    QList<Tweak> picked;
    for (const Tweak& tweak : tweaks)
        if (keys.contains(tweak.key)) picked << tweak;
    return picked;
}

QString reviewSubtitle(qsizetype picks) {
    return QString::number(picks) + QStringLiteral(" tweaks selected. You can change any of these later.");
}

QString noChangesText() {
    return QStringLiteral("No changes — you're keeping everything as-is. 👍");
}

QString riskLabel(Risk risk) {
    return label(risk);
}

QString postureLabel(SecurityPosture posture) {
    // With no default label a compiler can warn about an enumerator that has no case; the empty
    // string below is for a value outside the enum.
    switch (posture) {
    case SecurityPosture::hardened:
        return QStringLiteral("Security-Hardened");
    case SecurityPosture::balanced:
        return QStringLiteral("Balanced");
    case SecurityPosture::performanceFirst:
        return QStringLiteral("Performance-First");
    }
    return QString();
}

QString prioritySymbol(Priority priority) {
    switch (priority) {
    case Priority::battery:
        return QStringLiteral("leaf.fill");
    case Priority::balanced:
        return QStringLiteral("circle.lefthalf.filled");
    case Priority::performance:
        return QStringLiteral("flame.fill");
    }
    return QString();
}

const QList<Question>& questions() {
    // The view takes rows 0 to 7 by number and expects one switch per row, so a row added here
    // needs its switch there too. In a negated row the switch shows the opposite of the answer:
    // usesAI true reads as off.
    static const QList<Question> table{
        {QStringLiteral("sparkles"), QStringLiteral("Disable Apple Intelligence & Siri"),
         QStringLiteral("Turns off on-device AI, Siri and Lookup suggestions"), &WizardAnswers::usesAI, true},
        {QStringLiteral("magnifyingglass"), QStringLiteral("Disable Spotlight indexing"),
         QStringLiteral("Stops ⌘Space from searching file contents"), &WizardAnswers::usesSpotlight, true},
        {QStringLiteral("photo.stack"), QStringLiteral("Disable Photos analysis"),
         QStringLiteral("Turns off face recognition and auto Memories"), &WizardAnswers::usesPhotos, true},
        {QStringLiteral("airplayvideo"), QStringLiteral("Disable AirDrop & AirPlay"),
         QStringLiteral("Stops nearby sharing and screen mirroring"), &WizardAnswers::usesAirDrop, true},
        {QStringLiteral("hand.raised"), QStringLiteral("Prioritize privacy"),
         QStringLiteral("Also disable telemetry and suggestions"), &WizardAnswers::privacyFocused, false},
        {QStringLiteral("hare"), QStringLiteral("Snappy interface"),
         QStringLiteral("Cut animation and input delays"), &WizardAnswers::wantsSnappyUI, false},
        {QStringLiteral("server.rack"), QStringLiteral("Run network services"),
         QStringLiteral("Web servers, SSH, or containers"), &WizardAnswers::runsNetworkServices, false},
        {QStringLiteral("gauge.with.dots.needle.67percent"), QStringLiteral("Need low latency"),
         QStringLiteral("Gaming or remote desktop"), &WizardAnswers::needsLowLatency, false},
    };
    return table;
}

} // namespace OnboardingLogic
