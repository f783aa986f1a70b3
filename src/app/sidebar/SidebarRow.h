#pragma once

#include "ui/DynamicColor.h"

#include <QAbstractButton>
#include <QFont>
#include <optional>

class QVariantAnimation;

// One row of the sidebar, painted by itself: the icon, the title on one line and, when there
// is one, the count badge on a capsule, over a rounded background that is also its hit area.
// It never takes the keyboard focus itself (the sidebar's row list does); selection and hover
// changes ease in (at once under Reduce Motion).
class SidebarRow : public QAbstractButton {
    Q_OBJECT
public:
    SidebarRow(const QString& title, const QString& icon, QWidget* parent = nullptr);

    // The corners of its background and hit area.
    static constexpr qreal radius = 8;

    // What a row looks like in one state.
    struct Look {
        QFont::Weight weight;
        DynamicColor icon;
        DynamicColor title;
        DynamicColor badgeText;
        DynamicColor badgeFill;
        // The accent gradient behind it; else `background`.
        bool gradient;
        DynamicColor background;
    };
    static Look look(bool selected, bool hovering);

    QString title() const { return m_title; }
    QString icon() const { return m_icon; }
    const std::optional<QString>& badge() const { return m_badge; }
    bool selected() const { return m_selected; }
    bool hovering() const { return m_hovering; }
    void setBadge(const std::optional<QString>& badge);
    void setSelected(bool selected);

    // The width that shows the whole title beside `badge`.
    int widthFor(const std::optional<QString>& badge) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovering(bool hovering);
    void describe();
    void ease(QVariantAnimation* animation, qreal& amount, bool on, int ms);

    QString m_title;
    QString m_icon;
    std::optional<QString> m_badge;
    bool m_selected = false;
    bool m_hovering = false;
    qreal m_selectedAmount = 0;
    qreal m_hoverAmount = 0;
    QVariantAnimation* m_selectFade;
    QVariantAnimation* m_hoverFade;
    // The last size hint and what it was measured with.
    struct Hint {
        QFont title;
        QFont badgeFont;
        std::optional<QString> badge;
        QSize size;
    };
    mutable std::optional<Hint> m_hint;
};
