/*
 * Stretches the direct child widgets over the whole area whenever it is resized.
 */
#include "app/onboarding/PageArea.h"

void PageArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->setGeometry(rect());
}
