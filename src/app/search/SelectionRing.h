#pragma once

#include <QWidget>

class QVariantAnimation;

// The keyboard highlight of a search result row: a 2-point accent-gradient border inside the
// row's bounds, rounded like a card, shown while selected. It lies over the row, lets every
// click through and fades in and out over 0.12 s (at once under Reduce Motion).
class SelectionRing : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal cornerRadius = 13;
    static constexpr qreal lineWidth = 2;

    // Made as a child of the row it follows.
    explicit SelectionRing(QWidget* row);

    bool selected() const { return m_selected; }
    void setSelected(bool selected);
    // How far it is shown now, 0 to 1.
    qreal shown() const { return m_shown; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_selected = false;
    qreal m_shown = 0;
    QVariantAnimation* m_fade = nullptr;
};
