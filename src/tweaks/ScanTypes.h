#pragma once
// The values a full scan publishes: its running progress and the summary it leaves behind.

#include "tweaks/Tweak.h"

#include <QList>
#include <QString>
#include <QtGlobal>

struct ScanProgress {
    qint64 done = 0;  // tweaks that have reported so far
    qint64 total = 0; // tweaks the scan probes
    QString current;  // title of the tweak that reported last; empty before the first

    bool operator==(const ScanProgress&) const = default;
};

// One tweak whose state differs from what it read before the scan.
struct ScanChange {
    QString id; // the tweak's key
    QString title;
    TweakState from = TweakState::unknown;
    TweakState to = TweakState::unknown;

    bool operator==(const ScanChange&) const = default;
};

struct ScanSummary {
    qint64 checked = 0;
    qint64 applied = 0;
    qint64 unavailable = 0;
    QList<ScanChange> changes; // in catalog order

    bool operator==(const ScanSummary&) const = default;
};
