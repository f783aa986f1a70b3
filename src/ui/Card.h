#pragma once

#include <QMargins>
#include <QRegion>
#include <QWidget>

// The card container: content padded on all four edges over the surface colour in a rounded
// rectangle (radius 13) with a hairline border, casting a soft shadow (black 5 %, blur 8,
// 2 down). The widget's rect is the card shape itself, so layouts space cards exactly as laid
// out; the shadow falls outside it and the card paints it onto its parent, just after the
// parent has painted itself. Lay children out with a layout whose own margins are 0.
class Card : public QWidget {
    Q_OBJECT
public:
    // A raised card stands over the page as above. A flat one lies in the page's own flow, as the
    // wizard's rows do: no shadow, corners of flatCornerRadius, its fill kept inside the hairline.
    enum class Look { raised, flat };

    explicit Card(qreal padding = 13, QWidget* parent = nullptr);
    // Padded `vertical` above and below and `horizontal` at the sides.
    Card(qreal vertical, qreal horizontal, Look look, QWidget* parent = nullptr);

    Look look() const { return m_look; }
    void setPadding(qreal padding);

    static constexpr qreal cornerRadius = 13;
    static constexpr qreal flatCornerRadius = 10;
    // How far the shadow reaches beyond the card shape.
    static QMargins shadowOutsets();

    // Draws a card shape filling `cardRect`, its shadow first (outside the rect); for components
    // that draw card-like surfaces themselves.
    static void paint(QPainter& painter, const QRectF& cardRect, qreal opacity = 1.0);
    // `covered` is what will be painted opaque over the shadow (see paintSoftShadow).
    static void paintShadow(QPainter& painter, const QRectF& cardRect, qreal opacity = 1.0,
                            const QRegion& covered = QRegion());
    // With `dirty` given, only the parts of the border that reach into it are drawn; the
    // painter must not draw outside it.
    static void paintSurface(QPainter& painter, const QRectF& cardRect, qreal opacity = 1.0,
                             const QRegion& dirty = QRegion());

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshShadow(const QRect& previousGeometry = QRect());
    Look m_look = Look::raised;
};
