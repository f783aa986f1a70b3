#pragma once

class QWidget;

// Moves a widget's opacity (Theme::setOpacity) from `from` (where it stands now when negative)
// to `target` with a 0.15 s ease-out; at once under Reduce Motion or while the widget is hidden.
void fadeOpacity(QWidget* widget, double target, double from = -1);
