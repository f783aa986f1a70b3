#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

// The posture picker: one segment per case, the chosen one filled with the accent.
class SegmentedPicker : public QWidget {
public:
    SegmentedPicker(QStringList labels, std::function<void(int)> chosen);
    int index = 0;
    QStringList labels() const { return m_labels; }
    void setIndex(int i);
    QRectF segment(int i) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QStringList m_labels;
    std::function<void(int)> m_chosen;
};
