/*
 * Creates push buttons and hands their look to GradientButtonStyle, keeping ampersands in labels
 * literal.
 */
#include "ui/Buttons.h"

#include "ui/GradientButtonStyle.h"

#include <QPushButton>

namespace Buttons {

QPushButton* gradient(const QString& text, bool filled, std::optional<ControlSize> size,
                      const QString& symbol) {
    auto* b = new QPushButton;
    setText(b, text);
    if (size) setControlSize(b, *size);
    setLook(b, filled);
    if (!symbol.isEmpty()) GradientButtonStyle::setSymbol(b, symbol);
    return b;
}

void setLook(QAbstractButton* button, bool filled) {
    GradientButtonStyle::apply(button, filled);
}

void setText(QPushButton* button, const QString& text) {
    QString shown = text;
    // "A & B" is stored as "A && B", so the comparison uses the doubled form and unchanged text
    // causes no update.
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    if (button->text() != shown) button->setText(shown);
}

} // namespace Buttons
