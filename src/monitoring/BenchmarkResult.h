#pragma once

#include <QString>
#include <QtGlobal>

// One benchmark run started by hand, kept in memory while the application runs.
struct BenchmarkResult {
    qint64 id = 0; // the engine's run counter after this run: 1, 2, …
    QString label;
    double singleCore = 0;
    double multiCore = 0;
    double memoryBandwidth = 0;
    double disk = 0;

    friend bool operator==(const BenchmarkResult&, const BenchmarkResult&) = default;
};

// The one figure a run is charted and compared by.
inline double overallScore(double singleCore, double multiCore, double memoryBandwidth, double disk) {
    return 4 * singleCore + 1.5 * multiCore + 0.02 * memoryBandwidth + 0.05 * disk;
}

inline double overallScore(const BenchmarkResult& r) {
    return overallScore(r.singleCore, r.multiCore, r.memoryBandwidth, r.disk);
}
