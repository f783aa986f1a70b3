#pragma once

#include "ui/DynamicColor.h"

#include <QFont>
#include <QWidget>

class QPainter;
class QVariantAnimation;

// A short text (a number with its unit) that rolls a new value in from below, character by
// character where the characters changed, while the old one leaves upward; at once under
// Reduce Motion or while hidden.
class RollingText : public QWidget {
    Q_OBJECT
public:
    explicit RollingText(const QFont& font, const DynamicColor& color,
                         Qt::Alignment alignment = Qt::AlignLeft, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    bool rolling() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Draws `now` with its left end of the baseline at `origin`, `progress` (0 to 1) of the way
    // from `previous`. Shared with the meter's big number.
    static void paintRoll(QPainter& painter, QPointF origin, const QFont& font, const QColor& ink,
                          const QString& previous, const QString& now, qreal progress);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont m_font;
    DynamicColor m_color;
    Qt::Alignment m_alignment;
    QString m_text;
    QString m_previous;
    qreal m_progress = 1;
    QVariantAnimation* m_roll;
};
