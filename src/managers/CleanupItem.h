#pragma once

#include "tweaks/Tweak.h"

#include <QString>
#include <optional>

// One regenerable kind of data the disk cleanup measures and clears, identified by its id.
struct CleanupItem {
    QString id;
    QString title;
    QString blurb;
    QString icon;
    Risk risk = Risk::safe;
    QString sizeCommand; // its trimmed standard output is the size text
    QString clearCommand;
    QString actionLabel;
    bool destructive = false;            // the panel asks before running it
    std::optional<QString> checkCommand; // a non-zero exit marks the item unavailable

    bool operator==(const CleanupItem&) const = default;
};
