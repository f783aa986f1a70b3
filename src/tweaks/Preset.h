#pragma once
// Named selections of catalog tweaks, each defined by a rule over a tweak's fields.

#include "tweaks/Tweak.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

struct Preset {
    QString id;
    QString name;
    QString icon;
    QString blurb;
    std::function<bool(const Tweak&)> matches;

    // Catalog keys this preset selects, with the SIP status of Presets::sipEnabled() and this
    // Mac's hardware (blocking).
    QSet<QString> keys() const;
    // The same walk over any list of tweaks with a given SIP status and hardware: SIP-bound
    // tweaks while SIP is on, tweaks the hardware cannot take, advanced and beta tweaks are
    // never selected.
    QSet<QString> keys(const QList<Tweak>& tweaks, bool sipEnabled, const MacHardware& hardware) const;
};

class Presets {
public:
    // The eleven presets in the dashboard's order.
    static const QList<Preset>& all();
    static std::optional<Preset> byId(const QString& id);

    // The SIP status the preset rule reads; SystemInfo::sipEnabled unless replaced.
    static bool sipEnabled();
    // Replaces the SIP source (tests); an empty function restores the system's.
    static void setSipSource(std::function<bool()> source);
};
