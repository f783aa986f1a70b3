#pragma once

#include <QProgressBar>

// The linear progress bar: a thin capsule track in the secondary colour with the accent filling
// its share, no frame and no text.
class ProgressLine : public QProgressBar {
    Q_OBJECT
public:
    explicit ProgressLine(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
