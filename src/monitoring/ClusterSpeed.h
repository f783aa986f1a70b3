#pragma once

#include <QString>
#include <QtGlobal>

// One CPU cluster's speed, identified by its name.
struct ClusterSpeed {
    QString name; // as powermetrics prints it: E-Cluster, P-Cluster, P0-Cluster, ...
    qint64 currentMHz = 0;
    qint64 maxMHz = 0; // highest step of the residency line; 0 when none

    // "Efficiency cores", "Performance cores", "Performance cores 1", or the name itself.
    QString friendlyName() const;

    friend bool operator==(const ClusterSpeed&, const ClusterSpeed&) = default;
};
