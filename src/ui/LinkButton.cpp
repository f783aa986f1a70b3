#include "ui/LinkButton.h"

#include "ui/ClickCursor.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

LinkButton::LinkButton(const QString& text, qreal size, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setFont(Theme::font(size));
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    clickCursor(this);
}

QSize LinkButton::sizeHint() const {
    const QFontMetricsF metrics(font());
    return {qCeil(metrics.horizontalAdvance(text())), qCeil(metrics.height())};
}

void LinkButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setOpacity(Theme::opacity(this) * (isEnabled() ? (isDown() ? 0.6 : 1.0) : 0.4));
    p.setFont(font());
    p.setPen(Theme::accent());
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}
