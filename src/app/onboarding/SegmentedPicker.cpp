/*
 * Draws a row of equal segments and turns clicks and arrow keys into calls of the chosen callback.
 * Input never changes the index itself: the owner has to answer the callback with setIndex(),
 * which moves the highlight. Painting and hit testing share segment(), so they agree on where each
 * label lies.
 */
#include "app/onboarding/SegmentedPicker.h"

#include "ui/ClickCursor.h"
#include "ui/FocusRing.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

SegmentedPicker::SegmentedPicker(QStringList labels, std::function<void(int)> chosen)
    : m_labels(std::move(labels)), m_chosen(std::move(chosen)) {
    setFocusPolicy(Qt::TabFocus);
    FocusRing::setShape(this, FocusRing::rounded(6));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QString()); // its own label stays hidden
    clickCursor(this);
}

// Does not call the callback, so the owner can set the index from inside it without a loop.
void SegmentedPicker::setIndex(int i) {
    if (i == index) return;
    index = i;
    update();
}

// With three labels and a width of 300, segment 1 runs from 100 to 200.
QRectF SegmentedPicker::segment(int i) const {
    const qreal w = qreal(width()) / qreal(m_labels.size());
    return QRectF(i * w, 0, w, height());
}

// Each segment gets the room of the widest label: 60 wide at most and three labels give (60 + 20)
// * 3 = 240.
QSize SegmentedPicker::sizeHint() const {
    const QFontMetricsF metrics(Theme::font(13));
    qreal widest = 0;
    for (const QString& label : m_labels)
        widest = qMax(widest, metrics.horizontalAdvance(label));
    return QSize(qCeil((widest + 20) * qreal(m_labels.size())), qCeil(metrics.height() + 8));
}

void SegmentedPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(Theme::opacity(this));
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(Theme::hairline().resolved(), 1));
    painter.setBrush(Theme::secondary().withOpacity(0.08).resolved());
    painter.drawRoundedRect(track, 6, 6);
    painter.setFont(Theme::font(13));
    for (int i = 0; i < m_labels.size(); ++i) {
        const QRectF cell = segment(i).adjusted(2, 2, -2, -2);
        if (i == index) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Theme::accent());
            painter.drawRoundedRect(cell, 5, 5);
        }
        painter.setPen(i == index ? QColor(Qt::white) : Theme::primary().resolved());
        painter.drawText(cell, Qt::AlignCenter, m_labels[i]);
    }
}

// The place of the release decides, not that of the press; a release outside the segments chooses
// nothing.
void SegmentedPicker::mouseReleaseEvent(QMouseEvent* event) {
    for (int i = 0; i < m_labels.size(); ++i)
        if (segment(i).contains(event->position())) m_chosen(i);
}

// The arrows stop at the first and last segment without wrapping; there, the key goes on to
// QWidget like any other.
void SegmentedPicker::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Left && index > 0) return m_chosen(index - 1);
    if (event->key() == Qt::Key_Right && index + 1 < m_labels.size()) return m_chosen(index + 1);
    QWidget::keyPressEvent(event);
}
