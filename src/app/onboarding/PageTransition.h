#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

// Slides the old page out toward the leading edge and the new one in from the trailing edge,
// both fading, over pictures of the two pages; the real new page shows when it ends.
class PageTransition : public QWidget {
public:
    explicit PageTransition(QWidget* parent);
    void run(QWidget* outgoing, QWidget* incoming);
    bool running() const;
    void finish();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QVariantAnimation* m_animation;
    QPixmap m_old, m_new;
    QPointer<QWidget> m_incoming;
    qreal m_progress = 1;
};
