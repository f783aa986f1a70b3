/*
 * Checks the button style, click cursor, glyph tile and link button at two levels: pure functions
 * that return metrics, looks or geometry are compared with tables of numbers, and rendered widgets
 * are sampled pixel by pixel for alpha and colour. The pixel tests depend on a transparent
 * background, so that alpha tells where a widget has drawn. The reduce-motion preference is state
 * shared by the whole process, and the test that overrides it also puts it back.
 */
#include "Render.h"
#include "platform/AccessibilityPrefs.h"
#include "ui/ClickCursor.h"
#include "ui/GlyphTile.h"
#include "ui/GradientButtonStyle.h"
#include "ui/LinkButton.h"
#include "ui/Theme.h"

#include <QPushButton>
#include <algorithm>
#include <gtest/gtest.h>
#include <utility>

TEST(GradientButtonStyle, metricsPerControlSize) {
    struct Case {
        ControlSize size;
        qreal font, padH, padV;
    };
    // The regular values are the base: mini and small are 0.82 of it (13 * 0.82 = 10.66) and large
    // is 1.15 (16 * 1.15 = 18.4). extraLarge does not grow further but uses the regular values.
    const QList<Case> cases{
        {ControlSize::mini, 10.66, 13.12, 5.74}, {ControlSize::small, 10.66, 13.12, 5.74},
        {ControlSize::regular, 13, 16, 7},       {ControlSize::large, 14.95, 18.4, 8.05},
        {ControlSize::extraLarge, 13, 16, 7},
    };
    for (const Case& c : cases) {
        const auto m = GradientButtonStyle::metrics(c.size);
        EXPECT_NEAR(m.fontSize, c.font, 1e-9) << int(c.size);
        EXPECT_NEAR(m.paddingH, c.padH, 1e-9) << int(c.size);
        EXPECT_NEAR(m.paddingV, c.padV, 1e-9) << int(c.size);
    }
}

TEST(GradientButtonStyle, opacityAndScaleByState) {
    struct Case {
        bool enabled;
        qreal pressed;
        bool reduceMotion;
        qreal opacity, scale;
    };
    // Pressing dims to 0.85 and shrinks to 0.97; reduce motion drops the shrinking but keeps the
    // dimming. Disabled wins over pressed: the last case is 0.5 and full size, not 0.5 * 0.85.
    const QList<Case> cases{
        {true, 0, false, 1, 1},    {true, 1, false, 0.85, 0.97}, {true, 1, true, 0.85, 1},
        {false, 0, false, 0.5, 1}, {false, 1, false, 0.5, 1},
    };
    for (const Case& c : cases) {
        const auto look = GradientButtonStyle::look(c.enabled, c.pressed, c.reduceMotion);
        EXPECT_NEAR(look.opacity, c.opacity, 1e-9);
        EXPECT_NEAR(look.scale, c.scale, 1e-9);
    }
}

TEST(GradientButtonStyle, buttonSizesFromTheControlSize) {
    QPushButton small(QStringLiteral("Run"));
    QPushButton regular(QStringLiteral("Run"));
    GradientButtonStyle::apply(&small, true);
    GradientButtonStyle::apply(&regular, true);
    // The size is set after the style was applied, so the hint has to follow a later change as
    // well.
    setControlSize(&small, ControlSize::small);
    const QSizeF ideal = GradientButtonStyle::idealSize(QStringLiteral("Run"), QString(), ControlSize::small);
    // The ideal size is fractional; rounding up keeps the text and padding from losing part of a
    // pixel.
    EXPECT_EQ(small.sizeHint(), QSize(qCeil(ideal.width()), qCeil(ideal.height())));
    EXPECT_LT(small.sizeHint().width(), regular.sizeHint().width());
    // The size is inherited from an ancestor like an environment value.
    QWidget panel;
    // The child below never gets a size of its own, so a hint wider than the regular button's can
    // only come from the panel.
    setControlSize(&panel, ControlSize::large);
    auto* child = new QPushButton(QStringLiteral("Run"), &panel);
    GradientButtonStyle::apply(child, false);
    EXPECT_GT(child->sizeHint().width(), regular.sizeHint().width());
}

TEST(GradientButtonStyle, disabledFilledButtonDrawsAtHalfOpacity) {
    QPushButton enabled(QStringLiteral("Apply"));
    QPushButton disabled(QStringLiteral("Apply"));
    for (QPushButton* b : {&enabled, &disabled})
        GradientButtonStyle::apply(b, true);
    disabled.setEnabled(false);
    const QImage on = renderWidget(enabled);
    const QImage off = renderWidget(disabled);
    // Just inside the left end of the capsule, clear of the text.
    const QPoint sample(on.height() / 2, on.height() / 2);
    EXPECT_EQ(qAlpha(on.pixel(sample)), 255);
    // Half of 255 is 127.5, so either neighbouring integer is right, and the tolerance leaves room
    // for rounding while blending.
    EXPECT_NEAR(qAlpha(off.pixel(sample)), 128, 2);
}

TEST(GradientButtonStyle, pressedButtonShrinksUnlessReduceMotion) {
    auto edgeAlpha = [](bool reduceMotion) {
        // The preference has to be in place before the button is pressed and painted, because both
        // the end state and the scale depend on it.
        AccessibilityPrefs::setReduceMotion(reduceMotion);
        QPushButton button(QStringLiteral("A wide button label"));
        GradientButtonStyle::apply(&button, true);
        button.setDown(true);
        // Rendered before it is shown, the press takes its end state at once.
        button.ensurePolished();
        button.resize(button.sizeHint());
        QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // DrawChildren without DrawWindowBackground keeps the window's background out of the
        // image, so pixels the capsule doesn't cover stay transparent.
        button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // Clearing the override lets later tests in the same process see the normal preference
        // again.
        AccessibilityPrefs::setReduceMotion(std::nullopt);
        // At the capsule's left end: a 0.97 scale pulls it in by 1.5 % of the width.
        return qAlpha(image.pixel(1, image.height() / 2));
    };
    const int kept = edgeAlpha(true);
    const int shrunk = edgeAlpha(false);
    // 0.85 * 255 is 216.75. With reduce motion the capsule still reaches pixel 1; without it, a
    // button 200 pixels wide would start 3 pixels in and leave that pixel empty.
    EXPECT_NEAR(kept, 0.85 * 255, 3); // covered, dimmed to 0.85
    EXPECT_EQ(shrunk, 0);
}

TEST(ClickCursor, handShowsExactlyWhileTheControlIsEnabled) {
    QPushButton button(QStringLiteral("Run"));
    GradientButtonStyle::apply(&button, true);
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
    // Clicking Run disables it while the pointer is still over it: the hand goes at once.
    button.setEnabled(false);
    EXPECT_EQ(button.cursor().shape(), Qt::ArrowCursor);
    button.setEnabled(true);
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
    // A disabled ancestor disables the view too.
    QWidget row;
    auto* inner = new QWidget(&row);
    // A plain widget is used here, so the cursor handling is shown to work without the button
    // style.
    clickCursor(inner);
    EXPECT_EQ(inner->cursor().shape(), Qt::PointingHandCursor);
    row.setEnabled(false);
    // The widget must give up its own cursor, not just set an arrow: without WA_SetCursor it takes
    // the cursor of its parent, which here is the default arrow.
    EXPECT_FALSE(inner->testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(inner->cursor().shape(), Qt::ArrowCursor);
}

TEST(GlyphTile, geometryScalesWithTheEdge) {
    // For an edge of 42 the symbol is 0.44 of it (18.48), the highlight radius 0.9 (37.8), and the
    // highlight centre lies at 0.24 and 0.22 (10.08 and 9.24).
    const GlyphTile::Geometry g = GlyphTile::geometry(42);
    EXPECT_NEAR(g.symbolSize, 18.48, 1e-9);
    EXPECT_NEAR(g.highlightRadius, 37.8, 1e-9);
    EXPECT_NEAR(g.highlightCenter.x(), 10.08, 1e-9);
    EXPECT_NEAR(g.highlightCenter.y(), 9.24, 1e-9);
    EXPECT_EQ(g.cornerRadius, 10);
}

TEST(GlyphTile, highlightIsNotClippedToTheRoundedCorners) {
    // With this edge the highlight is centred near (10, 9) with a radius of 37.8. The top-left
    // corner is about 14 away and so inside it; the bottom-right pixel is about 45 away and so
    // beyond it.
    GlyphTile tile(QStringLiteral("bolt"), 42);
    const QImage image = renderWidget(tile);
    // The top-left corner pixel lies outside the rounded shape, yet the highlight covers it.
    EXPECT_GT(qAlpha(image.pixel(0, 0)), 0);
    // The bottom-right corner is far from the highlight's centre and outside the shape.
    EXPECT_EQ(qAlpha(image.pixel(41, 41)), 0);
}

TEST(LinkButton, quietOneDrawsItsColourCentredWithAPixelOfRoomOnEitherSide) {
    LinkButton link(QStringLiteral("Skip"));
    LinkButton quiet(QStringLiteral("Skip"), Theme::secondary());
    EXPECT_EQ(quiet.sizeHint(), link.sizeHint() + QSize(2, 0));
    // Where the ink starts, and whether any of it is the accent's orange.
    auto ink = [](LinkButton& button) {
        const QImage image = renderWidget(button);
        // Starting at the full width means that a button without ink returns the width itself and
        // no orange.
        int left = image.width();
        bool orange = false;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                // Faint pixels at the antialiased glyph edges are skipped, so they count neither
                // as the start of the ink nor as colour.
                if (qAlpha(p) < 128) continue;
                left = std::min(left, x);
                // Orange has much more red than blue, while in a grey the two are about equal; the
                // gap of 60 separates them.
                orange = orange || qRed(p) - qBlue(p) > 60;
            }
        return std::pair(left, orange);
    };
    const auto [linkLeft, linkOrange] = ink(link);
    const auto [quietLeft, quietOrange] = ink(quiet);
    EXPECT_TRUE(linkOrange);
    EXPECT_FALSE(quietOrange);
    // The hint is two pixels wider in total, so centred text starts at least one pixel further
    // right.
    EXPECT_GE(quietLeft, linkLeft + 1);
}
