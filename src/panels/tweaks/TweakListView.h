#pragma once

#include "panels/tweaks/TweakListLogic.h"
#include "ui/NextTurn.h"

#include <QHash>
#include <QWidget>

#include <optional>

class HeroHeader;
class QScrollArea;
class QVBoxLayout;
class TweakEngine;
class TweakRow;

// The tweaks of one category, or the favourites, as rows under a header that stays put while
// the rows scroll. Rows are kept by key and moved, added or dropped as the engine changes.
class TweakListView : public QWidget {
    Q_OBJECT
public:
    TweakListView(TweakEngine& engine, TweakSection section, QWidget* parent = nullptr);

    const TweakSection& section() const { return m_section; }
    // Shows another section: its header, its rows, scrolled back to the top.
    void setSection(const TweakSection& section);

    // Brings the rows in line with the engine now (normally once per event-loop turn).
    void sync();
    // Once the list is laid out, scrolls the row of `key` into view and gives the focus to its
    // switch (its star while no switch shows) as the keyboard does, ring and all.
    void reveal(const QString& key);

    HeroHeader* header() const { return m_header; }
    QScrollArea* scrollArea() const { return m_scroll; }
    QWidget* emptyStateWidget() const { return m_empty; }
    // The rows on screen, in order.
    QList<TweakRow*> rows() const;

private:
    void scheduleSync();

    TweakEngine& m_engine;
    TweakSection m_section;
    NextTurn m_syncTurn{this, [this] { sync(); }};
    HeroHeader* m_header;
    QScrollArea* m_scroll;
    QVBoxLayout* m_rowsLayout;
    QWidget* m_empty;
    QHash<QString, QWidget*> m_holders; // key -> the inset holder of its row
    std::optional<QStringList> m_keys;  // the rows' keys in order, as last synced
};
