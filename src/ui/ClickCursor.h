#pragma once

class QWidget;

// The pointing hand over a clickable view. The cursor belongs to the widget and follows its
// enabled state, so the hand shows exactly while the pointer is over it and it is enabled (a
// control that turns disabled under the pointer gives the arrow back at once).
void clickCursor(QWidget* widget);
