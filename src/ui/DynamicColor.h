#pragma once

#include "platform/Appearance.h"

#include <QColor>

// A colour with a light and a dark value, resolved whenever it is drawn: dark for the dark
// appearance, light for the light one and for any appearance that matches neither.
class DynamicColor {
public:
    DynamicColor() = default;
    DynamicColor(const QColor& both) : lightValue(both), darkValue(both) {} // NOLINT: plain colours convert
    static DynamicColor dynamic(const QColor& light, const QColor& dark);

    QColor resolve(Appearance::Mode mode) const {
        return mode == Appearance::Mode::dark ? darkValue : lightValue;
    }
    QColor resolved() const { return resolve(Appearance::current()); }

    // The colour a share `t` (0 to 1) of the way from `from` to `to`, channel by channel.
    static QColor mixed(const QColor& from, const QColor& to, qreal t);
    static DynamicColor mixed(const DynamicColor& from, const DynamicColor& to, qreal t);

    // Both values with their opacity multiplied by `factor`.
    DynamicColor withOpacity(qreal factor) const;

    QColor light() const { return lightValue; }
    QColor dark() const { return darkValue; }

    friend bool operator==(const DynamicColor&, const DynamicColor&) = default;

private:
    QColor lightValue;
    QColor darkValue;
};
