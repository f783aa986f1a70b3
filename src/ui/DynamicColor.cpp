#include "ui/DynamicColor.h"

DynamicColor DynamicColor::dynamic(const QColor& light, const QColor& dark) {
    DynamicColor color;
    color.lightValue = light;
    color.darkValue = dark;
    return color;
}

DynamicColor DynamicColor::withOpacity(qreal factor) const {
    DynamicColor color = *this;
    color.lightValue.setAlphaF(float(lightValue.alphaF() * factor));
    color.darkValue.setAlphaF(float(darkValue.alphaF() * factor));
    return color;
}
