/*
 * Shows the state of a CoreAudioWatchdog in one sentence and lets the user switch it on and off. A
 * toggle only calls the watchdog; its changed signal then leads to refresh, which reads everything
 * anew and sets the tile, the sentence and the switch together. The administrator state is the one
 * input the watchdog doesn't supply, so it is kept here and changed through setAdminUnlocked.
 */
#include "panels/tools/dashboard/AudioWatchdogCard.h"

#include "core/NumberFormat.h"
#include "monitoring/CoreAudioWatchdog.h"
#include "ui/Boxes.h"
#include "ui/GlyphTile.h"
#include "ui/Labels.h"
#include "ui/LayoutSpace.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/ToggleSwitch.h"

#include <QBoxLayout>
#include <cmath>

AudioWatchdogCard::AudioWatchdogCard(CoreAudioWatchdog& watchdog, bool adminUnlocked, QWidget* parent)
    : Card(21, parent), m_watchdog(watchdog), m_adminUnlocked(adminUnlocked) {
    QHBoxLayout* row = Boxes::row(this, 13);
    m_tile = new GlyphTile(QStringLiteral("waveform.badge.exclamationmark"), 38, false, false);
    row->addWidget(m_tile, 0, Qt::AlignVCenter);

    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    TextLabel* title =
        Labels::selectable(QStringLiteral("Core Audio Watchdog"), 15, QFont::DemiBold, Theme::primary());
    m_status = Labels::selectable(QString(), 13, QFont::Normal, Theme::secondary(), true);
    text->addWidget(title);
    text->addWidget(m_status);
    row->addLayout(text, 1);
    addSpaceOfAtLeast(row, 13);

    m_switch = new ToggleSwitch(ControlSize::regular);
    m_switch->setAccessibleName(QStringLiteral("Core Audio Watchdog"));
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    connect(m_switch, &ToggleSwitch::toggleRequested, this, [this](bool on) { m_watchdog.setEnabled(on); });
    connect(&m_watchdog, &CoreAudioWatchdog::changed, this, &AudioWatchdogCard::refresh);
    // Needed once by hand, as the status label starts empty and no signal has come yet.
    refresh();
}

QString AudioWatchdogCard::statusLine(bool enabled, double lastCPU, const std::optional<QString>& lastAction,
                                      bool adminUnlocked) {
    // Being off outranks the rest, so an earlier action isn't shown then. The limit is read from
    // the watchdog, so the sentence follows it if it changes.
    if (!enabled)
        return QStringLiteral("Auto-restarts coreaudiod if a stuck audio stream pegs it above ") +
               QString::number(wholeTowardZero(CoreAudioWatchdog::thresholdPercent)) +
               QStringLiteral("% — so you don't have to kill it by hand.");
    // Comes before the administrator check: while locked, a last action replaces the request to
    // unlock.
    if (lastAction) return *lastAction;
    if (!adminUnlocked)
        return QStringLiteral(
            "Watching… unlock Admin Access above so it can restart silently, without a password prompt.");
    return QStringLiteral("Watching coreaudiod (now ") + QString::number(wholeTowardZero(lastCPU, 0)) +
           QStringLiteral("%). Restarts it automatically if it stays hot.");
}

void AudioWatchdogCard::setAdminUnlocked(bool unlocked) {
    // The same state again would give the same sentence, so nothing is redrawn.
    if (unlocked == m_adminUnlocked) return;
    m_adminUnlocked = unlocked;
    refresh();
}

void AudioWatchdogCard::refresh() {
    const bool on = m_watchdog.enabled();
    m_tile->setProminent(on);
    m_status->setText(statusLine(on, m_watchdog.lastCPU(), m_watchdog.lastAction(), m_adminUnlocked));
    if (m_switch->isOn() != on) m_switch->setOn(on);
}
