#pragma once

#include <QDateTime>
#include <QtGlobal>

// One sample of the live metrics history. A plain value, identified by its id.
struct MetricPoint {
    qint64 id = 0;      // the sampler's tick at the time; unique for the sampler's lifetime
    QDateTime time;     // the moment of the sample
    double cpu = 0;     // CPU busy percentage 0-100, after smoothing
    double mem = 0;     // used-memory percentage
    double gpu = 0;     // GPU utilisation percentage 0-100, after smoothing
    double netDown = 0; // receive rate, KB/s (1 KB = 1024 bytes)
    double netUp = 0;   // transmit rate, KB/s
    double thermal = 0; // thermal step 0, 1, 2 or 3

    friend bool operator==(const MetricPoint&, const MetricPoint&) = default;
};
