/*
 * Fits a strip's height to its content and keeps its position at the trailing end. A change of the
 * scroll range and a layout request from the content both lead to a new height; a range change
 * also moves to the new end while following is on. Input on the bar turns following on or off,
 * whereas setValue() leaves it as it is.
 */
#include "ui/SidewaysScroll.h"

#include "ui/ClearScrollArea.h"

#include <QEvent>
#include <QScrollBar>

SidewaysScroll::SidewaysScroll(QWidget* content, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setClearWidget(this, content);
    content->installEventFilter(this);
    QScrollBar* bar = horizontalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int max) {
        fitHeight();
        if (m_follow) bar->setValue(max);
    });
    // A step, a page or a drag by the person decides whether the end is still followed.
    connect(bar, &QScrollBar::actionTriggered, this,
            [this, bar] { m_follow = bar->sliderPosition() >= bar->maximum(); });
    // The release is judged by value(); actionTriggered comes before value() is updated, so it has
    // to read sliderPosition().
    connect(bar, &QScrollBar::sliderReleased, this,
            [this, bar] { m_follow = bar->value() >= bar->maximum(); });
    fitHeight();
}

void SidewaysScroll::followNewest() {
    m_follow = true;
    horizontalScrollBar()->setValue(horizontalScrollBar()->maximum());
}

QSize SidewaysScroll::sizeHint() const {
    return {widget() ? widget()->sizeHint().width() : 0, height()};
}

QSize SidewaysScroll::minimumSizeHint() const {
    return {0, height()};
}

bool SidewaysScroll::eventFilter(QObject* watched, QEvent* event) {
    // The content's new hints (a column more, a taller row) reach the layouts around the strip.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
        fitHeight();
        // Content that only grew wider leaves the height alone, so the new width hint has to be
        // announced separately.
        updateGeometry();
    }
    return QScrollArea::eventFilter(watched, event);
}

void SidewaysScroll::fitHeight() {
    const QScrollBar* bar = horizontalScrollBar();
    const int content = widget() ? widget()->sizeHint().height() : 0;
    // A maximum above 0 means there is something to scroll: content 40 tall with a bar 12 tall
    // gives 52, otherwise 40.
    setFixedHeight(content + (bar->maximum() > 0 ? bar->sizeHint().height() : 0));
}
