#pragma once

#include "ui/ControlSize.h"

#include <QFont>
#include <QProxyStyle>
#include <optional>

class QAbstractButton;

// The application's button look, set as the style of a QPushButton: a capsule filled with the
// accent gradient (filled) or tinted with an accent-gradient border (outline), sized by the
// button's control size, dimmed while pressed or disabled and shrunk a little while pressed
// (not with Reduce Motion). The pointing hand shows while the pointer is over an enabled button.
class GradientButtonStyle : public QProxyStyle {
    Q_OBJECT
public:
    // One shared style per look; they live for the process.
    static GradientButtonStyle* shared(bool filled);
    // Sets the shared style on the button, its focus policy (no focus from a click) and its
    // focus ring, around the capsule.
    static void apply(QAbstractButton* button, bool filled);
    // A symbol drawn before the button's text (a label with an icon).
    static void setSymbol(QAbstractButton* button, const QString& systemName);
    // A label font of the button's own (text and symbol at `size` points), in place of the control
    // size's semibold; the padding and the capsule stay the control size's.
    static void setLabelFont(QAbstractButton* button, qreal size, QFont::Weight weight);
    // The font the button's label draws in.
    static QFont labelFont(const QWidget* button);
    // Keeps an empty space `width` wide before the text, where a symbol would stand, for a widget
    // the owner places there (a spinner while busy); 0 gives the space back.
    static void setLeadingSlot(QAbstractButton* button, qreal width);
    // Where that space lies in the button, vertically centred on the capsule.
    static QRectF leadingSlotRect(const QAbstractButton* button);

    bool filled() const { return isFilled; }

    struct Metrics {
        qreal scale;
        qreal fontSize;
        qreal paddingH;
        qreal paddingV;
    };
    static Metrics metrics(ControlSize size);

    // Opacity and scale for the enabled state and how far the press has gone (0 up, 1 down).
    struct Look {
        qreal opacity;
        qreal scale;
    };
    static Look look(bool enabled, qreal pressed, bool reduceMotion);

    // `font` replaces the control size's label font where given.
    // `font` replaces the control size's label font where given; `leadingSlot` is the width of an
    // empty space before the text when there is no symbol.
    static QSizeF idealSize(const QString& text, const QString& systemName, ControlSize size,
                            const std::optional<QFont>& font = std::nullopt, qreal leadingSlot = 0);
    static void paint(QPainter& painter, const QRectF& bounds, const QString& text, const QString& systemName,
                      bool filled, ControlSize size, const Look& look,
                      const std::optional<QFont>& font = std::nullopt, qreal leadingSlot = 0);

    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                           const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;

private:
    explicit GradientButtonStyle(bool filled);
    bool isFilled;
};
