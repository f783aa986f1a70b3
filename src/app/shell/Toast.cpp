/*
 * Shows and hides a one-message capsule over the parent widget by running a single presence value
 * between 0 and 1. setMessage stores the text and starts the animation; its ticks write the
 * presence, from which tint takes the label's alpha, place the position and paintEvent the
 * opacity. The widget is larger than the capsule by the shadow room on all four sides, so
 * measuring, placing and painting have to agree on that room. The accessibility settings are read
 * again at each use, through toastLook.
 */
#include "app/shell/Toast.h"

#include "platform/AccessibilityPrefs.h"
#include "ui/SoftShadow.h"
#include "ui/Theme.h"
#include "ui/UiAccessibility.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {
constexpr int padX = 21;
constexpr int padY = 13;
constexpr int shadowBlur = 12;
constexpr qreal shadowDrop = 4;
constexpr qreal shadowAlpha = 0.12;
constexpr qreal translucentAlpha = 0.92; // stands for the material's see-through surface
// Room around the capsule for its shadow, which the toast paints itself.
constexpr int room = 2 * shadowBlur;
} // namespace

ToastLook toastLook(bool reduceTransparency, bool reduceMotion) {
    QColor fill = Theme::surface().resolved();
    if (!reduceTransparency) fill.setAlphaF(translucentAlpha);
    return {fill, !reduceMotion, 350};
}

Toast::Toast(QWidget* parent) : QWidget(parent), m_animation(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("toast"));
    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_label->setFont(Theme::font(13, QFont::Medium));
    m_label->setCursor(Qt::IBeamCursor);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_presence = value.toReal();
        tint();
        place();
        update();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        // A fade-in finishes here too, so only a run that ended at 0 hides the widget. A run
        // stopped half way emits no finished signal.
        if (m_presence <= 0) hide();
    });
    hide();
}

bool Toast::animating() const {
    return m_animation->state() == QAbstractAnimation::Running;
}

void Toast::setMessage(const std::optional<QString>& message) {
    // Setting the same text again neither restarts the animation nor announces it twice.
    if (message == m_message) return;
    m_message = message;
    if (message) {
        m_label->setText(*message);
        tint();
        UiAccessibility::describe(this, QAccessible::StaticText, *message);
        show();
        raise();
        animateTo(1);
    } else {
        // The label keeps its old text, so the capsule leaves at the size it had.
        animateTo(0);
    }
    // This comes after show(), because place() does nothing while the toast is hidden. A new text
    // can need another size even when the toast is already fully in place.
    place();
}

void Toast::animateTo(qreal target) {
    m_animation->stop();
    const ToastLook look =
        toastLook(AccessibilityPrefs::reduceTransparency(), AccessibilityPrefs::reduceMotion());
    m_animation->setDuration(look.durationMs);
    // Starting from the current presence lets a message that comes or goes in mid-fade turn the
    // movement round without a jump.
    m_animation->setStartValue(m_presence);
    m_animation->setEndValue(target);
    m_animation->start();
}

QSize Toast::sizeHint() const {
    const int available = parentWidget() ? parentWidget()->width() - 2 * bottomGap : 600;
    // As wide as its longest line, up to the room there is: only a longer line wraps. (A
    // wrapping label's own size hint is a narrow guess of a quarter of 80 characters.)
    const QFontMetricsF metrics(m_label->font());
    qreal longest = 0;
    for (const QString& line : m_label->text().split(QLatin1Char('\n')))
        longest = std::max(longest, metrics.horizontalAdvance(line));
    const int oneLine = qCeil(longest);
    // In a parent 400 wide, 358 is available and the text gets at most 316. The capsule is then
    // 358 wide and the widget 406, so its shadow room reaches 3 past the parent on either side.
    // The lower limit of 1 keeps the width positive in a very narrow parent.
    const int textWidth = std::max(1, std::min(oneLine, available - 2 * padX));
    const int textHeight =
        m_label->hasHeightForWidth() ? m_label->heightForWidth(textWidth) : m_label->sizeHint().height();
    return QSize(textWidth + 2 * padX + 2 * room, textHeight + 2 * padY + 2 * room);
}

QRect Toast::capsule() const {
    return rect().adjusted(room, room, -room, -room);
}

// The label is a child widget that paints itself, so the painter opacity in paintEvent does not
// reach it. The text fades through its palette colour instead.
void Toast::tint() {
    QPalette palette = m_label->palette();
    QColor ink = Theme::primary().resolved();
    ink.setAlphaF(float(ink.alphaF() * m_presence));
    palette.setColor(QPalette::WindowText, ink);
    m_label->setPalette(palette);
}

void Toast::place() {
    // Hidden, it has nothing to measure; showing a message places it again.
    if (!parentWidget() || isHidden()) return;
    const QSize size = sizeHint();
    resize(size);
    m_label->setGeometry(capsule().adjusted(padX, padY, -padX, -padY));
    const ToastLook look =
        toastLook(AccessibilityPrefs::reduceTransparency(), AccessibilityPrefs::reduceMotion());
    const int capsuleHeight = size.height() - 2 * room;
    // The top of the widget, not of the capsule. With a parent 600 high and a capsule of 42 it is
    // 600 - 21 - 42 - 24 = 513, which puts the capsule at 537 to 579. At presence 0 the slide adds
    // 63, and the capsule starts exactly at the bottom edge, 600.
    const int rest = parentWidget()->height() - bottomGap - capsuleHeight - room;
    const int slide = look.moves ? qRound((1 - m_presence) * (bottomGap + capsuleHeight)) : 0;
    move((parentWidget()->width() - size.width()) / 2, rest + slide);
}

void Toast::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_presence);
    const ToastLook look =
        toastLook(AccessibilityPrefs::reduceTransparency(), AccessibilityPrefs::reduceMotion());
    const QRectF shape = QRectF(capsule());
    const qreal radius = shape.height() / 2;
    paintSoftShadow(painter, shape, radius, shadowBlur, shadowDrop, shadowAlpha);
    QPainterPath capsule;
    capsule.addRoundedRect(shape, radius, radius);
    painter.fillPath(capsule, look.fill);
    QPainterPath border;
    // The half pixel inset keeps the 1 wide stroke, which is centred on its path, inside the
    // filled capsule.
    border.addRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    painter.strokePath(border, QPen(Theme::hairline().resolved(), 1));
}
