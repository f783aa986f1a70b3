/*
 * Animates a page change with two still pictures, so the live pages stay hidden while it runs.
 * run() grabs both pages and starts the animation, whose ticks set the progress and repaint; when
 * it finishes, the overlay hides and the real incoming page is shown.
 */
#include "app/onboarding/PageTransition.h"

#include <QPainter>
#include <QVariantAnimation>

PageTransition::PageTransition(QWidget* parent) : QWidget(parent), m_animation(new QVariantAnimation(this)) {
    m_animation->setDuration(400);
    m_animation->setEasingCurve(QEasingCurve::OutCubic); // settles without overshoot
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_progress = v.toReal();
        update();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        hide();
        if (m_incoming) m_incoming->show();
    });
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void PageTransition::run(QWidget* outgoing, QWidget* incoming) {
    // Stopping midway emits no finished signal, so an interrupted run never shows its own incoming
    // page.
    m_animation->stop();
    m_old = outgoing ? outgoing->grab() : QPixmap();
    incoming->setGeometry(parentWidget()->rect());
    m_new = incoming->grab();
    m_incoming = incoming;
    for (QWidget* page : parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (page != this) page->hide();
    setGeometry(parentWidget()->rect());
    m_progress = 0;
    show();
    raise();
    m_animation->start();
}

bool PageTransition::running() const {
    return m_animation->state() == QAbstractAnimation::Running;
}

// Jumping to the end time lets the animation finish normally, which shows the incoming page; a
// plain stop() would leave it hidden.
void PageTransition::finish() {
    if (running()) m_animation->setCurrentTime(m_animation->duration());
}

void PageTransition::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const qreal w = width();
    // At progress 0.25 and width 400 the old picture sits at -100 with opacity 0.75, the new one
    // at 300 with 0.25.
    painter.setOpacity(1 - m_progress);
    painter.drawPixmap(QPointF(-w * m_progress, 0), m_old);
    painter.setOpacity(m_progress);
    painter.drawPixmap(QPointF(w * (1 - m_progress), 0), m_new);
}
