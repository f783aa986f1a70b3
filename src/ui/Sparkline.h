#pragma once

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QWidget>
#include <functional>
#include <optional>

class QPainterPath;

// A self-drawn trend line for a fixed-length history, newest value at the right edge, with a
// soft gradient fill, optional dashed reference lines with labels and an optional stepped look.
// It takes whatever size it is given and is hidden from accessibility.
class Sparkline : public QWidget {
    Q_OBJECT
public:
    struct GridLevel {
        qreal fraction; // 1 is the top line, 0 the bottom
        QString label;
        friend bool operator==(const GridLevel&, const GridLevel&) = default;
    };

    explicit Sparkline(QWidget* parent = nullptr);
    Sparkline(const QList<double>& values, const QColor& tint, qint64 capacity,
              std::optional<double> fixedPeak, bool stepped, const QList<GridLevel>& gridLevels,
              QWidget* parent = nullptr);

    void setValues(const QList<double>& values);
    void setTint(const QColor& tint);
    void setCapacity(qint64 capacity);
    void setFixedPeak(std::optional<double> peak);
    void setStepped(bool stepped);
    void setGridLevels(const QList<GridLevel>& levels);
    QList<double> values() const { return data; }
    QList<GridLevel> gridLevels() const { return levels; }

    // ---- geometry, W x H the offered size ----
    static constexpr qreal topInset = 0.75;
    static double peak(const QList<double>& values, std::optional<double> fixedPeak);
    static qreal usableHeight(qreal height);
    static QList<QPointF> points(const QList<double>& values, qint64 capacity,
                                 std::optional<double> fixedPeak, const QSizeF& size);
    static qreal gridY(qreal fraction, qreal height);
    // The top edge of a grid level's label: just below its line.
    static qreal labelTop(qreal fraction, qreal height) { return gridY(fraction, height) + 1; }
    // Adds the segments through `points` (after the first) to `path`.
    static void trace(QPainterPath& path, const QList<QPointF>& points, bool stepped);

    // Draws into `bounds` of any painter.
    void paint(QPainter& painter, const QRectF& bounds) const;

    QSize sizeHint() const override { return QSize(89, 28); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static void inBands(QPainter& painter, const QList<QPointF>& points, const QSizeF& size,
                        const std::function<void(const QList<QPointF>&)>& draw);
    void paintGrid(QPainter& painter, const QSizeF& size) const;
    QList<double> data;
    QColor tint;
    qint64 capacity = 90;
    std::optional<double> fixedPeak;
    bool stepped = false;
    QList<GridLevel> levels;
    // The grid (dashed lines and their labels) as last drawn, for repaints that only move the
    // trend.
    struct DrawnGrid {
        QSize size;
        QList<GridLevel> levels;
        QRgb lines = 0;
        QRgb labels = 0;
        QPixmap pixels;
    };
    mutable DrawnGrid drawnGrid;
};
