#include "ui/Theme.h"
#include "Render.h"
#include "ui/Card.h"
#include "ui/Pill.h"
#include "ui/SoftShadow.h"
#include "ui/UiAccessibility.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <gtest/gtest.h>

namespace {

// A parent that fills itself white, for the cards' shadows to fall on.
void paintWhite(QWidget& parent) {
    parent.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::white);
    parent.setPalette(palette);
}

} // namespace

TEST(Theme, dynamicColoursResolveDarkOnlyForTheDarkAppearance) {
    const DynamicColor color = DynamicColor::dynamic(Qt::white, Qt::black);
    EXPECT_EQ(color.resolve(Appearance::Mode::light), QColor(Qt::white));
    EXPECT_EQ(color.resolve(Appearance::Mode::dark), QColor(Qt::black));
    EXPECT_EQ(color.resolve(Appearance::Mode::other), QColor(Qt::white));
    {
        PinnedAppearance pin(Appearance::Mode::other);
        EXPECT_EQ(Theme::canvas().resolved(), QColor(245, 245, 247));
        EXPECT_EQ(Theme::surface().resolved(), QColor(Qt::white));
    }
    {
        PinnedAppearance pin(Appearance::Mode::dark);
        EXPECT_EQ(Theme::canvas().resolved(), QColor(29, 29, 31));
    }
}

TEST(Theme, appearanceFollowsThePaletteUnlessPinned) {
    EXPECT_EQ(Appearance::fromPalette(Theme::palette(Appearance::Mode::dark)), Appearance::Mode::dark);
    EXPECT_EQ(Appearance::fromPalette(Theme::palette(Appearance::Mode::light)), Appearance::Mode::light);
    const QPalette before = qApp->palette();
    qApp->setPalette(Theme::palette(Appearance::Mode::dark));
    EXPECT_TRUE(Appearance::isDark());
    {
        PinnedAppearance pin(Appearance::Mode::light);
        EXPECT_FALSE(Appearance::isDark());
    }
    // Components resolve their colours when they paint, so a palette switch reaches them.
    Card card(13);
    EXPECT_EQ(renderWidget(card, QSize(60, 60)).pixel(30, 30), QColor(44, 44, 46).rgb());
    qApp->setPalette(before);
    EXPECT_FALSE(Appearance::isDark());
    EXPECT_EQ(renderWidget(card, QSize(60, 60)).pixel(30, 30), QColor(Qt::white).rgb());
}

TEST(Theme, fontsKeepFractionalSizesInLogicalPixels) {
    for (qreal size : {10.66, 13.0, 14.95})
        EXPECT_NEAR(Theme::fontSize(Theme::font(size)), size, 1e-9);
    // A 26-point title is drawn about twice as tall as a 13-point one.
    const qreal ratio = QFontMetricsF(Theme::font(26)).height() / QFontMetricsF(Theme::font(13)).height();
    EXPECT_NEAR(ratio, 2.0, 0.15);
}

TEST(Theme, accentGradientRunsTopToBottomThroughTheMiddle) {
    const QLinearGradient g = Theme::accentGradient(QRectF(10, 20, 100, 40));
    EXPECT_EQ(g.start(), QPointF(60, 20));
    EXPECT_EQ(g.finalStop(), QPointF(60, 60));
    ASSERT_EQ(g.stops().size(), 2);
    EXPECT_EQ(g.stops().first().second, QColor(245, 73, 0));
    EXPECT_EQ(g.stops().last().second, QColor(231, 0, 14));
}

// The card's fill and its 1-point border, sampled in both appearances.
TEST(Card, paintsSurfaceAndHairlineBorderPerAppearance) {
    struct Case {
        Appearance::Mode mode;
        QColor surface;
        QColor hairline;
    };
    const QList<Case> cases{
        {Appearance::Mode::light, QColor(255, 255, 255), QColor(0, 0, 0, 20)},
        {Appearance::Mode::dark, QColor(44, 44, 46), QColor(255, 255, 255, 26)},
    };
    for (const Case& c : cases) {
        PinnedAppearance pin(c.mode);
        Card card(13);
        const QImage image = renderWidget(card, QSize(120, 80));
        EXPECT_EQ(image.pixel(60, 40), c.surface.rgb());
        // Midway along the top edge, the border is the hairline over the surface.
        QImage expected(1, 1, QImage::Format_ARGB32_Premultiplied);
        expected.fill(c.surface);
        {
            QPainter p(&expected);
            p.fillRect(0, 0, 1, 1, c.hairline);
        }
        EXPECT_LE(colourDistance(image.pixel(60, 0), expected.pixel(0, 0)), 2);
        EXPECT_NE(image.pixel(60, 0), image.pixel(60, 40));
    }
}

TEST(Card, shadowFallsOnTheParentAroundTheCard) {
    QWidget parent;
    paintWhite(parent);
    auto* card = new Card(13, &parent);
    card->setGeometry(20, 20, 120, 60);
    const QImage image = renderWidget(parent, QSize(160, 110));
    // Below the card (the shadow drops 2 down) it darkens; far away it does not.
    EXPECT_LT(qRed(image.pixel(80, 83)), 255);
    EXPECT_EQ(image.pixel(80, 105), QColor(Qt::white).rgb());
    EXPECT_EQ(image.pixel(80, 50), QColor(Qt::white).rgb()); // the light surface itself
}

TEST(Card, flatCardCastsNoShadowHasSmallerCornersAndPadsEachAxisOnItsOwn) {
    QWidget parent;
    paintWhite(parent);
    auto* card = new Card(8, 13, Card::Look::flat, &parent);
    card->setGeometry(20, 20, 120, 60);
    EXPECT_EQ(card->contentsMargins(), QMargins(13, 8, 13, 8));
    const QImage image = renderWidget(parent, QSize(160, 110));
    EXPECT_EQ(image.pixel(80, 83), QColor(Qt::white).rgb()); // where a raised card's shadow falls
    EXPECT_NE(image.pixel(80, 20), QColor(Qt::white).rgb()); // its hairline

    // Along the diagonal from the corner, the first solid pixel of the card comes sooner.
    auto firstSolid = [](Card& shown) {
        const QImage alone = renderWidget(shown, QSize(120, 60));
        int at = 0;
        while (at < 20 && qAlpha(alone.pixel(at, at)) < 128)
            ++at;
        return at;
    };
    Card flat(8, 13, Card::Look::flat);
    Card raised(13);
    EXPECT_LT(firstSolid(flat), firstSolid(raised));
}

TEST(SoftShadow, edgesAreAsDenseForSquareAsForRoundCorners) {
    // Just outside the middle of an edge a blurred shape is about half as dense as inside,
    // whatever its corners; far away it is clear.
    for (const qreal radius : {0.0, 8.0, 40.0}) {
        SCOPED_TRACE(radius);
        QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paintSoftShadow(painter, QRectF(80, 60, 240, 180), radius, 24, 0, 1.0);
        painter.end();
        for (const QPoint at : {QPoint(200, 241), QPoint(79, 150), QPoint(321, 150), QPoint(200, 59)}) {
            EXPECT_GT(qAlpha(image.pixel(at)), 90) << at.x() << "," << at.y();
            EXPECT_LT(qAlpha(image.pixel(at)), 170) << at.x() << "," << at.y();
        }
        EXPECT_GT(qAlpha(image.pixel(200, 150)), 250);
        EXPECT_EQ(qAlpha(image.pixel(200, 295)), 0);
    }
}

TEST(Pill, prominentIsAccentFilledAndOthersAreTinted) {
    Pill prominent(QStringLiteral("Applied"), true);
    Pill plain(QStringLiteral("Applied"), false);
    const QImage a = renderWidget(prominent);
    const QImage b = renderWidget(plain);
    // Inside the capsule, left of the text.
    const QPoint inside(4, a.height() / 2);
    EXPECT_EQ(a.pixel(inside), Theme::accent().rgb());
    EXPECT_LT(qAlpha(b.pixel(inside)), 60); // the secondary colour at 12 %
    EXPECT_GT(qAlpha(b.pixel(inside)), 0);
}

TEST(Pill, symbolWidensThePillAndPaddingFrames8By3) {
    const QSizeF text = Pill::idealSize(QStringLiteral("Hardened"), QString());
    const QSizeF symbol = Pill::idealSize(QStringLiteral("Hardened"), QStringLiteral("checkerboard.shield"));
    const QFontMetricsF fm(Theme::font(11, QFont::DemiBold));
    EXPECT_NEAR(text.width(), fm.horizontalAdvance(QStringLiteral("Hardened")) + 16, 1e-6);
    EXPECT_NEAR(text.height(), fm.height() + 6, 1e-6);
    EXPECT_GT(symbol.width(), text.width() + 5);
}

TEST(Card, partialRepaintsMatchTheFullPaint) {
    QWidget parent;
    paintWhite(parent);
    auto* left = new Card(13, &parent);
    left->setGeometry(20, 20, 120, 60);
    auto* right = new Card(13, &parent);
    right->setGeometry(160, 20, 120, 60);
    struct Case {
        const char* name;
        QRegion region;
        qreal rightOpacity;
    };
    const QRegion insideBoth = QRegion(50, 40, 40, 20) + QRegion(190, 40, 40, 20);
    const Case cases[] = {
        {"inside both cards", insideBoth, 1.0},
        {"one inside, one across the other's edge", QRegion(50, 40, 40, 20) + QRegion(150, 40, 40, 50), 1.0},
        {"inside both, one card faded", insideBoth, 0.55},
        {"across the gap between them", QRegion(100, 30, 100, 30), 1.0},
        {"in one's shadow below it, inside the other", QRegion(40, 81, 80, 8) + QRegion(190, 40, 40, 20),
         1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Theme::setOpacity(right, c.rightOpacity);
        const QImage expected = renderWidget(parent, QSize(300, 110));
        // Whatever lay there before, the repaint of the region alone must give the same.
        QImage image = expected;
        {
            QPainter painter(&image);
            for (const QRect& r : c.region)
                painter.fillRect(r, Qt::red);
        }
        parent.render(&image, c.region.boundingRect().topLeft(), c.region, QWidget::DrawChildren);
        EXPECT_EQ(image, expected);
        Theme::setOpacity(right, 1.0);
    }
}

TEST(Card, onlyItsOwnFadeRepaintsItsParentAroundIt) {
    // What assistive technology reads is kept in properties too: a tile whose value changes
    // every second must not repaint its shadow on the parent each time. A fade must.
    class Counting : public QWidget {
    public:
        int paints = 0;

    protected:
        void paintEvent(QPaintEvent*) override { ++paints; }
    };
    Counting parent;
    parent.resize(200, 120);
    auto* card = new Card(13, &parent);
    card->setGeometry(20, 20, 120, 60);
    parent.show();
    QCoreApplication::processEvents();
    parent.paints = 0;
    UiAccessibility::describe(card, QAccessible::StaticText, QStringLiteral("Download"),
                              QStringLiteral("12 KB/s"));
    card->setProperty("zenlarSomethingElse", 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(parent.paints, 0);
    Theme::setOpacity(card, 0.55);
    QCoreApplication::processEvents();
    EXPECT_GT(parent.paints, 0);
}

// Under an opaque card the shadow's middle is left out; what shows must be what the whole
// shadow and then the card give.
TEST(Card, shadowUnderAnOpaqueCardLooksTheSameAsTheWholeShadow) {
    struct Case {
        QRect card;
        Appearance::Mode mode;
    };
    const Case cases[] = {
        {{20, 20, 692, 333}, Appearance::Mode::light}, {{20, 20, 692, 333}, Appearance::Mode::dark},
        {{15, 30, 60, 40}, Appearance::Mode::light},   {{25, 12, 90, 300}, Appearance::Mode::dark},
        {{30, 30, 22, 18}, Appearance::Mode::light}, // too small to have a middle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card.width());
        PinnedAppearance pin(c.mode);
        QWidget parent;
        paintWhite(parent);
        auto* card = new Card(13, &parent);
        card->setGeometry(c.card);
        const QSize size(c.card.right() + 30, c.card.bottom() + 30);
        const QImage shown = renderWidget(parent, size);
        QImage expected(size, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::white);
        {
            QPainter painter(&expected);
            Card::paint(painter, QRectF(c.card));
        }
        EXPECT_EQ(shown, expected);
    }
    // At two pixels a point, straight through the shadow painter; the last covers only part of
    // the middle, which must then be painted whole.
    for (const QRectF shape :
         {QRectF(16, 16, 336, 160), QRectF(16.5, 20, 90, 300), QRectF(16, 16, 336, 61)}) {
        SCOPED_TRACE(shape.width());
        const auto canvas = [] {
            QImage image(QSize(400, 360) * 2, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(2);
            image.fill(QColor(40, 120, 200));
            return image;
        };
        const QRect inner = shape.height() > 100 ? shape.toRect().adjusted(14, 1, -14, -1)
                                                 : shape.toRect().adjusted(14, 1, -14, -40);
        QImage whole = canvas(), rim = canvas();
        {
            QPainter painter(&whole);
            paintSoftShadow(painter, shape, 13, 8, 2, 0.3);
            painter.fillRect(inner, Qt::white);
        }
        {
            QPainter painter(&rim);
            paintSoftShadow(painter, shape, 13, 8, 2, 0.3, Qt::black, QRegion(inner));
            painter.fillRect(inner, Qt::white);
        }
        EXPECT_EQ(rim, whole);
    }
}

TEST(Card, surfaceLooksTheSameAsOneFillAndOneStrokeOfItsBorder) {
    // Wide, tall, small and off-pixel cards, faded or not, at one and two pixels a point, over a
    // background that shows every blending difference: the border must match a single stroke.
    struct Case {
        QRectF rect;
        qreal opacity;
        qreal dpr;
    };
    const Case cases[] = {
        {{0, 0, 692, 333}, 1.0, 1},          {{0, 0, 336, 60}, 0.55, 1},  {{4, 3, 60, 40}, 1.0, 1},
        {{10.3, 5.6, 400.4, 120.2}, 0.7, 1}, {{0, 0, 336, 160}, 0.55, 2}, {{2.5, 1.5, 90, 300}, 1.0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rect.width());
        const QSize size(qCeil(c.rect.right()) + 4, qCeil(c.rect.bottom()) + 4);
        auto canvas = [&] {
            QImage image(size * c.dpr, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(c.dpr);
            image.fill(QColor(40, 120, 200, 180));
            return image;
        };
        QImage shown = canvas();
        {
            QPainter painter(&shown);
            Card::paintSurface(painter, c.rect, c.opacity);
        }
        QImage expected = canvas();
        {
            QPainter painter(&expected);
            painter.setOpacity(c.opacity);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath shape;
            shape.addRoundedRect(c.rect, Card::cornerRadius, Card::cornerRadius);
            painter.fillPath(shape, Theme::surface().resolved());
            QPainterPath border;
            border.addRoundedRect(c.rect.adjusted(0.5, 0.5, -0.5, -0.5), Card::cornerRadius - 0.5,
                                  Card::cornerRadius - 0.5);
            painter.strokePath(border, QPen(Theme::hairline().resolved(), 1));
        }
        EXPECT_EQ(shown, expected);
    }
}
