#pragma once

#include "ui/DynamicColor.h"

#include <QFont>
#include <QLinearGradient>
#include <QPalette>
#include <QRectF>

class QEvent;
class QPainter;
class QWidget;

// The application's palette and the drawing helpers every component shares. Lengths are
// logical pixels (one design point each), fractional where the design says so.
class Theme {
public:
    Theme() = delete;

    // The padding scale: a panel page's on every side, and a card's around content, around a
    // status or message, and around a list of rows. Stack spacings are no scale: each view keeps
    // the numbers its own layout gives.
    static constexpr int pagePadding = 34;
    static constexpr int contentPadding = 21;
    static constexpr int statusPadding = 13;
    static constexpr int listPadding = 8;

    static QColor accent();     // sRGB (245, 73, 0): prominent pills, highlights, gradient start
    static QColor accentDeep(); // sRGB (231, 0, 14): gradient end
    static QColor gpuAccent();  // sRGB (51, 165, 187)
    static QColor memAccent();  // sRGB (99, 102, 241)
    // accent at the middle of the top edge of `rect` to accentDeep at the middle of its bottom edge.
    static QLinearGradient accentGradient(const QRectF& rect);

    static const DynamicColor& canvas();   // window, sidebar and onboarding backgrounds
    static const DynamicColor& surface();  // cards, toasts
    static const DynamicColor& hairline(); // 1-point borders, chart grid lines
    static const DynamicColor& icon();     // sidebar row icons: the secondary colour

    // The hierarchical foreground styles of text and symbols.
    static const DynamicColor& primary();
    static const DynamicColor& secondary();
    static const DynamicColor& tertiary();

    // Resolves the family that font() names for the application font, which loads a font of its
    // own: safe on any thread once the application exists, so the start-up runs it on another.
    static void resolveFontFamily();
    // The system font at `size` points (logical pixels, kept fractional).
    static QFont font(qreal size, QFont::Weight weight = QFont::Normal);
    // A fixed-pitch face at `size` points and `weight`, for texts the design sets monospaced.
    static QFont monospacedFont(qreal size, QFont::Weight weight = QFont::Normal);
    // The size in logical pixels a font made by font() draws at.
    static qreal fontSize(const QFont& font);

    // Symbol images: the named symbol drawn as a glyph `size` points high, centred in `rect`.
    static QFont symbolFont(qreal size);
    static QSizeF symbolSize(const QString& symbolName, qreal size);
    static void drawSymbol(QPainter& painter, const QRectF& rect, const QString& symbolName, qreal size,
                           const QBrush& brush);

    // A palette for plain Qt widgets (dialogs, lists) that matches the appearance.
    static QPalette palette(Appearance::Mode mode);

    // Fading: the opacity set on a widget multiplies into everything drawn by it and its
    // descendants (a row at 0.55 dims its cards, labels and controls alike).
    static void setOpacity(QWidget* widget, qreal opacity);
    static qreal opacity(const QWidget* widget);
    // Whether an event tells a widget that its own opacity was set.
    static bool isOpacityChange(const QEvent* event);
};
