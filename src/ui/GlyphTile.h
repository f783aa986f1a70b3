#pragma once

#include <QWidget>

// A square symbol tile: the accent gradient in a rounded rectangle (radius 10), a soft white
// highlight towards the top-left and the white symbol at 0.44 of the edge. Decoration: hidden
// from accessibility. `active` and `prominent` are carried but do not change the drawing.
class GlyphTile : public QWidget {
    Q_OBJECT
public:
    explicit GlyphTile(const QString& systemName = QString(), qreal size = 42, bool active = false,
                       bool prominent = false, QWidget* parent = nullptr);

    struct Geometry {
        qreal edge;
        qreal cornerRadius;
        qreal symbolSize;
        QPointF highlightCenter;
        qreal highlightRadius;
        friend bool operator==(const Geometry&, const Geometry&) = default;
    };
    static Geometry geometry(qreal size);

    QString systemName() const { return symbol; }
    qreal tileSize() const { return edge; }
    bool active() const { return isActive; }
    bool prominent() const { return isProminent; }
    void setSystemName(const QString& name);
    void setTileSize(qreal size);
    void setActive(bool active) { isActive = active; }
    void setProminent(bool prominent) { isProminent = prominent; }

    // Draws the tile with its top-left corner at `origin`.
    static void paint(QPainter& painter, const QPointF& origin, qreal size, const QString& systemName);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol;
    qreal edge;
    bool isActive;
    bool isProminent;
};
