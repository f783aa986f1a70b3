#pragma once
// Small pieces the tool panels build their controls from.

#include "ui/DynamicColor.h"

#include <QBoxLayout>
#include <QFont>
#include <QWidget>

class HeroHeader;
class PanelPage;
class QPushButton;
class TextLabel;

namespace PanelControls {

// A selectable number in the fixed-pitch font, `width` wide, trailing-aligned.
TextLabel* figure(qreal size, QFont::Weight weight, const DynamicColor& color, int width);
// The page's header row, top-aligned, spacing 13: a column (the hero header first, then what the
// caller adds to the returned layout) and, 8 below the top, the header's button.
QVBoxLayout* addHeader(PanelPage* page, HeroHeader* hero, int columnSpacing, QPushButton* button);

// Shows or hides `widget`; on showing it fades in over 0.15 s ease-out (at once under Reduce
// Motion or while the window is not on screen). Returns whether the visibility changed. A child
// that was never shown or hidden on its own gets its first word even when it matches.
bool setShown(QWidget* widget, bool shown);
// One of two widgets in the same place: the other goes, `shown` appears (with the fade).
void swapShown(QWidget* shown, QWidget* hidden);

} // namespace PanelControls
