#pragma once
// The margin-less boxes views build their cards and rows from.

class QLayout;
class QVBoxLayout;
class QWidget;

namespace Boxes {

// A margin-less column filling `widget`: the inside of a card (the card pads it) or of a block.
QVBoxLayout* column(QWidget* widget, int spacing = 0);

// A plain widget around `layout`, which keeps no margins of its own.
QWidget* holder(QLayout* layout);

} // namespace Boxes
