#pragma once

#include "tweaks/SystemAction.h"
#include "ui/Card.h"
#include "ui/NextTurn.h"
#include "ui/PanelPage.h"

#include <QHash>
#include <optional>

class GlyphTile;
class Pill;
class QPushButton;
class QStackedWidget;
class Spinner;
class SymbolView;
class TextLabel;
class TweakEngine;

// The card of one action: what it does, and "Run", or a spinner while its key is busy.
class ActionCard : public Card {
    Q_OBJECT
public:
    explicit ActionCard(const SystemAction& action, QWidget* parent = nullptr);

    const SystemAction& action() const { return m_action; }
    void setAction(const SystemAction& action);
    void setBusy(bool busy);

    QPushButton* runButton() const { return m_run; }
    Spinner* spinner() const { return m_spinner; }
    QWidget* trailingControl() const;
    TextLabel* titleLabel() const { return m_title; }
    SymbolView* lock() const { return m_lock; }
    Pill* pill() const { return m_pill; }

signals:
    void runRequested(const SystemAction& action);

private:
    SystemAction m_action;
    GlyphTile* m_tile;
    TextLabel* m_title;
    SymbolView* m_lock;
    Pill* m_pill;
    TextLabel* m_summary;
    QStackedWidget* m_trailing;
    QWidget* m_spinnerFrame;
    Spinner* m_spinner;
    QPushButton* m_run;
};

// The one-shot system actions, one card each under the emergency revert script's card. A
// destructive action asks first; the results reach the user through the engine's status line.
class ActionsView : public PanelPage {
    Q_OBJECT
public:
    explicit ActionsView(TweakEngine& engine, QWidget* parent = nullptr);

    // The destructive action whose confirmation is open.
    const std::optional<SystemAction>& confirming() const { return m_confirming; }

    // Brings the cards in line with the engine now (normally once per event-loop turn).
    void sync();

    // The parts, for tests and the gallery.
    Card* emergencyScriptRow() const { return m_script; }
    QPushButton* createButton() const { return m_create; }
    // The action cards on screen, in order.
    QList<ActionCard*> rows() const;
    ActionCard* row(const QString& key) const { return m_cards.value(key); }

private:
    void scheduleSync();
    void runPressed(const SystemAction& action);

    TweakEngine& m_engine;
    std::optional<SystemAction> m_confirming;
    NextTurn m_syncTurn{this, [this] { sync(); }};
    Card* m_script;
    QPushButton* m_create;
    int m_firstCard; // index of the first action card in the column
    QHash<QString, ActionCard*> m_cards;
};
