#pragma once

class QWidget;

// What has to be on screen for a fade to run: the widget itself, or only its window (a widget
// just shown whose parent is still being shown with it). Otherwise the fade ends at once.
enum class FadeWhile { widgetVisible, windowVisible };

// Moves a widget's opacity (Theme::setOpacity) from `from` (where it stands now when negative)
// to `target` with a 0.15 s ease-out; at once under Reduce Motion or while off screen.
void fadeOpacity(QWidget* widget, double target, double from = -1,
                 FadeWhile onScreen = FadeWhile::widgetVisible);
