/*
 * Draws a fading border over a row and keeps it fitted to that row. setSelected() records the new
 * state at once and takes m_shown to 0 or 1, by animation or in one step; paintEvent() uses
 * m_shown as its opacity. The event filter on the row keeps the overlay's size and stacking
 * current.
 */
#include "app/search/SelectionRing.h"

#include "platform/AccessibilityPrefs.h"
#include "ui/Theme.h"
#include "ui/UiAccessibility.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

SelectionRing::SelectionRing(QWidget* row) : QWidget(row) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    UiAccessibility::hide(this);
    setGeometry(row->rect());
    row->installEventFilter(this);
    raise();
}

void SelectionRing::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    const qreal goal = selected ? 1.0 : 0.0;
    // A fade left running would overwrite m_shown after the direct assignment below.
    if (m_fade) m_fade->stop();
    if (AccessibilityPrefs::reduceMotion() || !isVisible()) {
        m_shown = goal;
        update();
        return;
    }
    if (!m_fade) {
        m_fade = new QVariantAnimation(this);
        m_fade->setDuration(120);
        m_fade->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_shown = value.toReal();
            update();
        });
    }
    // Starting from the present opacity avoids a jump: deselected at 0.4, the ring fades from 0.4
    // to 0.
    m_fade->setStartValue(m_shown);
    m_fade->setEndValue(goal);
    m_fade->start();
}

bool SelectionRing::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent()) {
        if (event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        // Children added later would cover it.
        if (event->type() == QEvent::ChildAdded || event->type() == QEvent::Show) raise();
    }
    // The row still handles the event itself.
    return false;
}

void SelectionRing::paintEvent(QPaintEvent*) {
    if (m_shown <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_shown);
    // The pen straddles the path, so an inset of 1 keeps the 2-wide stroke inside; radius 12 puts
    // its outer edge at 13.
    const QRectF inner =
        QRectF(rect()).adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
    QPainterPath ring;
    ring.addRoundedRect(inner, cornerRadius - lineWidth / 2, cornerRadius - lineWidth / 2);
    painter.strokePath(ring, QPen(QBrush(Theme::accentGradient(rect())), lineWidth));
}
