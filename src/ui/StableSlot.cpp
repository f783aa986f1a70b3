#include "ui/StableSlot.h"

#include <QEvent>

StableSlot::StableSlot(QWidget* content, QWidget* parent) : QWidget(parent), m_content(content) {
    content->setParent(this);
    setSizePolicy(content->sizePolicy());
    follow();
}

bool StableSlot::follow() {
    if (!m_content) return false;
    const QSize want = m_content->sizeHint();
    const QSize hint(std::max(m_hint.width(), want.width()), want.height());
    const QSize minimum = m_content->minimumSizeHint();
    if (hint == m_hint && minimum == m_minimum) return false;
    m_hint = hint;
    m_minimum = minimum;
    return true;
}

QSize StableSlot::sizeHint() const {
    return m_hint;
}

QSize StableSlot::minimumSizeHint() const {
    return m_minimum;
}

bool StableSlot::event(QEvent* event) {
    // Without a layout of its own the slot hears of its content's new hints by this request;
    // it passes it up only when its own hints moved.
    if ((event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) && follow())
        updateGeometry();
    return QWidget::event(event);
}

void StableSlot::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_content) m_content->setGeometry(rect());
}
