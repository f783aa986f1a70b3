#pragma once

#include "tweaks/Tweak.h"
#include "ui/Card.h"
#include "ui/NextTurn.h"

#include <QList>
#include <QPointer>

#include <optional>

class GlyphTile;
class Pill;
class QHBoxLayout;
class QStackedWidget;
class QVBoxLayout;
class QVariantAnimation;
class Spinner;
class SymbolButton;
class SymbolView;
class TextLabel;
class ToggleSwitch;
class TweakEngine;

// The card of one tweak: what it is, its badges, the favourite star and the control that
// switches it. Everything shown is read from the engine; every change goes through it.
class TweakRow : public Card {
    Q_OBJECT
public:
    TweakRow(TweakEngine& engine, Tweak tweak, QWidget* parent = nullptr);

    const Tweak& tweak() const { return m_tweak; }
    TweakState state() const;
    bool showBetaAlert() const { return m_showBetaAlert; }
    bool showRiskAlert() const { return m_showRiskAlert; }

    // Brings the children in line with the engine now (normally once per event-loop turn).
    void refresh();

    // The parts, for tests and the gallery.
    ToggleSwitch* toggle() const { return m_switch; }
    SymbolButton* star() const { return m_star; }
    SymbolButton* sipButton() const { return m_sipButton; }
    SymbolView* hardwareSign() const { return m_hardwareSign; }
    Spinner* spinner() const { return m_spinner; }
    QWidget* trailingControl() const;
    QWidget* textColumn() const { return m_text; }
    TextLabel* titleLabel() const { return m_title; }
    TextLabel* summaryLabel() const { return m_summary; }
    SymbolView* lock() const { return m_lock; }
    QList<Pill*> pills() const;
    QWidget* badgeLine() const { return m_badges; }
    qreal targetOpacity() const { return m_opacity; }
    QWidget* trailingStack() const;
    QVariantAnimation* swapAnimation() const { return m_swap; }

private:
    // The parts, leading to trailing: the texts with the badges under them, then the star over
    // the switch's place.
    void addText(QHBoxLayout* row);
    void addBadges(QVBoxLayout* column);
    void addTrailing(QHBoxLayout* row);
    void scheduleRefresh();
    void switchRequested(bool on);

    TweakEngine& m_engine;
    const Tweak m_tweak;
    bool m_showBetaAlert = false;
    bool m_showRiskAlert = false;
    NextTurn m_refreshTurn{this, [this] { refresh(); }};
    qreal m_opacity = -1;
    struct Shown {
        TweakState state;
        bool busy;
        bool favorite;
        std::optional<Hardware> missing;
        bool operator==(const Shown&) const = default;
    };
    std::optional<Shown> m_shown; // what the children show now

    GlyphTile* m_tile;
    QWidget* m_text;
    TextLabel* m_title;
    SymbolView* m_lock = nullptr;
    TextLabel* m_summary;
    QWidget* m_badges;
    Pill* m_statePill;
    QList<Pill*> m_pills;
    SymbolButton* m_star;
    QStackedWidget* m_trailing;
    QWidget* m_spinnerFrame;
    Spinner* m_spinner;
    SymbolButton* m_sipButton;
    QWidget* m_hardwareFrame;
    SymbolView* m_hardwareSign; // in place of the SIP button on a Mac without the hardware
    ToggleSwitch* m_switch;
    QVariantAnimation* m_fade = nullptr;
    QVariantAnimation* m_swap = nullptr; // the trailing control's fade-in
};
