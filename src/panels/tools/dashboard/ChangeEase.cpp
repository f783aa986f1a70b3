/*
 * Plays a short opacity fade on a view, from 0.55 to 1, each time play is called. The view is its
 * parent, so it is destroyed along with it.
 */
#include "panels/tools/dashboard/ChangeEase.h"

#include "platform/AccessibilityPrefs.h"
#include "ui/Theme.h"

#include <QVariantAnimation>
#include <QWidget>

ChangeEase::ChangeEase(QWidget* view, int durationMs)
    : QObject(view), m_view(view), m_animation(new QVariantAnimation(this)) {
    m_animation->setDuration(durationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    m_animation->setStartValue(0.55);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { Theme::setOpacity(m_view, value.toReal()); });
}

void ChangeEase::play() {
    if (!m_view->isVisible() || AccessibilityPrefs::reduceMotion()) return;
    // A running animation ignores start, so stopping it first makes a second change begin again
    // from 0.55.
    m_animation->stop();
    m_animation->start();
}

bool ChangeEase::running() const {
    return m_animation->state() == QAbstractAnimation::Running;
}
