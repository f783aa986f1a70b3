/*
 * Animates a widget's opacity with one reusable animation, a child of the widget that later calls
 * find by name and that is destroyed with it. Each call stops a running fade, works out the start,
 * then sets the target at once or runs from that start.
 */
#include "ui/OpacityFade.h"

#include "platform/AccessibilityPrefs.h"
#include "ui/Theme.h"

#include <QVariantAnimation>
#include <QWidget>

void fadeOpacity(QWidget* widget, double target, double from, FadeWhile onScreen) {
    static const QString name = QStringLiteral("zenlarOpacityFade");
    auto* fade = widget->findChild<QVariantAnimation*>(name, Qt::FindDirectChildrenOnly);
    if (fade) fade->stop();
    // The widget's own share of the opacity it draws at.
    const double above = Theme::opacity(widget->parentWidget());
    // Dividing takes out the parent's part: a widget drawn at 0.3 under a parent at 0.6 starts
    // from 0.5. Under a parent at 0 the start is the target, so no fade runs.
    const double start = from >= 0 ? from : above > 0 ? Theme::opacity(widget) / above : target;
    const bool shown =
        onScreen == FadeWhile::windowVisible ? widget->window()->isVisible() : widget->isVisible();
    if (AccessibilityPrefs::reduceMotion() || !shown || qFuzzyCompare(start, target)) {
        Theme::setOpacity(widget, target);
        return;
    }
    if (!fade) {
        fade = new QVariantAnimation(widget);
        fade->setObjectName(name);
        fade->setDuration(150);
        fade->setEasingCurve(QEasingCurve::OutCubic);
        QObject::connect(fade, &QVariantAnimation::valueChanged, widget,
                         [widget](const QVariant& value) { Theme::setOpacity(widget, value.toReal()); });
    }
    fade->setStartValue(start);
    fade->setEndValue(target);
    // From the first frame, also where the last run ended on this start.
    Theme::setOpacity(widget, start);
    fade->start();
}
