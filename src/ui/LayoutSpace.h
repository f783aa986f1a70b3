#pragma once

class QBoxLayout;

// A space of at least `minimum` as one item of a box layout: the layout's spacing still
// separates it from the items before and after it, as it separates any two items, so the gap
// between its neighbours is at least minimum + 2 × spacing. The layout's spacing is set first.
// It does not stretch: a neighbour's stretch or a stretch item takes the rest.
void addSpaceOfAtLeast(QBoxLayout* layout, int minimum);
