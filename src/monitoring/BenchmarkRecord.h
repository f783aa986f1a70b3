#pragma once

#include "monitoring/BenchmarkResult.h"
#include "tweaks/Tweak.h" // the fromRaw template

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <optional>

// One benchmark run in the stored history, manual or scheduled.
struct BenchmarkRecord {
    enum class Trigger { manual, scheduled };

    QUuid id;       // new and random for each run
    QDateTime date; // when the run finished
    Trigger trigger = Trigger::manual;
    double singleCore = 0;
    double multiCore = 0;
    double memoryBandwidth = 0;
    double disk = 0;

    friend bool operator==(const BenchmarkRecord&, const BenchmarkRecord&) = default;
};

// "manual", "scheduled"; parsing compares exactly.
QString rawValue(BenchmarkRecord::Trigger trigger);
template <> std::optional<BenchmarkRecord::Trigger> fromRaw<BenchmarkRecord::Trigger>(const QString& raw);

inline double overallScore(const BenchmarkRecord& r) {
    return overallScore(r.singleCore, r.multiCore, r.memoryBandwidth, r.disk);
}
