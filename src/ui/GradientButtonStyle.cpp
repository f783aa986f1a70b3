/*
 * Draws push buttons as capsules through two shared style objects, one filled and one outlined.
 * What differs from button to button (symbol, label font, leading slot) sits in dynamic properties
 * on the button, which the sizing, drawing and focus ring code read back. idealSize() gives the
 * capsule's height to both drawControl() and the ring, and paint() draws from plain values without
 * needing a widget. polish() sees to it that a button has a PressAnimator, which drawControl()
 * asks at each repaint how far the press has gone.
 */
#include "ui/GradientButtonStyle.h"

#include "platform/AccessibilityPrefs.h"
#include "ui/ClickCursor.h"
#include "ui/FocusRing.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QVariantAnimation>
#include <QtMath>

namespace {
// Per-button state must live on the button under these names, because one style object serves many
// buttons.
const char* const symbolProperty = "zenlarButtonSymbol";
const char* const fontProperty = "zenlarButtonFont";
const char* const slotProperty = "zenlarButtonSlot";
// The gap between symbol or slot and text; it counts towards the width only when both stand there.
constexpr qreal symbolSpacing = 5;

// Follows the pressed state of one button: 0 up, 1 down, eased out over 0.12 s.
class PressAnimator : public QVariantAnimation {
public:
    // The button is the parent, so the animator is deleted with it and the plain `widget` pointer
    // stays valid for as long as the animation can run.
    explicit PressAnimator(QWidget* button) : QVariantAnimation(button), widget(button) {
        setObjectName(QStringLiteral("zenlarPress"));
        setDuration(120);
        setEasingCurve(QEasingCurve::OutCubic);
        connect(this, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            amount = v.toReal();
            widget->update();
        });
    }

    // Called while painting. A call with an unchanged goal only reads the current amount; without
    // that check, each repaint the animation asks for would start it again from the beginning.
    qreal follow(bool down) {
        const qreal goal = down ? 1.0 : 0.0;
        if (goal == target) return amount;
        target = goal;
        stop();
        // With reduced motion, or while nobody can see the button, the amount jumps to its goal
        // and no animation runs.
        if (AccessibilityPrefs::reduceMotion() || !widget->isVisible()) {
            amount = goal;
            return amount;
        }
        // Starting from the amount reached keeps a quick release smooth: let go at 0.6, the button
        // eases from 0.6 back to 0 instead of jumping to 1 first.
        setStartValue(amount);
        setEndValue(goal);
        start();
        return amount;
    }

private:
    QWidget* widget;
    qreal amount = 0;
    qreal target = 0;
};

// Text is measured and drawn without its shortcut markers: "&Save" becomes "Save", "Cut && Paste"
// becomes "Cut & Paste", and a single "&" at the very end is dropped.
QString withoutMnemonics(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        else if (text[i] == u'&')
            continue;
        out += text[i];
    }
    return out;
}

QFont sizeFont(ControlSize size) {
    return Theme::font(GradientButtonStyle::metrics(size).fontSize, QFont::DemiBold);
}

// Empty when there is no widget or no font was set on it; callers then fall back to the control
// size's font with value_or().
std::optional<QFont> ownFont(const QWidget* widget) {
    if (!widget) return std::nullopt;
    const QVariant value = widget->property(fontProperty);
    if (!value.isValid()) return std::nullopt;
    return value.value<QFont>();
}

// A button that never had a slot has no such property, and the invalid variant reads as 0.
qreal slotWidth(const QWidget* widget) {
    return widget ? widget->property(slotProperty).toReal() : 0;
}

// The capsule keeps its ideal height, centred, when the layout makes the button taller.
QRectF capsuleIn(const QRectF& rect, qreal idealHeight) {
    QRectF bounds(rect);
    if (bounds.height() > idealHeight) {
        // With a rect 40 high and an ideal of 30, the capsule keeps 5 free above and below. A rect
        // lower than the ideal is used as it is.
        bounds.setHeight(idealHeight);
        bounds.moveCenter(rect.center());
    }
    return bounds;
}

// The width of what stands before the text: the symbol, else the leading slot.
qreal leadWidth(const QString& systemName, qreal glyphSize, qreal leadingSlot) {
    if (!systemName.isEmpty()) return Theme::symbolSize(systemName, glyphSize).width();
    return leadingSlot > 0 ? leadingSlot : 0;
}
} // namespace

GradientButtonStyle::GradientButtonStyle(bool filled) : QProxyStyle(), isFilled(filled) {
    // A widget does not own the style set on it, so the application object takes the ownership; it
    // has to exist before the first call of shared().
    setParent(QCoreApplication::instance());
}

GradientButtonStyle* GradientButtonStyle::shared(bool filled) {
    static GradientButtonStyle* filledStyle = new GradientButtonStyle(true);
    static GradientButtonStyle* outlineStyle = new GradientButtonStyle(false);
    return filled ? filledStyle : outlineStyle;
}

void GradientButtonStyle::apply(QAbstractButton* button, bool filled) {
    GradientButtonStyle* style = shared(filled);
    button->setStyle(style);
    // Qt reads the style's focus policy when the button is made, before it has this style.
    button->setFocusPolicy(
        Qt::FocusPolicy(style->styleHint(SH_Button_FocusPolicy, nullptr, button, nullptr)));
    clickCursor(button);
    // The outline is worked out from the button's current text, symbol, font and slot whenever it
    // is asked for, with the same height rule as drawControl(), so the ring fits the drawn
    // capsule. The lambda captures nothing that could go stale.
    FocusRing::setShape(button, [](const QWidget& widget) {
        const auto& b = static_cast<const QAbstractButton&>(widget);
        const qreal ideal = idealSize(b.text(), b.property(symbolProperty).toString(), controlSize(&b),
                                      ownFont(&b), slotWidth(&b))
                                .height();
        return FocusRing::capsule(capsuleIn(QRectF(b.rect()), ideal));
    });
    FocusRing::setAccentFilled(button, filled);
}

// An empty name takes the symbol away. Setting a dynamic property neither lays out nor repaints
// the button, so both are asked for here.
void GradientButtonStyle::setSymbol(QAbstractButton* button, const QString& systemName) {
    button->setProperty(symbolProperty, systemName);
    button->updateGeometry();
    button->update();
}

void GradientButtonStyle::setLabelFont(QAbstractButton* button, qreal size, QFont::Weight weight) {
    button->setProperty(fontProperty, Theme::font(size, weight));
    button->updateGeometry();
    button->update();
}

QFont GradientButtonStyle::labelFont(const QWidget* button) {
    return ownFont(button).value_or(sizeFont(controlSize(button)));
}

void GradientButtonStyle::setLeadingSlot(QAbstractButton* button, qreal width) {
    // qFuzzyCompare compares relative to the size of its arguments and does not work against 0,
    // hence the 1 added to both sides. Setting the same width again costs no new layout.
    if (qFuzzyCompare(1 + slotWidth(button), 1 + width)) return;
    button->setProperty(slotProperty, width);
    button->updateGeometry();
    button->update();
}

// Repeats the centring of paint() and must change together with it; it counts on the button having
// no symbol. With a slot of 16, a text 60 wide and a button 120 wide, the content is 81 wide and
// the slot starts at 60 - 40.5 = 19.5.
QRectF GradientButtonStyle::leadingSlotRect(const QAbstractButton* button) {
    const qreal slot = slotWidth(button);
    const QFont font = labelFont(button);
    const QString shown = withoutMnemonics(button->text());
    const qreal textWidth = QFontMetricsF(font).horizontalAdvance(shown);
    const qreal content = slot + (shown.isEmpty() ? 0 : symbolSpacing) + textWidth;
    const QRectF bounds(button->rect());
    const qreal height = std::min(bounds.height(), slot);
    return QRectF(bounds.center().x() - content / 2, bounds.center().y() - height / 2, slot, height);
}

// Font and padding share one scale: large gives a font size of 14.95 with paddings of 18.4 and
// 8.05. Sizes other than mini, small and large keep the scale 1.
GradientButtonStyle::Metrics GradientButtonStyle::metrics(ControlSize size) {
    qreal s = 1.0;
    if (size == ControlSize::mini || size == ControlSize::small)
        s = 0.82;
    else if (size == ControlSize::large)
        s = 1.15;
    return Metrics{s, 13 * s, 16 * s, 7 * s};
}

// Fully pressed gives opacity 0.85 and scale 0.97; halfway, 0.925 and 0.985. A disabled button
// ignores the press, and reduced motion drops the shrinking but keeps the dimming.
GradientButtonStyle::Look GradientButtonStyle::look(bool enabled, qreal pressed, bool reduceMotion) {
    if (!enabled) return Look{0.5, 1.0};
    return Look{1.0 - 0.15 * pressed, reduceMotion ? 1.0 : 1.0 - 0.03 * pressed};
}

// At scale 1, a text 60 wide with a symbol 14 wide needs 60 + 14 + 5 + 2 * 16 = 111. A symbol
// takes precedence over the leading slot, as in paint().
QSizeF GradientButtonStyle::idealSize(const QString& text, const QString& systemName, ControlSize size,
                                      const std::optional<QFont>& font, qreal leadingSlot) {
    const Metrics m = metrics(size);
    const QFont label = font.value_or(sizeFont(size));
    const QFontMetricsF fm(label);
    const QString shown = withoutMnemonics(text);
    qreal width = fm.horizontalAdvance(shown);
    qreal height = fm.height();
    if (!systemName.isEmpty()) {
        const QSizeF glyph = Theme::symbolSize(systemName, Theme::fontSize(label));
        width += glyph.width() + (shown.isEmpty() ? 0 : symbolSpacing);
        // Only 0.85 of the glyph's height counts, so a symbol raises the capsule less than its
        // full height would: a glyph 20 high beside a font 16 high gives 17, plus the padding. A
        // slot counts in full.
        height = qMax(height, glyph.height() * 0.85);
    } else if (leadingSlot > 0) {
        width += leadingSlot + (shown.isEmpty() ? 0 : symbolSpacing);
        height = qMax(height, leadingSlot);
    }
    return QSizeF(width + 2 * m.paddingH, height + 2 * m.paddingV);
}

void GradientButtonStyle::paint(QPainter& painter, const QRectF& bounds, const QString& text,
                                const QString& systemName, bool filled, ControlSize size, const Look& look,
                                const std::optional<QFont>& labelFont, qreal leadingSlot) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Multiplied rather than set, so that the opacity drawControl() put on the painter for the
    // widget still counts.
    painter.setOpacity(painter.opacity() * look.opacity);
    const QPointF centre = bounds.center();
    // Moving the centre to the origin and back makes the capsule shrink towards its middle instead
    // of its top-left corner.
    painter.translate(centre);
    painter.scale(look.scale, look.scale);
    painter.translate(-centre);

    const qreal radius = bounds.height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, radius, radius);
    // Set after the scaling, so the clip shrinks with the capsule. Intersecting keeps the clip the
    // painter came with, and a label too long for the button is cut at the capsule's edge.
    painter.setClipPath(capsule, Qt::IntersectClip);
    const QLinearGradient gradient = Theme::accentGradient(bounds);
    if (filled) {
        painter.fillPath(capsule, gradient);
    } else {
        QColor tint = Theme::accent();
        tint.setAlphaF(0.10f);
        painter.fillPath(capsule, tint);
        QPainterPath border;
        // The 1.5 wide pen reaches 0.75 to either side of its path; drawn on the bounds
        // themselves, its outer half would be lost to the clip.
        const QRectF inner = bounds.adjusted(0.75, 0.75, -0.75, -0.75);
        border.addRoundedRect(inner, inner.height() / 2, inner.height() / 2);
        painter.strokePath(border, QPen(QBrush(gradient), 1.5));
    }

    const QBrush ink = filled ? QBrush(Qt::white) : QBrush(gradient);
    const QString shown = withoutMnemonics(text);
    const QFont font = labelFont.value_or(sizeFont(size));
    const qreal glyphSize = Theme::fontSize(font);
    const QFontMetricsF fm(font);
    const qreal textWidth = fm.horizontalAdvance(shown);
    const qreal lead = leadWidth(systemName, glyphSize, leadingSlot);
    // Symbol or slot, gap and text are centred as one block: 14 + 5 + 60 = 79 around a centre of
    // 60 starts at 20.5, with the text at 39.5.
    const qreal contentWidth = textWidth + lead + (lead <= 0 || shown.isEmpty() ? 0 : symbolSpacing);
    qreal x = bounds.center().x() - contentWidth / 2;
    if (!systemName.isEmpty())
        Theme::drawSymbol(painter, QRectF(x, bounds.top(), lead, bounds.height()), systemName, glyphSize,
                          ink);
    if (lead > 0) x += lead + symbolSpacing;
    painter.setFont(font);
    painter.setPen(QPen(ink, 1));
    // Text is clipped to this rectangle; the extra unit leaves room for rounding at the last
    // glyph.
    painter.drawText(QRectF(x, bounds.top(), textWidth + 1, bounds.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, shown);
    painter.restore();
}

void GradientButtonStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setAttribute(Qt::WA_Hover);
        button->setAttribute(Qt::WA_TranslucentBackground);
        clickCursor(button);
        // A button can be polished again, for instance when it changes between the two styles, and
        // must not collect a second animator.
        if (!button->findChild<PressAnimator*>(QString(), Qt::FindDirectChildrenOnly))
            new PressAnimator(button);
    }
}

void GradientButtonStyle::unpolish(QWidget* widget) {
    QProxyStyle::unpolish(widget);
}

QSize GradientButtonStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                            const QSize& contentsSize, const QWidget* widget) const {
    // The contents size offered for a push button is ignored, since its label is measured here
    // with the style's own font; rounding up keeps a fractional width from cutting it.
    if (type != CT_PushButton) return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    const QString symbol = widget ? widget->property(symbolProperty).toString() : QString();
    const QSizeF size =
        idealSize(button ? button->text : QString(), symbol, controlSize(widget), ownFont(widget));
    return QSize(qCeil(size.width()), qCeil(size.height()));
}

void GradientButtonStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                      const QWidget* widget) const {
    if (element != CE_PushButton) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (!button) return;
    const bool enabled = option->state & State_Enabled;
    const bool down = option->state & State_Sunken;
    qreal pressed = down ? 1.0 : 0.0;
    // Without a widget there is nothing to animate, and the pressed state applies at once.
    if (widget) {
        if (auto* animator = widget->findChild<PressAnimator*>(QString(), Qt::FindDirectChildrenOnly))
            pressed = animator->follow(down);
    }
    const ControlSize size = controlSize(widget);
    const QString symbol = widget ? widget->property(symbolProperty).toString() : QString();
    const std::optional<QFont> font = ownFont(widget);
    const qreal slot = slotWidth(widget);
    const QRectF bounds =
        capsuleIn(QRectF(option->rect), idealSize(button->text, symbol, size, font, slot).height());
    painter->save();
    if (widget) painter->setOpacity(painter->opacity() * Theme::opacity(widget));
    paint(*painter, bounds, button->text, symbol, isFilled, size,
          look(enabled, pressed, AccessibilityPrefs::reduceMotion()), font, slot);
    painter->restore();
}

int GradientButtonStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                   QStyleHintReturn* returnData) const {
    // TabFocus leaves out focus by click. apply() asks for this same hint, so the policy is
    // decided here alone.
    if (hint == SH_Button_FocusPolicy) return Qt::TabFocus;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
