#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>

// Holds one widget and gives it all of its room. A change inside (a label's new text) reaches
// the layouts above only when the slot's own hints change: its width hint is the widest its
// content has asked for so far, its height and minimum follow the content. So a value that
// changes every second repaints its label and re-lays out nothing else.
class StableSlot : public QWidget {
    Q_OBJECT
public:
    explicit StableSlot(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Takes in the content's present hints; true when the slot's own hints changed.
    bool follow();
    QPointer<QWidget> m_content;
    QSize m_hint;
    QSize m_minimum;
};
