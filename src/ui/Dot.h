#pragma once

#include "ui/DynamicColor.h"

#include <QWidget>

// A filled circle of a fixed diameter in one colour, faded with its view: a status or
// position mark.
class Dot : public QWidget {
    Q_OBJECT
public:
    Dot(int diameter, const DynamicColor& colour, QWidget* parent = nullptr);

    void setColour(const DynamicColor& colour);
    const DynamicColor& colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DynamicColor m_colour;
};
