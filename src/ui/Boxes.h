#pragma once
// The margin-less boxes views build their cards and rows from.

class QLayout;
class QVBoxLayout;
class QWidget;

namespace Boxes {

// The column inside a card (the card pads it).
QVBoxLayout* cardColumn(QWidget* card, int spacing = 0);

// A plain widget around `layout`, which keeps no margins of its own.
QWidget* holder(QLayout* layout);

} // namespace Boxes
