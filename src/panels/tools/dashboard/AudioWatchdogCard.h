#pragma once

#include "ui/Card.h"

#include <optional>

class CoreAudioWatchdog;
class GlyphTile;
class TextLabel;
class ToggleSwitch;

// The Core Audio watchdog's card: what it does or last did, and the switch that turns it on and
// off. The sentence depends on whether administrator access is unlocked, which the dashboard
// hands in.
class AudioWatchdogCard : public Card {
    Q_OBJECT
public:
    AudioWatchdogCard(CoreAudioWatchdog& watchdog, bool adminUnlocked, QWidget* parent = nullptr);

    void setAdminUnlocked(bool unlocked);

    // The card's sentence, first rule that holds: on with a last action, that text; on and
    // locked, the request to unlock; on and unlocked, the daemon's CPU; off, what it would do.
    static QString statusLine(bool enabled, double lastCPU, const std::optional<QString>& lastAction,
                              bool adminUnlocked);

    void refresh();

    GlyphTile* tile() const { return m_tile; }
    TextLabel* statusLabel() const { return m_status; }
    ToggleSwitch* toggle() const { return m_switch; }

private:
    CoreAudioWatchdog& m_watchdog;
    bool m_adminUnlocked;
    GlyphTile* m_tile;
    TextLabel* m_status;
    ToggleSwitch* m_switch;
};
