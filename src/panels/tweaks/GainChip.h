#pragma once

#include "tweaks/Tweak.h"

#include <QWidget>

// One benefit of a tweak: its symbol and label and a small up arrow on an accent-tinted capsule.
class GainChip : public QWidget {
    Q_OBJECT
public:
    explicit GainChip(Gain gain, QWidget* parent = nullptr);
    Gain gain() const { return m_gain; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Gain m_gain;
};
