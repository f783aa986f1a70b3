#pragma once

#include "ui/ControlSize.h"

#include <QString>
#include <optional>

class QAbstractButton;
class QPushButton;

namespace Buttons {

// A button in the gradient look (GradientButtonStyle), its text shown as it stands (an "&" is
// doubled, never a mnemonic), at a control size of its own or, without one, its ancestors', with
// an optional symbol before its text.
QPushButton* gradient(const QString& text, bool filled, std::optional<ControlSize> size = std::nullopt,
                      const QString& symbol = QString());
// The gradient look for a button made elsewhere (a message box's), or to switch a button
// between filled and outline.
void setLook(QAbstractButton* button, bool filled);
// Sets a gradient button's text as it stands.
void setText(QPushButton* button, const QString& text);

} // namespace Buttons
