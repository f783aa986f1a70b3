#pragma once

#include <QWidget>

// A 1-point hairline rule in the theme's hairline colour, across the width of its row (or the
// height of its column when vertical), optionally faded.
class Divider : public QWidget {
    Q_OBJECT
public:
    explicit Divider(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

    void setLineOpacity(qreal opacity);
    qreal lineOpacity() const { return m_opacity; }
    Qt::Orientation orientation() const { return m_orientation; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Orientation m_orientation;
    qreal m_opacity = 1.0;
};
