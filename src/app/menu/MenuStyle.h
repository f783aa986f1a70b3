#pragma once

#include <QtGlobal>

namespace MenuStyle {
// The menu's text size, for its rows, buttons and status line alike.
inline constexpr qreal kFontSize = 13;
} // namespace MenuStyle
