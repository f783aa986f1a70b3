/*
 * Draws a ring of spokes whose opacity trails off behind a leading one, and turns it by a timer.
 * Each tick moves a step counter and asks for a repaint, which works out every spoke from that
 * counter alone. Showing starts the timer and hiding stops it, so an unseen spinner causes no
 * wakeups.
 */
#include "ui/Spinner.h"

#include "ui/Theme.h"

#include <QPainter>
#include <QTimer>
#include <QtMath>

namespace {
constexpr int spokes = 12;
}

Spinner::Spinner(ControlSize controlSize, QWidget* parent)
    : QWidget(parent), size(controlSize), timer(new QTimer(this)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Integer division gives 1000 / 12 = 83 ms a step, so a turn takes 996 ms.
    timer->setInterval(1000 / spokes);
    connect(timer, &QTimer::timeout, this, [this] {
        step = (step + 1) % spokes;
        update();
    });
    setAccessibleName(tr("In progress"));
}

qreal Spinner::diameter(ControlSize size) {
    switch (size) {
    case ControlSize::mini:
        return 10;
    case ControlSize::small:
        return 16;
    case ControlSize::regular:
        return 20;
    case ControlSize::large:
    case ControlSize::extraLarge:
        return 32;
    }
    return 16;
}

void Spinner::setSpinnerSize(ControlSize controlSize) {
    size = controlSize;
    updateGeometry();
    update();
}

QSize Spinner::sizeHint() const {
    const int d = qCeil(diameter(size));
    return QSize(d, d);
}

void Spinner::showEvent(QShowEvent*) {
    timer->start();
}
void Spinner::hideEvent(QHideEvent*) {
    timer->stop();
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(Theme::opacity(this));
    const qreal d = diameter(size);
    const qreal outer = d / 2, inner = outer * 0.48;
    const qreal width = qMax(1.2, d * 0.09);
    painter.translate(QRectF(rect()).center());
    QColor base = Theme::primary().resolved();
    for (int i = 0; i < spokes; ++i) {
        // The leading spoke is darkest; the trail fades over the rest of the turn.
        const int age = (step - i + spokes) % spokes;
        QColor c = base;
        // Age 0 keeps the full alpha; age 11, the oldest, keeps 1 - 0.8 = 0.2 of it.
        c.setAlphaF(float(base.alphaF() * (1.0 - 0.8 * age / qreal(spokes - 1))));
        painter.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap));
        // Spoke 0 points straight up, and since y grows downwards a rising i runs clockwise.
        const qreal angle = qDegreesToRadians(i * 360.0 / spokes - 90);
        const QPointF dir(qCos(angle), qSin(angle));
        painter.drawLine(dir * (inner + width / 2), dir * (outer - width / 2));
    }
}
