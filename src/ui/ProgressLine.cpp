/*
 * Paints the bar as two capsules, the whole track and the filled share over it, from the range and
 * value the base class keeps.
 */
#include "ui/ProgressLine.h"

#include "ui/Theme.h"

#include <QPainter>

ProgressLine::ProgressLine(QWidget* parent) : QProgressBar(parent) {
    setTextVisible(false);
    setFixedHeight(6);
}

void ProgressLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(Theme::opacity(this));
    const QRectF track = QRectF(rect());
    const qreal radius = track.height() / 2;
    QColor groove = Theme::secondary().resolved();
    groove.setAlphaF(groove.alphaF() * 0.15f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(groove);
    painter.drawRoundedRect(track, radius, radius);
    const int span = maximum() - minimum();
    // An empty range counts as 0, which leaves only the track.
    const qreal share = span > 0 ? qreal(value() - minimum()) / span : 0;
    if (share <= 0) return;
    QRectF filled = track;
    // The fill is at least as wide as it is tall, to keep its round ends: 1 % of 200 is 2, drawn 6
    // wide.
    filled.setWidth(std::max(track.height(), track.width() * share));
    painter.setBrush(Theme::accent());
    painter.drawRoundedRect(filled, radius, radius);
}
