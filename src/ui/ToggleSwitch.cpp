/*
 * Draws an on/off switch and turns clicks, the space key and accessibility actions into
 * toggleRequested, carrying the opposite of the current state. Input never flips the switch by
 * itself: the shown state changes when setOn is called, so whoever handles the signal decides.
 * setOn moves `knob` between 0 (off) and 1 (on), and painting derives both the knob's place and
 * the track's colour from that one value. The size hint, the painting and the focus ring all build
 * on trackSize.
 */
#include "ui/ToggleSwitch.h"

#include "platform/AccessibilityPrefs.h"
#include "ui/FocusRing.h"
#include "ui/Theme.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QtMath>

namespace {
class SwitchElement : public QAccessibleWidget {
public:
    explicit SwitchElement(ToggleSwitch* widget) : QAccessibleWidget(widget, QAccessible::CheckBox) {}
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = static_cast<ToggleSwitch*>(widget())->isOn();
        return s;
    }
    QStringList actionNames() const override { return {toggleAction()}; }
    void doAction(const QString& name) override {
        auto* sw = static_cast<ToggleSwitch*>(widget());
        if (name == toggleAction() && sw->isEnabled()) emit sw->toggleRequested(!sw->isOn());
    }
};

QAccessibleInterface* switchFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("ToggleSwitch"))
        if (auto* sw = qobject_cast<ToggleSwitch*>(object)) return new SwitchElement(sw);
    // Null leaves the object to the other installed factories.
    return nullptr;
}
} // namespace

ToggleSwitch::ToggleSwitch(ControlSize controlSize, QWidget* parent)
    : QWidget(parent), size(controlSize), slide(new QVariantAnimation(this)) {
    // The static's initialiser runs once, so the first switch installs the factory and later ones
    // add no duplicate.
    static const bool installed = (QAccessible::installFactory(switchFactory), true);
    Q_UNUSED(installed);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    FocusRing::setShape(this, [](const QWidget& widget) {
        return FocusRing::capsule(static_cast<const ToggleSwitch&>(widget).track());
    });
    slide->setDuration(160);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        knob = v.toReal();
        update();
    });
}

void ToggleSwitch::setOn(bool value) {
    if (value == on) return;
    on = value;
    const qreal goal = on ? 1.0 : 0.0;
    // A running slide is stopped first, or its next step would overwrite `knob`. The new slide
    // starts from the current position: switched off again at 0.4, it runs from 0.4 to 0 without a
    // jump.
    slide->stop();
    if (AccessibilityPrefs::reduceMotion() || !isVisible()) {
        knob = goal;
        update();
    } else {
        slide->setStartValue(knob);
        slide->setEndValue(goal);
        slide->start();
    }
    QAccessible::State changed;
    // The bit names which state changed, not its new value; that is read through state(), so `on`
    // must already be set here.
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void ToggleSwitch::setSwitchSize(ControlSize controlSize) {
    size = controlSize;
    updateGeometry();
    update();
    FocusRing::reshape(this);
}

QSizeF ToggleSwitch::trackSize(ControlSize size) {
    switch (size) {
    case ControlSize::mini:
        return {26, 15};
    case ControlSize::small:
        return {32, 18};
    default:
        return {38, 22};
    }
}

QRectF ToggleSwitch::track() const {
    QRectF track(QPointF(0, 0), trackSize(size));
    track.moveCenter(QRectF(rect()).center());
    return track;
}

QSize ToggleSwitch::sizeHint() const {
    const QSizeF t = trackSize(size);
    return QSize(qCeil(t.width()) + 2, qCeil(t.height()) + 2);
}

void ToggleSwitch::request() {
    if (isEnabled()) emit toggleRequested(!on);
}

void ToggleSwitch::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed = true;
    update();
}

void ToggleSwitch::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed) return QWidget::mouseReleaseEvent(event);
    pressed = false;
    update();
    // Releasing outside the widget cancels the click, though the pressed look is cleared either
    // way.
    if (rect().contains(event->position().toPoint())) request();
}

void ToggleSwitch::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space)
        request();
    else
        QWidget::keyPressEvent(event);
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The disabled half multiplies with the inherited fade: in a row at 0.55, a disabled switch
    // paints at 0.275.
    painter.setOpacity(Theme::opacity(this) * (isEnabled() ? 1.0 : 0.5));
    const QRectF track = this->track();
    const qreal r = track.height() / 2;

    const bool dark = Appearance::isDark();
    QColor off = dark ? QColor(255, 255, 255, 36) : QColor(0, 0, 0, 23);
    QColor fill = off;
    const QColor accent = Theme::accent();
    fill.setRedF(float(off.redF() + (accent.redF() - off.redF()) * knob));
    fill.setGreenF(float(off.greenF() + (accent.greenF() - off.greenF()) * knob));
    fill.setBlueF(float(off.blueF() + (accent.blueF() - off.blueF()) * knob));
    // Alpha is blended as well, since the off colour is a faint tint and the accent is opaque.
    fill.setAlphaF(float(off.alphaF() + (1.0 - off.alphaF()) * knob));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, r, r);
    painter.setPen(QPen(QColor(0, 0, 0, dark ? 40 : 18), 0.5));
    painter.setBrush(Qt::NoBrush);
    // Insetting by half the pen's width keeps the outline inside the track's edge.
    painter.drawRoundedRect(track.adjusted(0.25, 0.25, -0.25, -0.25), r, r);

    const qreal inset = 1.5;
    const qreal d = track.height() - 2 * inset;
    // The knob travels what the insets and its own diameter leave: on a 38 by 22 track it is 19
    // wide and moves 16, from 1.5 to 17.5, ending 1.5 short of the right edge.
    const qreal x = track.left() + inset + (track.width() - 2 * inset - d) * knob;
    const QRectF knobRect(x, track.top() + inset, d, d);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 30));
    // The shadow goes under the knob, showing half a pixel at the sides, one below and none above.
    painter.drawEllipse(knobRect.translated(0, 0.5).adjusted(-0.5, -0.5, 0.5, 0.5));
    painter.setBrush(pressed ? QColor(238, 238, 240) : QColor(Qt::white));
    painter.drawEllipse(knobRect);
}
