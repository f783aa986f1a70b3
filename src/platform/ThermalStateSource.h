#pragma once

#include <QObject>

// The process's thermal state. On macOS: the process information's thermal state and its
// thermal-state-did-change notification.
class ThermalStateSource : public QObject {
    Q_OBJECT
public:
    // The four states; any other value counts as nominal where a step is shown.
    enum State : int { Nominal = 0, Fair = 1, Serious = 2, Critical = 3 };

    using QObject::QObject;
    ~ThermalStateSource() override = default;

    // 0 nominal, 1 fair, 2 serious, 3 critical. Cheap: answers without touching the system.
    virtual int state() const = 0;

    // The source in use: this machine's unless a test installed another. setCurrent(nullptr)
    // goes back to this machine's. The caller keeps ownership. Both on the main thread.
    static const ThermalStateSource& current();
    static void setCurrent(const ThermalStateSource* source);

signals:
    // The state may have changed; emitted on the thread the source lives on (the main thread).
    void changed();
};
