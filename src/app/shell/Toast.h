#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

class QLabel;
class QVariantAnimation;

// How the toast looks and moves under the accessibility display settings.
struct ToastLook {
    QColor fill;    // the capsule's surface: opaque under Reduce Transparency
    bool moves;     // slides from and to the bottom edge while fading; under Reduce Motion it only fades
    int durationMs; // ease-out, no overshoot
    bool operator==(const ToastLook&) const = default;
};
ToastLook toastLook(bool reduceTransparency, bool reduceMotion);

// The status line laid over the bottom centre of the main window: the message in 13 medium,
// selectable, in a capsule 21 above the bottom edge. It comes and goes with the message.
class Toast : public QWidget {
    Q_OBJECT
public:
    static constexpr int bottomGap = 21;

    explicit Toast(QWidget* parent);

    // none: the toast leaves.
    void setMessage(const std::optional<QString>& message);
    std::optional<QString> message() const { return m_message; }
    // 0 off screen, 1 in place; animated between.
    qreal presence() const { return m_presence; }
    bool animating() const;

    // Where the toast sits in its parent now (its slide included).
    void place();
    QSize sizeHint() const override;
    // The capsule inside the toast's rect (the rest is room for its shadow).
    QRect capsule() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void animateTo(qreal target);
    void tint();

    QLabel* m_label;
    std::optional<QString> m_message;
    qreal m_presence = 0;
    QVariantAnimation* m_animation;
};
