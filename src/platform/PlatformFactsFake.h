/*
 * Answers from public fields that start as version 15.0.0 with 16 GiB of memory and eight
 * processors.
 */
#pragma once

#include "platform/PlatformFacts.h"

#include <QMap>

// Facts a test sets by hand.
class PlatformFactsFake : public PlatformFacts {
public:
    Version version{15, 0, 0};
    quint64 memory = 16ull << 30;
    int processors = 8;
    std::optional<int> activeProcessors; // none: the same as processors
    QMap<QString, QByteArray> sysctlValues;

    Version osVersion() const override { return version; }
    quint64 physicalMemory() const override { return memory; }
    int processorCount() const override { return processors; }
    // Follows processors, even when that changes later, until activeProcessors is set.
    int activeProcessorCount() const override { return activeProcessors.value_or(processors); }
    std::optional<QByteArray> sysctl(const QString& name) const override {
        auto it = sysctlValues.constFind(name);
        // A name stored with an empty value still counts as known.
        if (it == sysctlValues.cend()) return std::nullopt;
        return *it;
    }
};
