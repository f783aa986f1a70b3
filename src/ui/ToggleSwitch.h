#pragma once

#include "ui/ControlSize.h"

#include <QWidget>

class QVariantAnimation;

// A switch that shows the state it is given and only asks for a change: clicking it (or Space)
// emits toggleRequested(!isOn()) and the owner answers with setOn() once the change is real.
class ToggleSwitch : public QWidget {
    Q_OBJECT
public:
    explicit ToggleSwitch(ControlSize size = ControlSize::regular, QWidget* parent = nullptr);

    bool isOn() const { return on; }
    void setOn(bool on);
    ControlSize switchSize() const { return size; }
    void setSwitchSize(ControlSize size);

    static QSizeF trackSize(ControlSize size);
    // Where the track lies: centred in the switch.
    QRectF track() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void toggleRequested(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void request();
    ControlSize size;
    bool on = false;
    bool pressed = false;
    qreal knob = 0; // 0 off .. 1 on, animated
    QVariantAnimation* slide;
};
