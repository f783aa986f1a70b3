#pragma once

#include <QObject>

class QVariantAnimation;
class QWidget;

// The ease-out with which a view shows that its contents just changed: it fades in from a little
// below full strength over `durationMs`. Nothing runs while the view is hidden or with Reduce
// Motion.
class ChangeEase : public QObject {
    Q_OBJECT
public:
    ChangeEase(QWidget* view, int durationMs);

    void play();
    bool running() const;

private:
    QWidget* m_view;
    QVariantAnimation* m_animation;
};
