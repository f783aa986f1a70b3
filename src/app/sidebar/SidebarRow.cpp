/*
 * Paints a sidebar row as a blend of an unselected and a selected look. The selected and hovering
 * flags change at once, while two amounts between 0 and 1 follow them through ease and decide how
 * much of each look is painted. widthFor, sizeHint and paintEvent share the same paddings and
 * gaps, so a change to one of these distances must be made in all of them. Changes to the badge or
 * the selection also go through describe, which keeps the accessible texts in step.
 */
#include "app/sidebar/SidebarRow.h"

#include "app/sidebar/SidebarLogic.h"
#include "platform/AccessibilityPrefs.h"
#include "ui/ClickCursor.h"
#include "ui/Theme.h"
#include "ui/UiAccessibility.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {

constexpr qreal paddingH = 8;
constexpr qreal paddingV = 6;
constexpr qreal spacing = 8;
constexpr qreal iconFrame = 20;

// The member pointer picks which colour of the two looks to blend: t = 0 gives the one of `off`, t
// = 1 the one of `on`.
QColor colourAt(const SidebarRow::Look& off, const SidebarRow::Look& on,
                DynamicColor SidebarRow::Look::*field, qreal t) {
    return DynamicColor::mixed((off.*field).resolved(), (on.*field).resolved(), t);
}

QFont badgeFont() {
    return Theme::font(11, QFont::DemiBold);
}

QSizeF badgeSize(const QString& text) {
    const QFontMetricsF fm(badgeFont());
    // The capsule is wider than its text by 8 on either side and higher by 1 above and below.
    return QSizeF(fm.horizontalAdvance(text) + 16, fm.height() + 2);
}

} // namespace

SidebarRow::SidebarRow(const QString& title, const QString& icon, QWidget* parent)
    : QAbstractButton(parent), m_title(title), m_icon(icon) {
    // The title stays out of QAbstractButton's text: an "&" in it is drawn, never a mnemonic.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    clickCursor(this);
    m_selectFade = new QVariantAnimation(this);
    m_hoverFade = new QVariantAnimation(this);
    for (QVariantAnimation* fade : {m_selectFade, m_hoverFade}) {
        fade->setEasingCurve(QEasingCurve::OutCubic);
        // One handler serves both fades; the captured pointer tells which amount to write.
        connect(fade, &QVariantAnimation::valueChanged, this, [this, fade](const QVariant& value) {
            (fade == m_selectFade ? m_selectedAmount : m_hoverAmount) = value.toReal();
            update();
        });
    }
    describe();
}

SidebarRow::Look SidebarRow::look(bool selected, bool hovering) {
    const QColor white(Qt::white);
    // Hovering makes no difference to a selected row, whose background is the gradient.
    if (selected) {
        QColor badgeFill = white;
        badgeFill.setAlphaF(0.22f);
        return {QFont::DemiBold, white, white, white, badgeFill, true, DynamicColor(QColor(Qt::transparent))};
    }
    const DynamicColor& secondary = Theme::secondary();
    return {QFont::Normal,
            Theme::icon(),
            Theme::primary(),
            secondary,
            secondary.withOpacity(0.12),
            false,
            hovering ? secondary.withOpacity(0.12) : DynamicColor(QColor(Qt::transparent))};
}

void SidebarRow::setBadge(const std::optional<QString>& badge) {
    if (badge == m_badge) return;
    m_badge = badge;
    // The badge is part of the accessible name, so the name has to be built again.
    describe();
    update();
}

void SidebarRow::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    ease(m_selectFade, m_selectedAmount, selected, 160);
    describe();
}

void SidebarRow::setHovering(bool hovering) {
    if (hovering == m_hovering) return;
    m_hovering = hovering;
    ease(m_hoverFade, m_hoverAmount, hovering, 120);
}

// Brings `amount` to 1 or 0. Stopping first and starting from the present amount lets a quick
// change back continue from where the colours are.
void SidebarRow::ease(QVariantAnimation* animation, qreal& amount, bool on, int ms) {
    animation->stop();
    const qreal goal = on ? 1.0 : 0.0;
    // A row that is not visible takes its final state directly, so it does not appear in mid-fade.
    // No animation runs on this path, hence the explicit update().
    if (AccessibilityPrefs::reduceMotion() || !isVisible()) {
        amount = goal;
        update();
        return;
    }
    animation->setDuration(ms);
    animation->setStartValue(amount);
    animation->setEndValue(goal);
    animation->start();
}

void SidebarRow::describe() {
    UiAccessibility::describe(this, QAccessible::Button, SidebarLogic::accessibleName(m_title, m_badge));
    setAccessibleDescription(SidebarLogic::accessibleHint(m_title));
    UiAccessibility::setSelected(this, m_selected);
}

// A title 100 wide without a badge needs 20 + 8 + 100 + 8 + 5 = 141, and 157 with the paddings. A
// badge 23 wide adds 8 + 23, giving 188. The title space in paintEvent comes out at 100 in both
// cases.
int SidebarRow::widthFor(const std::optional<QString>& badge) const {
    // Measured in the selected weight, the wider one.
    qreal width = iconFrame + spacing +
                  QFontMetricsF(Theme::font(13, QFont::DemiBold)).horizontalAdvance(m_title) + spacing + 5;
    if (badge) width += spacing + badgeSize(*badge).width();
    return qCeil(width + 2 * paddingH);
}

QSize SidebarRow::sizeHint() const {
    // Layouts ask again at every pass; shaping the title each time cost the first frame dearly.
    const QFont title = Theme::font(13, QFont::DemiBold);
    const QFont badge = badgeFont();
    // The hint holds as long as both fonts and the badge are unchanged; title and icon are set
    // only in the constructor. Anything else that comes to affect the size must join this
    // comparison.
    if (m_hint && m_hint->title == title && m_hint->badgeFont == badge && m_hint->badge == m_badge)
        return m_hint->size;
    qreal height = qMax(QFontMetricsF(title).height(), Theme::symbolSize(m_icon, 13).height());
    if (m_badge) height = qMax(height, badgeSize(*m_badge).height());
    const QSize size(widthFor(m_badge), qCeil(height + 2 * paddingV));
    m_hint = Hint{title, badge, m_badge, size};
    return size;
}

// Only the icon and the paddings are required, 36 in width, because the title can be elided.
QSize SidebarRow::minimumSizeHint() const {
    return QSize(qCeil(2 * paddingH + iconFrame), sizeHint().height());
}

bool SidebarRow::hitButton(const QPoint& pos) const {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    // Half a pixel is added to test the centre of the pixel rather than its corner.
    return shape.contains(QPointF(pos) + QPointF(0.5, 0.5));
}

void SidebarRow::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    setHovering(true);
}

void SidebarRow::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    setHovering(false);
}

void SidebarRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(Theme::opacity(this));
    const QRectF box(rect());
    const qreal s = m_selectedAmount;
    const Look off = look(false, false);
    const Look hovered = look(false, true);
    const Look on = look(true, m_hovering);

    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    // The hover fill gives way as the selection comes in: fully hovered and a quarter selected, it
    // is painted at 0.75 and the gradient at 0.25.
    const qreal hoverFill = m_hoverAmount * (1 - s);
    if (hoverFill > 0) {
        painter.save();
        painter.setOpacity(painter.opacity() * hoverFill);
        painter.fillPath(shape, hovered.background.resolved());
        painter.restore();
    }
    if (s > 0) {
        painter.save();
        painter.setOpacity(painter.opacity() * s);
        painter.fillPath(shape, Theme::accentGradient(box));
        painter.restore();
    }

    // A font weight is not blended like the colours, so it follows the flag and switches at the
    // start of the fade.
    const Look& shown = m_selected ? on : off;
    const QRectF content = box.adjusted(paddingH, paddingV, -paddingH, -paddingV);
    Theme::drawSymbol(painter, QRectF(content.left(), content.top(), iconFrame, content.height()), m_icon, 13,
                      colourAt(off, on, &Look::icon, s));

    // The spacer of at least 5 between the title and the badge, 8 on either side of it.
    qreal right = content.right() - spacing - 5;
    if (m_badge) {
        const QSizeF size = badgeSize(*m_badge);
        const QRectF capsule(content.right() - size.width(), content.center().y() - size.height() / 2,
                             size.width(), size.height());
        QPainterPath pill;
        pill.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        painter.fillPath(pill, colourAt(off, on, &Look::badgeFill, s));
        painter.setFont(badgeFont());
        painter.setPen(colourAt(off, on, &Look::badgeText, s));
        painter.drawText(capsule, Qt::AlignCenter, *m_badge);
        // Measured from the badge's left edge: a gap of 8, the spacer of 5 and another gap of 8,
        // the same sum that widthFor reserves.
        right = capsule.left() - 2 * spacing - 5;
    }

    const QFont font = Theme::font(13, shown.weight);
    painter.setFont(font);
    painter.setPen(colourAt(off, on, &Look::title, s));
    const qreal left = content.left() + iconFrame + spacing;
    // In a very narrow row `right` can lie left of `left`; the limit at 0 keeps the elision width
    // from going negative.
    const QString title =
        QFontMetricsF(font).elidedText(m_title, Qt::ElideRight, qMax<qreal>(0, right - left));
    painter.drawText(QRectF(left, content.top(), right - left, content.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, title);
}
