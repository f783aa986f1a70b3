#pragma once
// The margin-less boxes views build their cards and rows from.

class QHBoxLayout;
class QLayout;
class QVBoxLayout;
class QWidget;

namespace Boxes {

// A margin-less column filling `widget` (the inside of a card, which pads it, or of a block), or,
// with a null widget, one to nest in another box. `spacing` is the box's own; -1 takes the style's.
QVBoxLayout* column(QWidget* widget, int spacing = 0);
// The same as a row.
QHBoxLayout* row(QWidget* widget, int spacing = 0);

// A plain widget around `layout`, which keeps no margins of its own.
QWidget* holder(QLayout* layout);

} // namespace Boxes
