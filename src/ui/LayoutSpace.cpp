#include "ui/LayoutSpace.h"

#include <QBoxLayout>

void addSpaceOfAtLeast(QBoxLayout* layout, int minimum) {
    // A box layout puts its spacing only before the item that follows a spacer item.
    layout->addSpacing(minimum + qMax(layout->spacing(), 0));
}
