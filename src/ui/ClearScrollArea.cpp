#include "ui/ClearScrollArea.h"

#include <QScrollArea>

void setClearWidget(QScrollArea* area, QWidget* content) {
    area->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    area->setWidget(content);
    // Setting the widget turns its fill on, in the window colour.
    content->setAutoFillBackground(false);
}
