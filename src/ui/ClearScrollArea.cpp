#include "ui/ClearScrollArea.h"

#include "ui/KeyboardFocus.h"

#include <QScrollArea>

void setClearWidget(QScrollArea* area, QWidget* content) {
    area->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    area->setWidget(content);
    // Setting the widget turns its fill on, in the window colour.
    content->setAutoFillBackground(false);
    // No Tab stop of its own (a click still gives it the focus); it holds the focus of its
    // controls that go away.
    area->setFocusPolicy(Qt::ClickFocus);
    KeyboardFocus::setPage(area);
}
