#pragma once

#include "platform/PlatformFacts.h"

#include <QMap>

// Facts a test sets by hand.
class PlatformFactsFake : public PlatformFacts {
public:
    Version version{15, 0, 0};
    quint64 memory = 16ull << 30;
    int processors = 8;
    QMap<QString, QByteArray> sysctlValues;

    Version osVersion() const override { return version; }
    quint64 physicalMemory() const override { return memory; }
    int processorCount() const override { return processors; }
    std::optional<QByteArray> sysctl(const QString& name) const override {
        auto it = sysctlValues.constFind(name);
        if (it == sysctlValues.cend()) return std::nullopt;
        return *it;
    }
};
