/*
 * Draws a text-only button that is exactly as large as its text needs. Whether m_colour is set
 * picks the variant in both sizeHint() and paintEvent(), which have to agree: the side room exists
 * only for the centred, coloured text.
 */
#include "ui/LinkButton.h"

#include "ui/ClickCursor.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

namespace {
constexpr int kQuietRoom = 1; // on either side of a quiet button's text
} // namespace

LinkButton::LinkButton(const QString& text, qreal size, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setFont(Theme::font(size));
    // Takes the focus by Tab but not by click, so pressing it leaves the keyboard focus where it
    // was.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    clickCursor(this);
}

LinkButton::LinkButton(const QString& text, const DynamicColor& colour, qreal size, QWidget* parent)
    : LinkButton(text, size, parent) {
    m_colour = colour;
}

// Rounded up so that the last glyph is not cut: a text 40.2 wide gives 41, or 43 with a colour.
QSize LinkButton::sizeHint() const {
    const QFontMetricsF metrics(font());
    const int room = m_colour ? 2 * kQuietRoom : 0;
    return {qCeil(metrics.horizontalAdvance(text())) + room, qCeil(metrics.height())};
}

void LinkButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setOpacity(Theme::opacity(this) * (isEnabled() ? (isDown() ? 0.6 : 1.0) : 0.4));
    p.setFont(font());
    if (m_colour) {
        p.setPen(m_colour->resolved());
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
        return;
    }
    p.setPen(Theme::accent());
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}
