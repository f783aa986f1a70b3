#pragma once

#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

// The overall scores of the current results as rounded bars, one band per result: the whole
// score above each bar, its label below, a value axis from 0 with hairline grid lines. It is
// never narrower than a band per bar in which its bar, score and label stand whole; where that
// is wider than the room there is, the panel scrolls it sideways.
class BenchmarkBarChart : public QWidget {
    Q_OBJECT
public:
    struct Bar {
        QString label;
        double score = 0;
        friend bool operator==(const Bar&, const Bar&) = default;
    };

    explicit BenchmarkBarChart(QWidget* parent = nullptr);

    void setBars(const QList<Bar>& bars);
    const QList<Bar>& bars() const { return m_bars; }

    static constexpr qreal barWidth = 55;
    static constexpr qreal cornerRadius = 6;
    // Where the bars stand in a chart of `size`: the plot's band of each bar.
    QList<QRectF> barRects(const QSizeF& size) const;

    // A text drawn with the bars: the score above bar `index` or its label below, in `rect`.
    struct Annotation {
        qsizetype index;
        QString text;
        QRectF rect;
        QFont font;
    };
    QList<Annotation> scoreAnnotations(const QSizeF& size) const;
    QList<Annotation> labelAnnotations(const QSizeF& size) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The narrowest band that holds a bar with its score and label.
    qreal minimumBand() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Frame {
        QRectF plot;
        qreal top;
    };
    Frame frame(const QSizeF& size) const;
    // The value labels' column at the trailing edge.
    qreal axisWidth() const;
    QStringList scoreTexts() const;
    QStringList labelTexts() const;
    QList<Bar> m_bars;
};
