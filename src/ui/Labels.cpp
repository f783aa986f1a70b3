/*
 * Builds a selectable TextLabel without a parent, which the caller has to put into a layout or
 * widget.
 */
#include "ui/Labels.h"

#include "ui/TextLabel.h"

namespace Labels {

TextLabel* selectable(const QString& text, qreal size, QFont::Weight weight, const DynamicColor& color,
                      bool wrap) {
    auto* label = new TextLabel(text, size, weight, color);
    label->setSelectable(true);
    if (wrap) label->setWordWrap(true);
    return label;
}

} // namespace Labels
