/*
 * Draws the button itself: the symbol, a gap, then the title cut with an ellipsis to the room
 * left. The spinner is a child widget placed by hand at the trailing edge, and setBusy() shows it
 * and disables the button together. sizeHint() and paintEvent() add up the same indent, glyph
 * width and gap, so a change to one has to be made in the other.
 */
#include "app/menu/MenuButton.h"

#include "app/menu/MenuStyle.h"
#include "ui/ClickCursor.h"
#include "ui/Spinner.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>
#include <algorithm>

using MenuStyle::kFontSize;

namespace {
constexpr int kGap = 6; // the platform's spacing between a label's symbol and its text
} // namespace

MenuButton::MenuButton(const QString& title, const QString& systemImage, QWidget* parent)
    : QAbstractButton(parent), m_title(title), m_symbol(systemImage),
      m_spinner(new Spinner(ControlSize::small, this)) {
    // Doubled so that an "&" makes no mnemonic shortcut; the title is drawn as given.
    setText(QString(title).replace(QLatin1Char('&'), QStringLiteral("&&")));
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_spinner->hide();
    clickCursor(this);
}

void MenuButton::setIndent(int indent) {
    m_indent = indent;
    updateGeometry();
    update();
}

// Ending the busy state enables the button whatever had disabled it; a call that changes nothing
// leaves the enabled state alone.
void MenuButton::setBusy(bool busy) {
    if (busy == m_busy) return;
    m_busy = busy;
    m_spinner->setVisible(busy);
    setEnabled(!busy);
    update();
}

QSize MenuButton::sizeHint() const {
    const QFontMetricsF metrics(Theme::font(kFontSize));
    const QSizeF glyph = Theme::symbolSize(m_symbol, kFontSize);
    const qreal width = m_indent + glyph.width() + kGap + metrics.horizontalAdvance(m_title) +
                        (m_busy ? kGap + Spinner::diameter(ControlSize::small) : 0);
    // The spinner counts even while hidden, so the row keeps its height when work starts.
    const qreal height = std::max({metrics.height(), glyph.height(), Spinner::diameter(ControlSize::small)});
    return QSize(qCeil(width), qCeil(height));
}

void MenuButton::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    const QSize spin = m_spinner->sizeHint();
    m_spinner->setGeometry(width() - spin.width(), (height() - spin.height()) / 2, spin.width(),
                           spin.height());
}

void MenuButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(Theme::opacity(this) * (isDown() ? 0.6 : 1.0) * (isEnabled() ? 1.0 : 0.45));
    const QColor ink = Theme::primary().resolved();
    qreal x = m_indent;
    const QSizeF glyph = Theme::symbolSize(m_symbol, kFontSize);
    Theme::drawSymbol(painter, QRectF(x, 0, glyph.width(), height()), m_symbol, kFontSize, ink);
    x += glyph.width() + kGap;
    painter.setFont(Theme::font(kFontSize));
    painter.setPen(ink);
    // With a width of 200, no indent, a glyph 14 wide and a spinner of 16, the title starts at 20
    // and has 158 while busy, 180 otherwise.
    const qreal room = width() - x - (m_busy ? Spinner::diameter(ControlSize::small) + kGap : 0);
    const QString shown =
        QFontMetricsF(painter.font()).elidedText(m_title, Qt::ElideRight, qMax<qreal>(0, room));
    painter.drawText(QRectF(x, 0, qMax<qreal>(0, room), height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
}
