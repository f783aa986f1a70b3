#pragma once

#include "app/search/SearchResult.h"
#include "ui/Card.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

class AppModel;
class PanelPage;
class QPushButton;
class QVariantAnimation;
class SelectionRing;
class TextLabel;
class TweakEngine;

// The card of one page the search found: all of it is one button that opens the page.
class SearchPageRow : public Card {
    Q_OBJECT
public:
    explicit SearchPageRow(const SearchPage& page, QWidget* parent = nullptr);
    const SearchPage& page() const { return m_page; }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    SearchPage m_page;
    bool m_pressed = false;
};

// The card of one system action the search found, with its Run button.
class SearchActionRow : public Card {
    Q_OBJECT
public:
    SearchActionRow(TweakEngine& engine, const SystemAction& action, QWidget* parent = nullptr);
    QPushButton* runButton() const { return m_run; }
    TextLabel* summaryLabel() const { return m_summary; }

private:
    QPushButton* m_run;
    TextLabel* m_summary;
};

// The search results shown in the detail in place of the panel: a header with the count line,
// then the pages, tweaks and actions found, or an empty state. The rows are built again only
// when the query changes; a keyboard selection change moves the ring and scrolls its row to
// the middle.
class SearchResultsView : public QWidget {
    Q_OBJECT
public:
    explicit SearchResultsView(AppModel& model, QWidget* parent = nullptr);

    // The rows on screen, top to bottom, with their result ids.
    struct Entry {
        QString id;
        QPointer<QWidget> row;
        SelectionRing* ring;
    };
    const QList<Entry>& entries() const { return m_entries; }
    PanelPage* page() const { return m_page; }
    TextLabel* countLabel() const { return m_count; }
    QPushButton* clearButton() const { return m_clear; }
    // The empty state, present while nothing matches.
    QWidget* emptyState() const { return m_empty; }
    // The row under the ring, or none.
    QWidget* selectedRow() const;
    bool scrolling() const;
    // How many times the rows were built.
    int builds() const { return m_builds; }

    // Brings the view in line with the model (each model change does).
    void refresh();

private:
    void rebuild(const QList<SearchResultRow>& rows);
    void scrollToRow(QWidget* row);

    AppModel& m_model;
    PanelPage* m_page;
    TextLabel* m_count;
    QPushButton* m_clear;
    QWidget* m_body = nullptr;
    QWidget* m_empty = nullptr;
    QList<Entry> m_entries;
    std::optional<QString> m_builtQuery;
    qint64 m_selection = 0;
    QVariantAnimation* m_scroll;
    int m_builds = 0;
};
