#pragma once

#include "ui/ControlSize.h"

#include <QWidget>

class QTimer;

// The indeterminate progress spinner: twelve spokes fading round, at the small (16) or mini
// (10) control size. It turns only while shown.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(ControlSize size = ControlSize::small, QWidget* parent = nullptr);

    static qreal diameter(ControlSize size);
    ControlSize spinnerSize() const { return size; }
    void setSpinnerSize(ControlSize size);
    int phase() const { return step; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    ControlSize size;
    QTimer* timer;
    int step = 0;
};
