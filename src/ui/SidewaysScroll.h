#pragma once

#include <QScrollArea>

// A strip that scrolls sideways only, over content at least as wide as its minimum size hint:
// it asks for the content's width and can be narrower, is as tall as the content and, while its
// bar is shown, taller by the bar, so nothing stands under it. It keeps the trailing end (the
// newest) in view until the person scrolls away from it; followNewest() goes back to it.
class SidewaysScroll : public QScrollArea {
    Q_OBJECT
public:
    explicit SidewaysScroll(QWidget* content, QWidget* parent = nullptr);

    // Back to the trailing end, and keeps it in view.
    void followNewest();
    bool followsNewest() const { return m_follow; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitHeight();
    bool m_follow = true;
};
