/*
 * Shows one line of text and animates its changes. A new text moves the current one into the
 * previous slot and runs a progress value from 0 to 1, repainting as it goes; at 1 the previous
 * text is no longer drawn. The roll itself is drawn by a static function that gets all its state
 * as arguments, so it can serve a caller with its own progress.
 */
#include "ui/RollingText.h"

#include "platform/AccessibilityPrefs.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVariantAnimation>
#include <QtMath>

RollingText::RollingText(const QFont& font, const DynamicColor& color, Qt::Alignment alignment,
                         QWidget* parent)
    : QWidget(parent), m_font(font), m_color(color), m_alignment(alignment),
      m_roll(new QVariantAnimation(this)) {
    m_roll->setDuration(300);
    m_roll->setEasingCurve(QEasingCurve::OutCubic);
    m_roll->setStartValue(0.0);
    m_roll->setEndValue(1.0);
    connect(m_roll, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_progress = v.toReal();
        update();
    });
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void RollingText::setText(const QString& text) {
    if (text == m_text) return;
    // Taken before the text is replaced, because the hint measures the current text.
    const QSize before = sizeHint();
    m_previous = m_text;
    m_text = text;
    // A roll cut short is dropped: the next one starts from the full last text, not from the
    // half-way picture. Progress 1 is the resting state, kept when no roll is due.
    m_roll->stop();
    m_progress = 1;
    if (isVisible() && !m_previous.isEmpty() && !AccessibilityPrefs::reduceMotion()) {
        m_progress = 0;
        m_roll->start();
    }
    setAccessibleName(text);
    // A sample changes every value: the row is laid out again only when a width changed.
    if (sizeHint() != before) updateGeometry();
    update();
}

bool RollingText::rolling() const {
    return m_roll->state() == QAbstractAnimation::Running;
}

QSize RollingText::sizeHint() const {
    const QFontMetricsF metrics(m_font);
    return QSize(qCeil(metrics.horizontalAdvance(m_text)) + 1, qCeil(metrics.height()));
}

void RollingText::paintRoll(QPainter& p, QPointF origin, const QFont& font, const QColor& ink,
                            const QString& previous, const QString& now, qreal progress) {
    const QFontMetricsF metrics(font);
    p.setFont(font);
    // With a line height of 20 the lift is 12: at progress 0.25 an old character stands 3 above
    // the baseline at 75 % of the ink's opacity, the new one 9 below it at 25 %.
    const qreal lift = metrics.height() * 0.6;
    // Texts of equal length are compared place by place, so from 41 to 42 only the last digit
    // moves. From 99 to 100 each new character rolls in and the old text leaves as a whole.
    const bool perChar = previous.size() == now.size();
    qreal x = origin.x();
    const qreal base = origin.y();
    for (qsizetype i = 0; i < now.size(); ++i) {
        const QString glyph = now.mid(i, 1);
        const bool rolls = progress < 1 && (!perChar || previous[i] != now[i]);
        if (rolls) {
            QColor out = ink, in = ink;
            out.setAlphaF(float(ink.alphaF() * (1 - progress)));
            in.setAlphaF(float(ink.alphaF() * progress));
            if (perChar) {
                p.setPen(out);
                p.drawText(QPointF(x, base - lift * progress), previous.mid(i, 1));
            }
            p.setPen(in);
            p.drawText(QPointF(x, base + lift * (1 - progress)), glyph);
        } else {
            p.setPen(ink);
            p.drawText(QPointF(x, base), glyph);
        }
        x += metrics.horizontalAdvance(glyph);
    }
    // The loop has left x at the right end of the new text, so the old text is drawn with its
    // right edge there.
    if (!perChar && progress < 1) {
        QColor out = ink;
        out.setAlphaF(float(ink.alphaF() * (1 - progress)));
        p.setPen(out);
        p.drawText(QPointF(x - metrics.horizontalAdvance(previous), base - lift * progress), previous);
    }
}

void RollingText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(Theme::opacity(this));
    p.setClipRect(rect());
    const QFontMetricsF metrics(m_font);
    const qreal width = metrics.horizontalAdvance(m_text);
    qreal x = 0;
    if (m_alignment & Qt::AlignRight)
        x = this->width() - width;
    else if (m_alignment & Qt::AlignHCenter)
        x = (this->width() - width) / 2;
    const qreal base = (height() - metrics.height()) / 2 + metrics.ascent();
    paintRoll(p, QPointF(x, base), m_font, m_color.resolved(), m_previous, m_text, m_progress);
}
