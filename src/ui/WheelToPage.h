#pragma once

class QWidget;

// A value control (slider, pop-up, combo box) standing in a scrolling page: a wheel turn over it
// scrolls the page, as on the Mac. The control hands every wheel event on to its parent and takes
// no focus from the wheel, so its value changes only by a click, a drag or the keyboard.
void wheelToPage(QWidget* control);
