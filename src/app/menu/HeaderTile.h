#pragma once

#include <QWidget>

// The product mark: the accent-gradient tile with the sliders symbol.
class HeaderTile : public QWidget {
public:
    HeaderTile() { setFixedSize(22, 22); }

protected:
    void paintEvent(QPaintEvent*) override;
};
