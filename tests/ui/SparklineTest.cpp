#include "ui/Sparkline.h"
#include "Render.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <gtest/gtest.h>

namespace {
QList<double> ramp(int n) {
    QList<double> out;
    for (int i = 0; i < n; ++i)
        out << i;
    return out;
}
} // namespace

TEST(Sparkline, pointsSpanFromTheRightEdgeByCapacity) {
    const QSizeF size(178, 34);
    struct Case {
        int count;
        qint64 capacity;
        qreal firstX;
    };
    const QList<Case> cases{
        {90, 90, 0},                    // a full history spans the width
        {10, 90, 178 - 178.0 / 89 * 9}, // a short one only the right tenth
        {1, 90, 178},                   // one value sits at the right edge
        {3, 1, 178 - 2 * 178},          // capacity 1: a whole width apart
        {3, 0, 178 - 2 * 178},          // and likewise below 1
    };
    for (const Case& c : cases) {
        const QList<QPointF> pts = Sparkline::points(ramp(c.count), c.capacity, std::nullopt, size);
        ASSERT_EQ(pts.size(), c.count);
        EXPECT_NEAR(pts.first().x(), c.firstX, 1e-9) << c.count << "/" << c.capacity;
        EXPECT_NEAR(pts.last().x(), 178, 1e-9);
    }
}

TEST(Sparkline, peakFollowsTheDataUnlessFixed) {
    EXPECT_EQ(Sparkline::peak({}, std::nullopt), 1);
    EXPECT_EQ(Sparkline::peak({0, 0, 0}, std::nullopt), 1);
    EXPECT_EQ(Sparkline::peak({0.2, 0.5}, std::nullopt), 1);
    EXPECT_EQ(Sparkline::peak({3, 40, 7}, std::nullopt), 40);
    EXPECT_EQ(Sparkline::peak({3, 400}, 100.0), 100);
}

TEST(Sparkline, valuesMapBetweenTheTopAndBottomLines) {
    const QSizeF size(100, 34); // usable height 32.5: top 0.75, bottom 33.25
    const QList<QPointF> zeros = Sparkline::points({0, 0}, 90, std::nullopt, size);
    EXPECT_NEAR(zeros[0].y(), 33.25, 1e-9);
    const QList<QPointF> clamped = Sparkline::points({120, -5, std::nan(""), 50}, 90, 100.0, size);
    EXPECT_NEAR(clamped[0].y(), 0.75, 1e-9);  // above the peak: the top line
    EXPECT_NEAR(clamped[1].y(), 33.25, 1e-9); // negative: the bottom line
    EXPECT_NEAR(clamped[2].y(), 33.25, 1e-9); // not a number: the bottom line
    EXPECT_NEAR(clamped[3].y(), 0.75 + 32.5 * 0.5, 1e-9);
    EXPECT_EQ(Sparkline::usableHeight(2), 1);
    EXPECT_EQ(Sparkline::usableHeight(0.5), 1);
}

TEST(Sparkline, gridLevelAndLabelPositions) {
    EXPECT_NEAR(Sparkline::gridY(0.5, 34), 17.0, 1e-9);
    EXPECT_NEAR(Sparkline::labelTop(0.5, 34), 18.0, 1e-9);
    EXPECT_NEAR(Sparkline::gridY(1, 34), 0.75, 1e-9);
    EXPECT_NEAR(Sparkline::gridY(0, 34), 33.25, 1e-9);
}

TEST(Sparkline, traceStepsHorizontallyThenVertically) {
    // Values 0 then 3 with peak 3 on a view 90 x 34.
    const QList<QPointF> pts = Sparkline::points({0, 3}, 2, 3.0, QSizeF(90, 34));
    ASSERT_EQ(pts.size(), 2);
    QPainterPath stepped(pts[0]);
    Sparkline::trace(stepped, pts, true);
    ASSERT_EQ(stepped.elementCount(), 3);
    EXPECT_EQ(QPointF(stepped.elementAt(1)), QPointF(90, 33.25)); // along the bottom
    EXPECT_EQ(QPointF(stepped.elementAt(2)), QPointF(90, 0.75));  // up to the top line

    QPainterPath straight(pts[0]);
    Sparkline::trace(straight, pts, false);
    EXPECT_EQ(straight.elementCount(), 2);

    // With no current point the first step runs at the point's own height (QPainterPath
    // starts an empty path at the origin).
    QPainterPath empty;
    Sparkline::trace(empty, pts, true);
    ASSERT_GE(empty.elementCount(), 2);
    EXPECT_EQ(QPointF(empty.elementAt(1)), QPointF(90, 0.75));

    QPainterPath single(pts[0]);
    Sparkline::trace(single, {pts[0]}, true);
    EXPECT_EQ(single.elementCount(), 1); // fewer than two points add nothing
}

TEST(Sparkline, singleValueDrawsNoLineAndNoArea) {
    Sparkline one({50}, Qt::red, 90, 100.0, false, {});
    const QImage image = renderWidget(one, QSize(90, 34));
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width() - 2; ++x)
            painted += qAlpha(image.pixel(x, y)) > 0;
    EXPECT_EQ(painted, 0);
}

TEST(Sparkline, lineLooksTheSameAsOneStrokeOfTheWholeHistory) {
    // Jagged histories, wide and narrow, plain and stepped, at one and two pixels a point: the
    // picture must match the fill and a single stroke through every point.
    QList<double> jagged, steps;
    for (int i = 0; i < 90; ++i) {
        jagged << std::fmod(std::abs(std::sin(i * 1.7) * 43758.5453), 100.0);
        steps << (i * 7 % 11) % 4;
    }
    struct Case {
        QList<double> values;
        double peak;
        bool stepped;
        QSize size;
        qreal dpr;
    };
    for (const Case& c :
         {Case{jagged, 100, false, {650, 34}, 1}, Case{jagged, 100, false, {89, 28}, 1},
          Case{jagged.mid(40), 100, false, {333, 34}, 2}, Case{steps, 3, true, {650, 34}, 2}}) {
        SCOPED_TRACE(c.size.width());
        const Sparkline line(c.values, Qt::red, 90, c.peak, c.stepped, {});
        auto canvas = [&] {
            QImage image(c.size * c.dpr, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(c.dpr);
            image.fill(Qt::transparent);
            return image;
        };
        QImage shown = canvas();
        {
            QPainter painter(&shown);
            line.paint(painter, QRectF(QPointF(), c.size));
        }
        QImage expected = canvas();
        {
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing);
            const QList<QPointF> pts = Sparkline::points(c.values, 90, c.peak, c.size);
            const qreal bottom = Sparkline::topInset + Sparkline::usableHeight(c.size.height());
            QPainterPath fill(QPointF(pts.first().x(), bottom));
            fill.lineTo(pts.first());
            Sparkline::trace(fill, pts, c.stepped);
            fill.lineTo(pts.last().x(), bottom);
            fill.closeSubpath();
            QLinearGradient gradient(QPointF(c.size.width() / 2.0, 0),
                                     QPointF(c.size.width() / 2.0, c.size.height()));
            QColor a = Qt::red, b = Qt::red;
            a.setAlphaF(0.22f);
            b.setAlphaF(0.02f);
            gradient.setColorAt(0, a);
            gradient.setColorAt(1, b);
            painter.fillPath(fill, gradient);
            QPainterPath stroke(pts.first());
            Sparkline::trace(stroke, pts, c.stepped);
            QPen pen(Qt::red, 1.5, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
            pen.setMiterLimit(10);
            painter.strokePath(stroke, pen);
        }
        EXPECT_EQ(shown, expected);
    }
}

TEST(Sparkline, gridLinesLookTheSameWhenRepaintedFromWhatWasDrawn) {
    // The dashed lines are kept as pixels after the first paint; laid on again they must give
    // exactly what drawing them gives inside the line's bounds, over an opaque or a translucent
    // background, at a whole offset, the first time and every time after.
    const QList<Sparkline::GridLevel> grid = {{1, QStringLiteral("100%")}, {0.5, QStringLiteral("50%")}};
    struct Case {
        QSize size;
        QImage::Format format;
        QPoint offset;
    };
    for (const Case& c : {Case{{650, 34}, QImage::Format_RGB32, {0, 0}},
                          Case{{89, 28}, QImage::Format_ARGB32_Premultiplied, {3, 5}},
                          Case{{333, 30}, QImage::Format_RGB32, {7, 2}}}) {
        SCOPED_TRACE(c.size.width());
        const Sparkline line({}, Qt::red, 90, 100.0, false, grid);
        auto canvas = [&] {
            QImage image(c.size + QSize(10, 10), c.format);
            image.fill(QColor(40, 120, 200, 180));
            return image;
        };
        QImage expected = canvas();
        {
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setClipRect(QRect(c.offset, c.size));
            painter.translate(c.offset);
            QPen dash(Theme::hairline().resolved(), 1);
            dash.setDashPattern({2.0, 3.0});
            painter.setPen(dash);
            for (const Sparkline::GridLevel& level : grid) {
                const qreal y = Sparkline::gridY(level.fraction, c.size.height());
                painter.setPen(dash);
                painter.drawLine(QPointF(0, y), QPointF(c.size.width(), y));
                painter.setFont(Theme::font(8));
                painter.setPen(Theme::tertiary().resolved());
                painter.drawText(QPointF(0, y + 1 + QFontMetricsF(Theme::font(8)).ascent()), level.label);
            }
        }
        for (int pass = 0; pass < 2; ++pass) {
            QImage shown = canvas();
            QPainter painter(&shown);
            painter.setClipRect(QRect(c.offset, c.size)); // as a widget's own paint is
            line.paint(painter, QRectF(c.offset, c.size));
            painter.end();
            EXPECT_EQ(shown, expected) << "pass " << pass;
        }
    }
}
