#pragma once

#include "ui/DynamicColor.h"

#include <QFont>
#include <QString>

class TextLabel;

namespace Labels {

// A selectable plain text in the theme font; `wrap` lets it take as many lines as it needs.
TextLabel* selectable(const QString& text, qreal size, QFont::Weight weight = QFont::Normal,
                      const DynamicColor& color = DynamicColor(), bool wrap = false);

} // namespace Labels
