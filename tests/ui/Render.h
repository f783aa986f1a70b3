#pragma once

#include "platform/Appearance.h"

#include <QImage>
#include <QWidget>
#include <optional>

// Renders a widget (laid out at `size`, or its size hint) onto a transparent image, 1:1.
inline QImage renderWidget(QWidget& widget, QSize size = QSize()) {
    widget.ensurePolished();
    widget.resize(size.isValid() ? size : widget.sizeHint());
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.show();
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Pins the appearance for one scope.
class PinnedAppearance {
public:
    explicit PinnedAppearance(Appearance::Mode mode) { Appearance::setOverride(mode); }
    ~PinnedAppearance() { Appearance::setOverride(std::nullopt); }
};

// Colour distance in 0-255 units per channel, for comparing antialiased samples.
inline int colourDistance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}
