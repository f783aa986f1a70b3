#pragma once

#include <QColor>
#include <QRectF>
#include <QRegion>

class QPainter;

// A soft drop shadow of a rounded rectangle, painted without a graphics effect: a blurred
// nine-patch of the shape, cached per radius, blur and pixel ratio, stretched to `shape`.
// `blur` is the design's blur radius (the gaussian's sigma is half of it); the shadow is black
// at `alpha` (0 to 1), or `colour` at `alpha`, moved `drop` down. What lies inside `covered`,
// which the caller paints opaque over the shadow afterwards, may be left unpainted.
void paintSoftShadow(QPainter& painter, const QRectF& shape, qreal cornerRadius, int blur, qreal drop,
                     qreal alpha, const QColor& colour = Qt::black, const QRegion& covered = QRegion());
