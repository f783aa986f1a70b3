/*
 * Builds colour pairs whose light and dark halves are computed separately, so the choice between
 * them stays open until the result is resolved.
 */
#include "ui/DynamicColor.h"

DynamicColor DynamicColor::dynamic(const QColor& light, const QColor& dark) {
    DynamicColor color;
    color.lightValue = light;
    color.darkValue = dark;
    return color;
}

DynamicColor DynamicColor::withOpacity(qreal factor) const {
    DynamicColor color = *this;
    // Scales the existing alpha instead of replacing it: 0.5 with a factor of 0.5 becomes 0.25.
    color.lightValue.setAlphaF(float(lightValue.alphaF() * factor));
    color.darkValue.setAlphaF(float(darkValue.alphaF() * factor));
    return color;
}

QColor DynamicColor::mixed(const QColor& from, const QColor& to, qreal t) {
    // From 0.2 to 0.6 at t = 0.25 gives 0.3.
    const auto at = [t](float a, float b) { return a + (b - a) * float(t); };
    return QColor::fromRgbF(at(from.redF(), to.redF()), at(from.greenF(), to.greenF()),
                            at(from.blueF(), to.blueF()), at(from.alphaF(), to.alphaF()));
}

DynamicColor DynamicColor::mixed(const DynamicColor& from, const DynamicColor& to, qreal t) {
    return dynamic(mixed(from.lightValue, to.lightValue, t), mixed(from.darkValue, to.darkValue, t));
}
