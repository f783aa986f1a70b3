#pragma once

#include "ui/DynamicColor.h"

#include <QWidget>

// A filled circle of a fixed diameter in one colour, or in the accent gradient while lit,
// faded with its view: a status or position mark.
class Dot : public QWidget {
    Q_OBJECT
public:
    Dot(int diameter, const DynamicColor& colour, QWidget* parent = nullptr);

    void setColour(const DynamicColor& colour);
    const DynamicColor& colour() const { return m_colour; }
    // While lit the dot is filled with the accent gradient in place of its colour.
    void setLit(bool lit);
    bool lit() const { return m_lit; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DynamicColor m_colour;
    bool m_lit = false;
};
