#pragma once

#include "ui/Theme.h"

#include <QScrollArea>

class QVBoxLayout;

// The page every panel is built in: a vertical scroll area holding one leading-aligned column,
// padded 34 on every side and at most `maxWidth` wide (padding included), centred in the space
// the page is given. The canvas shows through everywhere outside the panel's own cards.
class PanelPage : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int standardWidth = 720;
    static constexpr int wideWidth = 760; // the dashboard, the benchmark panel, the search results
    static constexpr int padding = Theme::pagePadding;

    enum class ScrollBars { automatic, visible };

    explicit PanelPage(int maxWidth = standardWidth, QWidget* parent = nullptr,
                       ScrollBars scrollBars = ScrollBars::automatic);

    // The column's layout: panels add their blocks here, top to bottom.
    QVBoxLayout* column() const { return m_layout; }
    QWidget* columnWidget() const { return m_column; }
    void addWidget(QWidget* widget);

    int maxWidth() const { return m_maxWidth; }
    ScrollBars scrollBars() const { return m_scrollBars; }

private:
    int m_maxWidth;
    ScrollBars m_scrollBars;
    QWidget* m_column;
    QVBoxLayout* m_layout;
};

// A page `maxWidth` wide filling `view`, of which it is the only content.
PanelPage* installPanelPage(QWidget* view, int maxWidth = PanelPage::standardWidth,
                            PanelPage::ScrollBars scrollBars = PanelPage::ScrollBars::visible);
