#pragma once

#include "platform/ThermalStateSource.h"

// A thermal state a test sets by hand. Every set notifies, as the system's notification
// does, also when the value stays the same.
class ThermalStateSourceFake : public ThermalStateSource {
    Q_OBJECT
public:
    explicit ThermalStateSourceFake(int initial = Nominal, QObject* parent = nullptr)
        : ThermalStateSource(parent), m_state(initial) {}

    int state() const override { return m_state; }
    void setState(int state) {
        m_state = state;
        emit changed();
    }

private:
    int m_state;
};
